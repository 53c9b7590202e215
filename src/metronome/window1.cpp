#include "metronome/window1.h"

#include "metronome/accent_cont.h"
#include "metronome/layout.h"
#include "metronome/menubar1.h"

namespace brevola {

namespace {

constexpr platform::Color kBlack{0x000000};
constexpr platform::Color kWhite{0xFFFFFF};

constexpr Locks kLeft{true, false, false, false};
constexpr Locks kRight{false, false, true, false};
constexpr Locks kLeftRight{true, false, true, false};
constexpr Locks kLeftTopRight{true, true, true, false};
constexpr Locks kLeftRightBottom{true, false, true, true};

// A one-line black label in the system font.
void Label(platform::StaticText& label, const std::string& text, int tabIndex)
{
    label.SetText(text);
    label.SetTextAlign(1);
    label.SetTextColor(kBlack);
    label.SetMultiline(false);
    label.SetTabIndex(tabIndex);
}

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
    button.SetCaption(caption);
    button.SetBold(bold);
    button.SetDefault(false);
    button.SetCancel(false);
    button.SetTabStop(true);
    button.SetTabIndex(tabIndex);
}

}  // namespace

void Window1::Layout()
{
    SetMenuBar(instance::MenuBar1());
    ApplyLayout(*this, {300, 609, "Brevola", true, false, false});
}

void Window1::CreateControls() { _CreateControls0(); }

