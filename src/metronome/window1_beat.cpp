#include <string>

#include "metronome/fswindow.h"
#include "metronome/sounds.h"
#include "metronome/window1.h"

namespace brevola {

namespace {
constexpr platform::Color kAccentRed{0xFF0000};
}  // namespace

// One beat. The sound starts before any control changes; the view is tested through its
// accessor each time, so a beat creates it (hidden) when none exists and writes into it only
// while it is visible.
void Window1::Timer1_Action()
{
    BeatCounter = BeatCounter + 1;
    const bool accented = beat_array[BeatCounter - 1] == 1;
    const platform::Color fill = accented ? kAccentRed : platform::kBlack;
    if (auto sound = accented ? freshtick() : freshtock()) sound->Play();
    Rectangle1->SetFillColor(fill);
    if (instance::fswindow()->Visible()) instance::fswindow()->Rectangle1->SetFillColor(fill);

    StaticText1->SetText(std::to_string(BeatCounter));
    ProgressBar1->SetValue(BeatCounter);
    if (instance::fswindow()->Visible()) {
        auto view = instance::fswindow();
        view->StaticText1->SetText(std::to_string(BeatCounter));
        view->ProgressBar1->SetValue(BeatCounter);
    }

    if (BeatCounter == cycle_length) {
        BeatCounter = 0;
        total_cycles = total_cycles + 1;
        BevelButton1->SetCaption(std::to_string(total_cycles));
    }
}

// Start and Stop. Both sounds take the volume slider's value on every press, so no beat after
// a Start plays at the priming volume of the opening.
void Window1::PushButton1_Action()
{
    if (auto sound = freshtick()) sound->SetVolume(volslider->Value());
    if (auto sound = freshtock()) sound->SetVolume(volslider->Value());
    if (Timer1->Enabled()) {
        Timer1->SetEnabled(false);
        PushButton1->SetCaption("Start");
        BeatCounter = 0;
    } else {
        Timer1->SetEnabled(true);
        PushButton1->SetCaption("Stop");
    }
}

// Counter reset: the cycle under way goes on and counts as the first when it ends.
void Window1::BevelButton1_Action()
{
    total_cycles = 0;
    BevelButton1->SetCaption(std::to_string(total_cycles));
}

}  // namespace brevola
