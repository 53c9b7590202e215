#include "metronome/window1.h"

namespace brevola {

void Window1::Slider3_ValueChanged() {}

void Window1::update_beat_buttons() {}

}  // namespace brevola
