/*
 * Lays out the main metronome window: first its size and title, then every control. Each control
 * is added by name, placed with bounds and edge locks, set up, and only then bound to its handler.
 * The beat display and cycle bar come from the shared beat panel routines, the accent buttons from
 * accent_cont, and the menu bar is the shared one. Timer1 repeats, while setvol fires once.
 */
#include "metronome/window1.h"

#include <tuple>

#include "menubar/menubar1.h"
#include "metronome/accent_cont.h"
#include "metronome/beatpanel.h"

namespace brevola {

namespace {

using platform::Locks;

// kLeft holds a control to the left edge only; the other constants add the right, top or bottom
// edge as their names say.
constexpr Locks kLeft{true, false, false, false};
constexpr Locks kRight{false, false, true, false};
constexpr Locks kLeftRight{true, false, true, false};
constexpr Locks kLeftTopRight{true, true, true, false};
constexpr Locks kLeftRightBottom{true, false, true, true};

// Every slider here shares the steps of 1 and 20 and live scrolling; only the range, start value
// and tab index differ.
void Slide(platform::Slider& slider, int minimum, int maximum, int value, int tabIndex)
{
    slider.SetMinimum(minimum);
    slider.SetMaximum(maximum);
    slider.SetValue(value);
    slider.SetLineStep(1);
    slider.SetPageStep(20);
    slider.SetLiveScroll(true);
    slider.SetTickStyle(0);
    slider.SetTabStop(true);
    slider.SetTabIndex(tabIndex);
}

void Button(platform::PushButton& button, const std::string& caption, bool bold, int tabIndex)
{
    SetUpPushButton(button, caption, false, tabIndex);
    button.SetBold(bold);
}

}  // namespace

void Window1::Layout()
{
    SetMenuBar(instance::MenuBar1());
    // Visible from the start and not resizeable, unlike the full-screen view.
    ApplyLayout(*this, {300, 609, "Brevola", true, false, false});
}

void Window1::CreateControls() { _CreateControls0(); }

// Each control: added under its name, text size and unit, layout values, then its bindings,
// so applying the layout runs no handler.
void Window1::_CreateControls0()
{
    PushButton5 = Add<platform::PushButton>("PushButton5");
    PushButton5->SetTextSize(8);
    PushButton5->SetTextUnit(0);
    Place(*PushButton5, {251, 305, 29, 20}, kLeft);
    Button(*PushButton5, ">>", true, 16);
    PushButton5->Action = [this] { PushButton5_Action(); };

    PushButton4 = Add<platform::PushButton>("PushButton4");
    PushButton4->SetTextSize(8);
    PushButton4->SetTextUnit(0);
    Place(*PushButton4, {19, 305, 29, 20}, kLeft);
    Button(*PushButton4, "<<", true, 15);
    PushButton4->Action = [this] { PushButton4_Action(); };

    Slider1 = Add<platform::Slider>("Slider1");
    Place(*Slider1, {19, 360, 261, 33}, kLeftRight);
    // Tempo from 1 to 240, starting at 60, which is what StaticText2 shows.
    Slide(*Slider1, 1, 240, 60, 1);
    Slider1->ValueChanged = [this] { Slider1_ValueChanged(); };

    StaticText3 = Add<platform::StaticText>("StaticText3");
    StaticText3->SetTextUnit(0);
    Place(*StaticText3, {72, 315, 156, 20}, kLeftRight);
    SetUpLabel(*StaticText3, "Largo", 1, 8);
    StaticText3->SetItalic(true);

    std::tie(Rectangle1, StaticText1) = AddBeatPanel(*this, {19, 14, 261, 201}, kLeftTopRight, 164);
    Rectangle1->SetTabStop(false);
    StaticText1->SetMultiline(true);
    // MouseDown hands the handler's answer back to the platform; MouseUp returns nothing.
    StaticText1->MouseDown = [this](int x, int y) { return StaticText1_MouseDown(x, y); };
    StaticText1->MouseUp = [this](int x, int y) { StaticText1_MouseUp(x, y); };

    Timer1 = Add<platform::Timer>("Timer1");
    Timer1->SetMode(platform::Timer::kRepeating);
    // 1000 ms is one beat at the starting tempo of 60: 60000 / 60 = 1000.
    Timer1->SetPeriod(1000);
    Timer1->Action = [this] { Timer1_Action(); };
    // A beat fired ahead of its click and taken back, because the user did something before the
    // click was heard, leaves the counters as they were: the input acts on that beat.
    Timer1->SaveState = [this] {
        // The init-captures copy the two counters when SaveState runs, before the beat, and
        // calling the returned closure later puts those copies back. With BeatCounter at 3 when
        // saved and 4 after the beat, the closure restores 3.
        return [this, beat = BeatCounter, cycles = total_cycles] {
            BeatCounter = beat;
            total_cycles = cycles;
        };
    };

    PushButton1 = Add<platform::PushButton>("PushButton1");
    PushButton1->SetTextSize(16);
    PushButton1->SetTextUnit(0);
    Place(*PushButton1, {100, 257, 98, 31}, kLeftRight);
    Button(*PushButton1, "Start", false, 0);
    PushButton1->Action = [this] { PushButton1_Action(); };

    Slider3 = Add<platform::Slider>("Slider3");
    Place(*Slider3, {19, 425, 261, 32}, kLeftRight);
    // Beats per cycle from 1 to kMaxBeats, one per accent button, starting at 4 as StaticText4 and
    // ProgressBar1's maximum do.
    Slide(*Slider3, 1, kMaxBeats, 4, 3);
    Slider3->ValueChanged = [this] { Slider3_ValueChanged(); };

    StaticText2 = Add<platform::StaticText>("StaticText2");
    StaticText2->SetTextUnit(0);
    Place(*StaticText2, {72, 334, 156, 20}, kLeftRight);
    SetUpLabel(*StaticText2, "60 Beats Per Minute", 1, 4);

    StaticText4 = Add<platform::StaticText>("StaticText4");
    StaticText4->SetTextUnit(0);
    Place(*StaticText4, {72, 401, 156, 21}, kLeftRight);
    SetUpLabel(*StaticText4, "4 Beats Per Cycle", 1, 6);

    // 222 wide from 19 ends at 241, leaving 7 pixels before BevelButton1 at 248, whose 32 pixels
    // reach 280, the sliders' right edge (19 + 261).
    ProgressBar1 = AddCycleBar(*this, {19, 218, 222, 14}, kLeftRight);
    ProgressBar1->SetTabStop(false);

    // The cycle counter: a push-type bevel button whose caption is sized in pixels.
    BevelButton1 = Add<platform::BevelButton>("BevelButton1");
    BevelButton1->SetTextSize(10);
    BevelButton1->SetTextUnit(1);
    // Locked right only, so it stays against the right edge beside the cycle bar.
    Place(*BevelButton1, {248, 218, 32, 14}, kRight);
    SetUpBevelButton(*BevelButton1, "0", 0);
    BevelButton1->SetBackColor(platform::kBlack);
    BevelButton1->SetTabStop(true);
    BevelButton1->SetTabIndex(7);
    BevelButton1->SetHelpTag("Reset Counter?");
    BevelButton1->Action = [this] { BevelButton1_Action(); };

    accent_cont1 = Add<accent_cont>("accent_cont1");
    // 176 x 128 is accent_cont's own size: eight buttons of 22 across and eight of 16 down.
    Place(*accent_cont1, {61, 481, 176, 128}, kLeftRight);
    accent_cont1->SetEraseBackground(true);
    accent_cont1->SetAcceptFocus(false);
    accent_cont1->SetAcceptTabs(false);
    accent_cont1->SetUseFocusRing(false);
    accent_cont1->SetTabIndex(9);

    StaticText5 = Add<platform::StaticText>("StaticText5");
    StaticText5->SetTextUnit(0);
    Place(*StaticText5, {19, 455, 261, 21}, kLeftRight);
    SetUpLabel(*StaticText5, "Accent Beats", 1, 10);

    PushButton3 = Add<platform::PushButton>("PushButton3");
    PushButton3->SetTextUnit(0);
    Place(*PushButton3, {251, 333, 29, 20}, kRight);
    Button(*PushButton3, ">", true, 12);
    PushButton3->Action = [this] { PushButton3_Action(); };

    PushButton2 = Add<platform::PushButton>("PushButton2");
    PushButton2->SetTextUnit(0);
    Place(*PushButton2, {19, 333, 29, 20}, kLeft);
    Button(*PushButton2, "<", true, 11);
    PushButton2->Action = [this] { PushButton2_Action(); };

    volslider = Add<platform::Slider>("volslider");
    // The volume slider and its label also keep their distance to the bottom edge.
    Place(*volslider, {19, 567, 261, 32}, kLeftRightBottom);
    // Volume from 0 to 100, starting at full.
    Slide(*volslider, 0, 100, 100, 17);
    volslider->ValueChanged = [this] { volslider_ValueChanged(); };

    StaticText6 = Add<platform::StaticText>("StaticText6");
    StaticText6->SetTextUnit(0);
    Place(*StaticText6, {71, 544, 156, 21}, kLeftRightBottom);
    SetUpLabel(*StaticText6, "Volume", 1, 18);

    setvol = Add<platform::Timer>("setvol");
    // Unlike Timer1, this fires once, 500 ms after it is started.
    setvol->SetMode(platform::Timer::kOnce);
    setvol->SetPeriod(500);
    setvol->Action = [this] { setvol_Action(); };
}

namespace instance {
// The one Window1, through the same platform accessor that fswindow uses.
std::shared_ptr<brevola::Window1> Window1() { return platform::Accessor<brevola::Window1>(); }
}  // namespace instance

}  // namespace brevola