// Each control: added under its name, text size and unit, layout values, then its bindings,
// so applying the layout runs no handler.
void Window1::_CreateControls0()
{
    PushButton5 = std::make_shared<platform::PushButton>();
    AddControl("PushButton5", PushButton5);
    PushButton5->SetTextSize(8);
    PushButton5->SetTextUnit(0);
    Place(*PushButton5, {251, 305, 29, 20}, kLeft);
    Button(*PushButton5, ">>", true, 16);
    PushButton5->Action = [this] { PushButton5_Action(); };

    PushButton4 = std::make_shared<platform::PushButton>();
    AddControl("PushButton4", PushButton4);
    PushButton4->SetTextSize(8);
    PushButton4->SetTextUnit(0);
    Place(*PushButton4, {19, 305, 29, 20}, kLeft);
    Button(*PushButton4, "<<", true, 15);
    PushButton4->Action = [this] { PushButton4_Action(); };

    Slider1 = std::make_shared<platform::Slider>();
    AddControl("Slider1", Slider1);
    Place(*Slider1, {19, 360, 261, 33}, kLeftRight);
    Slide(*Slider1, 1, 240, 60, 1);
    Slider1->ValueChanged = [this] { Slider1_ValueChanged(); };

    StaticText3 = std::make_shared<platform::StaticText>();
    AddControl("StaticText3", StaticText3);
    StaticText3->SetTextUnit(0);
    Place(*StaticText3, {72, 315, 156, 20}, kLeftRight);
    Label(*StaticText3, "Largo", 8);
    StaticText3->SetItalic(true);

    Rectangle1 = std::make_shared<platform::Rectangle>();
    AddControl("Rectangle1", Rectangle1);
    Place(*Rectangle1, {19, 14, 261, 201}, kLeftTopRight);
    Rectangle1->SetFillColor(kBlack);
    Rectangle1->SetBorderWidth(1);
    Rectangle1->SetTopLeftColor(kBlack);
    Rectangle1->SetBottomRightColor(kBlack);
    Rectangle1->SetTabStop(false);

    StaticText1 = std::make_shared<platform::StaticText>();
    AddControl("StaticText1", StaticText1);
    StaticText1->SetTextSize(164);
    StaticText1->SetTextUnit(0);
    Place(*StaticText1, {19, 14, 261, 201}, kLeftTopRight);
    StaticText1->SetParent(Rectangle1.get());
    StaticText1->SetText("0");
    StaticText1->SetBold(true);
    StaticText1->SetTextAlign(1);
    StaticText1->SetTextColor(kWhite);
    StaticText1->SetMultiline(true);
    StaticText1->SetTabIndex(0);
    StaticText1->MouseDown = [this](int x, int y) { return StaticText1_MouseDown(x, y); };
    StaticText1->MouseUp = [this](int x, int y) { StaticText1_MouseUp(x, y); };

    Timer1 = std::make_shared<platform::Timer>();
    AddControl("Timer1", Timer1);
    Timer1->SetMode(2);
    Timer1->SetPeriod(1000);
    Timer1->Action = [this] { Timer1_Action(); };

    PushButton1 = std::make_shared<platform::PushButton>();
    AddControl("PushButton1", PushButton1);
    PushButton1->SetTextSize(16);
    PushButton1->SetTextUnit(0);
    Place(*PushButton1, {100, 257, 98, 31}, kLeftRight);
    Button(*PushButton1, "Start", false, 0);
    PushButton1->Action = [this] { PushButton1_Action(); };

    Slider3 = std::make_shared<platform::Slider>();
    AddControl("Slider3", Slider3);
    Place(*Slider3, {19, 425, 261, 32}, kLeftRight);
    Slide(*Slider3, 1, 64, 4, 3);
    Slider3->ValueChanged = [this] { Slider3_ValueChanged(); };

    StaticText2 = std::make_shared<platform::StaticText>();
    AddControl("StaticText2", StaticText2);
    StaticText2->SetTextUnit(0);
    Place(*StaticText2, {72, 334, 156, 20}, kLeftRight);
    Label(*StaticText2, "60 Beats Per Minute", 4);

    StaticText4 = std::make_shared<platform::StaticText>();
    AddControl("StaticText4", StaticText4);
    StaticText4->SetTextUnit(0);
    Place(*StaticText4, {72, 401, 156, 21}, kLeftRight);
    Label(*StaticText4, "4 Beats Per Cycle", 6);

    ProgressBar1 = std::make_shared<platform::ProgressBar>();
    AddControl("ProgressBar1", ProgressBar1);
    Place(*ProgressBar1, {19, 218, 222, 14}, kLeftRight);
    ProgressBar1->SetMaximum(4);
    ProgressBar1->SetValue(0);
    ProgressBar1->SetTabStop(false);

    // The cycle counter: a push-type bevel button whose caption is sized in pixels.
    BevelButton1 = std::make_shared<platform::BevelButton>();
    AddControl("BevelButton1", BevelButton1);
    BevelButton1->SetTextSize(10);
    BevelButton1->SetTextUnit(1);
    Place(*BevelButton1, {248, 218, 32, 14}, kRight);
    BevelButton1->SetCaption("0");
    BevelButton1->SetTextColor(kBlack);
    BevelButton1->SetHasBackColor(false);
    BevelButton1->SetBackColor(kBlack);
    BevelButton1->SetButtonType(0);
    BevelButton1->SetValue(false);
    BevelButton1->SetBevel(0);
    BevelButton1->SetCaptionAlign(3);
    BevelButton1->SetCaptionPlacement(1);
    BevelButton1->SetCaptionDelta(0);
    BevelButton1->SetIconAlign(0);
    BevelButton1->SetIconDX(0);
    BevelButton1->SetIconDY(0);
    BevelButton1->SetHasMenu(0);
    BevelButton1->SetMenuValue(0);
    BevelButton1->SetAcceptFocus(false);
    BevelButton1->SetTabStop(true);
    BevelButton1->SetTabIndex(7);
    BevelButton1->SetHelpTag("Reset Counter?");
    BevelButton1->Action = [this] { BevelButton1_Action(); };

    accent_cont1 = std::make_shared<accent_cont>();
    AddControl("accent_cont1", accent_cont1);
    Place(*accent_cont1, {61, 481, 176, 128}, kLeftRight);
    accent_cont1->SetEraseBackground(true);
    accent_cont1->SetAcceptFocus(false);
    accent_cont1->SetAcceptTabs(false);
    accent_cont1->SetUseFocusRing(false);
    accent_cont1->SetTabIndex(9);

    StaticText5 = std::make_shared<platform::StaticText>();
    AddControl("StaticText5", StaticText5);
    StaticText5->SetTextUnit(0);
    Place(*StaticText5, {19, 455, 261, 21}, kLeftRight);
    Label(*StaticText5, "Accent Beats", 10);

    PushButton3 = std::make_shared<platform::PushButton>();
    AddControl("PushButton3", PushButton3);
    PushButton3->SetTextUnit(0);
    Place(*PushButton3, {251, 333, 29, 20}, kRight);
    Button(*PushButton3, ">", true, 12);
    PushButton3->Action = [this] { PushButton3_Action(); };

    PushButton2 = std::make_shared<platform::PushButton>();
    AddControl("PushButton2", PushButton2);
    PushButton2->SetTextUnit(0);
    Place(*PushButton2, {19, 333, 29, 20}, kLeft);
    Button(*PushButton2, "<", true, 11);
    PushButton2->Action = [this] { PushButton2_Action(); };

    volslider = std::make_shared<platform::Slider>();
    AddControl("volslider", volslider);
    Place(*volslider, {19, 567, 261, 32}, kLeftRightBottom);
    Slide(*volslider, 0, 100, 100, 17);
    volslider->ValueChanged = [this] { volslider_ValueChanged(); };

    StaticText6 = std::make_shared<platform::StaticText>();
    AddControl("StaticText6", StaticText6);
    StaticText6->SetTextUnit(0);
    Place(*StaticText6, {71, 544, 156, 21}, kLeftRightBottom);
    Label(*StaticText6, "Volume", 18);

    setvol = std::make_shared<platform::Timer>();
    AddControl("setvol", setvol);
    setvol->SetMode(1);
    setvol->SetPeriod(500);
    setvol->Action = [this] { setvol_Action(); };
}

namespace instance {
std::shared_ptr<brevola::Window1> Window1() { return platform::Accessor<brevola::Window1>(); }
}  // namespace instance

}  // namespace brevola
