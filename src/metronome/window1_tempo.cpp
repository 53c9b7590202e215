#include "metronome/window1.h"

namespace brevola {

void Window1::PushButton5_Action() {}

void Window1::PushButton4_Action() {}

void Window1::PushButton3_Action() {}

void Window1::PushButton2_Action() {}

void Window1::Slider1_ValueChanged() {}

bool Window1::StaticText1_MouseDown(int, int) { return true; }

void Window1::StaticText1_MouseUp(int, int) {}

bool Window1::tap_in_bpm() { return true; }

bool Window1::Event_KeyDown(const std::string&) { return false; }

}  // namespace brevola
