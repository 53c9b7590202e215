/*
 * Adds the shared beat display and the beat-in-cycle bar to a window, placing each control through
 * Place with the caller's bounds and locks.
 */
#include "metronome/beatpanel.h"

namespace brevola {

std::pair<std::shared_ptr<platform::Rectangle>, std::shared_ptr<platform::StaticText>> AddBeatPanel(
    platform::Window& window, platform::Bounds bounds, platform::Locks locks, int textSize)
{
    auto panel = window.Add<platform::Rectangle>("Rectangle1");
    Place(*panel, bounds, locks);
    panel->SetFillColor(platform::kBlack);
    panel->SetBorderWidth(1);
    panel->SetTopLeftColor(platform::kBlack);
    panel->SetBottomRightColor(platform::kBlack);

    auto number = window.Add<platform::StaticText>("StaticText1");
    number->SetTextUnit(0);
    number->SetTextSize(textSize);
    Place(*number, bounds, locks);
    // The number takes the panel's bounds too and is made its child, so it sits on the panel.
    number->SetParent(panel.get());
    number->SetText("0");
    number->SetTextColor(platform::kWhite);
    number->SetBold(true);
    number->SetTextAlign(1);
    number->SetTabIndex(0);
    return {panel, number};
}

std::shared_ptr<platform::ProgressBar> AddCycleBar(platform::Window& window,
                                                   platform::Bounds bounds, platform::Locks locks)
{
    auto bar = window.Add<platform::ProgressBar>("ProgressBar1");
    Place(*bar, bounds, locks);
    // Four matches the 4 beats per cycle that Window1's Slider3 starts at.
    bar->SetMaximum(4);
    bar->SetValue(0);
    return bar;
}

}  // namespace brevola
