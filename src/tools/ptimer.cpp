/*
 * Builds the practice timer window: a Start/Stop button, a Reset button, a large bold read-out and
 * a one-second timer. The start button switches the timer on and off. Each firing adds a second
 * and rewrites the read-out as hours, minutes and seconds, and Reset zeroes both the count and the
 * read-out.
 */
#include "ptimer.h"

#include <string>

#include "layoutvalues.h"
#include "menubar/menubar1.h"
#include "platform/core/text.h"

namespace brevola {

namespace {

// A part of the read-out: at least two digits ("05", "59", "100").
std::string TwoDigits(std::int32_t value)
{
    return value < 10 ? "0" + platform::Str(value) : platform::Str(value);
}

// The two buttons of the row below the read-out.
std::shared_ptr<platform::BevelButton> AddButton(ptimer& window, const std::string& name,
                                                 const std::string& caption, int left, int tabIndex)
{
    auto button = window.Add<platform::BevelButton>(name);
    button->SetTextUnit(0);
    // Both buttons share the row at top 75 and the size 60 by 22; only their left edge and tab
    // index differ.
    Place(*button, {left, 75, 60, 22}, kTopLeft);
    button->SetTabIndex(tabIndex);
    SetUpBevelButton(*button, caption, 0);
    SetPlainStyle(*button);
    return button;
}

}  // namespace

void ptimer::Layout()
{
    SetMenuBar(instance::MenuBar1());
    ApplyLayout(*this, {250, 117, "Practice Timer", false, false, true});
}

void ptimer::CreateControls() { _CreateControls0(); }

void ptimer::_CreateControls0()
{
    ssbutton = AddButton(*this, "ssbutton", "Start", 93, 0);
    ssbutton->Action = [this] { ssbutton_Action(); };

    rbutton = AddButton(*this, "rbutton", "Reset", 167, 1);
    rbutton->Action = [this] { rbutton_Action(); };

    readout = AddLabel(*this, "readout", {20, 23, 207, 40}, 2, "00 : 00 : 00");
    readout->SetTextSize(24);
    readout->SetBold(true);
    readout->SetTextAlign(1);

    sectimer = Add<platform::Timer>("sectimer");
    sectimer->SetMode(platform::Timer::kOff);
    // Fires every 1000 ms once set to repeating; it stays off until the start button is pressed.
    sectimer->SetPeriod(1000);
    sectimer->Action = [this] { sectimer_Action(); };
}

void ptimer::ssbutton_Action()
{
    if (ssbutton->Caption() == "Start") {
        ssbutton->SetCaption("Stop");
        sectimer->SetMode(platform::Timer::kRepeating);
        sectimer->SetEnabled(true);
    } else {
        ssbutton->SetCaption("Start");
        sectimer->SetEnabled(false);
        sectimer->SetMode(platform::Timer::kOff);
    }
}

void ptimer::rbutton_Action()
{
    // Reset leaves the timer as it is, so a running timer goes on counting from 0.
    SecondsElapsed = 0;
    readout->SetText("00 : 00 : 00");
}

void ptimer::sectimer_Action()
{
    SecondsElapsed = SecondsElapsed + 1;
    // Example: at 3725 seconds hours is 1, minutes is (3725 - 3600) / 60, giving 2, and seconds is
    // 3725 - 3600 - 120 = 5, read out as "01 : 02 : 05".
    const std::int32_t hours = platform::ToInt32(SecondsElapsed / 3600.0);
    const std::int32_t minutes = platform::ToInt32((SecondsElapsed - hours * 60 * 60) / 60.0);
    const std::int32_t seconds = SecondsElapsed - hours * 60 * 60 - minutes * 60;
    readout->SetText(TwoDigits(hours) + " : " + TwoDigits(minutes) + " : " + TwoDigits(seconds));
}

namespace instance {

std::shared_ptr<brevola::ptimer> ptimer() { return platform::Accessor<brevola::ptimer>(); }

}  // namespace instance

}  // namespace brevola
