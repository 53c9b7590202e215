#include "aboutwindow.h"

#include <string>

#include "layoutvalues.h"
#include "settings/xmlpreferences.h"

namespace brevola {

namespace {

// Every control of the window is one line high.
constexpr int kLineHeight = 20;

std::shared_ptr<platform::StaticText> AddLine(aboutWindow& window, const std::string& name,
                                              int left, int top, int width, int tabIndex,
                                              const std::string& text, bool bold = false)
{
    auto label = AddLabel(window, name, {left, top, width, kLineHeight}, tabIndex, text);
    label->SetBold(bold);
    return label;
}

}  // namespace

void aboutWindow::Layout()
{
    ApplyLayout(*this, {503, 204, "About Brevola", false, false, true});
}

void aboutWindow::CreateControls()
{
    _CreateControls0();
}

void aboutWindow::_CreateControls0()
{
    StaticText1 = AddLine(*this, "StaticText1", 228, 146, 197, 0, kNotice);

    StaticText2 = AddLine(*this, "StaticText2", 228, 164, 228, 1, kWebAddress, true);
    StaticText2->SetTextColor(platform::Color{0x0080FF});
    StaticText2->SetUnderline(true);
    StaticText2->SetMultiline(true);
    StaticText2->MouseDown = [this](int x, int y) { return StaticText2_MouseDown(x, y); };

    StaticText3 = AddLine(*this, "StaticText3", 20, 14, 174, 2, "Keyboard Shortcuts", true);
    StaticText4 = AddLine(*this, "StaticText4", 20, 30, 174, 3, "Spacebar - Start / Stop");
    StaticText5 = AddLine(*this, "StaticText5", 20, 59, 174, 4, "N - Increase Tempo");
    StaticText6 = AddLine(*this, "StaticText6", 20, 78, 174, 5, "M - Increase Tempo by 10");
    StaticText7 = AddLine(*this, "StaticText7", 20, 123, 174, 6, "V - Decrease Tempo by 10");
    StaticText8 = AddLine(*this, "StaticText8", 20, 104, 174, 7, "B - Decrease Tempo");
    StaticText9 = AddLine(*this, "StaticText9", 20, 164, 174, 8, "G - Decrease Beats");
    StaticText10 = AddLine(*this, "StaticText10", 20, 146, 174, 9, "H - Increase Beats");

    CheckBox1 = std::make_shared<platform::CheckBox>();
    AddControl("CheckBox1", CheckBox1);
    CheckBox1->SetTextUnit(0);
    Place(*CheckBox1, {228, 30, 234, kLineHeight}, kTopLeft);
    CheckBox1->SetTabIndex(10);
    CheckBox1->SetCaption("Snap to Traditional BPM Values");
    CheckBox1->SetState(0);
    SetPlainStyle(*CheckBox1);
    CheckBox1->Open = [this] { CheckBox1_Open(); };
    CheckBox1->Action = [this] { CheckBox1_Action(); };

    StaticText11 = AddLine(*this, "StaticText11", 228, 14, 145, 11, "Advanced Options", true);
    StaticText12 = AddLine(*this, "StaticText12", 228, 78, 174, 12, "X - Tap-in Beat");
}

bool aboutWindow::StaticText2_MouseDown(int /*x*/, int /*y*/)
{
    platform::ShowURL(kWebAddress);
    return false;
}

void aboutWindow::CheckBox1_Open()
{
    CheckBox1->SetValue(GetPrefBoolean("traditional_bpm", false));
}

// Memory only: the main window writes the settings file when it closes, and the tempo
// slider reads the option at its next change.
void aboutWindow::CheckBox1_Action()
{
    SetPrefBoolean("traditional_bpm", CheckBox1->Value());
}

namespace instance {

std::shared_ptr<brevola::aboutWindow> aboutWindow()
{
    return platform::Accessor<brevola::aboutWindow>();
}

}  // namespace instance

}  // namespace brevola
