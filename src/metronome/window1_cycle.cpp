#include <cmath>
#include <string>

#include "metronome/accent_cont.h"
#include "metronome/fswindow.h"
#include "metronome/window1.h"
#include "platform/core/text.h"

namespace brevola {

namespace {
// The window's height without a row of accent buttons; each row adds one button's height.
constexpr int kHeightWithoutButtons = 565;
}  // namespace

// A new cycle length restarts the cycle: the next beat is beat 1 and the interrupted cycle is
// not counted.
void Window1::Slider3_ValueChanged()
{
    cycle_length = Slider3->Value();
    ProgressBar1->SetMaximum(cycle_length);
    instance::fswindow()->ProgressBar1->SetMaximum(cycle_length);
    BeatCounter = 0;
    StaticText4->SetText(std::to_string(cycle_length) +
                         (cycle_length == 1 ? " Beat Per Cycle" : " Beats Per Cycle"));
    update_beat_buttons();
}

// Shows one button per beat of the cycle and only ever switches buttons on: a hidden button
// keeps its state, and the pattern's other writer is the buttons themselves.
void Window1::update_beat_buttons()
{
    for (int i = 0; i < kMaxBeats; ++i) {
        const auto& button = accent_cont1->bb[i];
        if (i + 1 <= cycle_length) {
            button->SetVisible(true);
            if (beat_array[i] == 1) {
                button->SetValue(true);
                button->SetTextColor(kAccentCaption);
            }
        } else {
            button->SetVisible(false);
        }
    }
    const int rows = platform::ToInt32(std::ceil(cycle_length / 8.0));
    instance::Window1()->SetHeight(kHeightWithoutButtons + kAccentButtonHeight * rows);
}

}  // namespace brevola
