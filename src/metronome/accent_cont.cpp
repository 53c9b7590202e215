#include "metronome/accent_cont.h"

namespace brevola {

accent_cont::bb::bb() {}

accent_cont::bb::bb(int index) { SetIndex(index); }

void accent_cont::Layout() {}

void accent_cont::CreateControls() { _CreateControls0(); }

void accent_cont::_CreateControls0() {}

void accent_cont::bb_Action(class bb&) {}

void accent_cont::Event_Open() {}

}  // namespace brevola
