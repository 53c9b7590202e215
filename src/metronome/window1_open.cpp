#include "metronome/window1.h"

namespace brevola {

void Window1::Event_Open() {}

void Window1::Event_Close() {}

void Window1::volslider_ValueChanged() {}

void Window1::setvol_Action() {}

}  // namespace brevola
