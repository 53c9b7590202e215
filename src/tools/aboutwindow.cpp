/*
 * Builds the about window: a left column of keyboard-shortcut labels, and a right column with the
 * tempo-snapping option, the notice and a clickable web address. The checkbox takes its state from
 * the settings store when it opens and writes it back there on each click. The address label opens
 * the web address when pressed.
 */
#include "aboutwindow.h"

#include <string>

#include "layoutvalues.h"
#include "settings/xmlpreferences.h"

namespace brevola {

namespace {

// Every control of the window is one line high.
constexpr int kLineHeight = 20;

// Labels here are given by left, top and width alone; the height is always kLineHeight, which the
// checkbox also uses.
platform::Bounds Line(int left, int top, int width) { return {left, top, width, kLineHeight}; }

constexpr platform::Color kLinkColor{0x0080FF};

}  // namespace

void aboutWindow::Layout() { ApplyLayout(*this, {503, 204, "About Brevola", false, false, true}); }

void aboutWindow::CreateControls() { _CreateControls0(); }

void aboutWindow::_CreateControls0()
{
    StaticText1 = AddLabel(*this, "StaticText1", Line(228, 146, 197), 0, kNotice);

    StaticText2 = AddLabel(*this, "StaticText2", Line(228, 164, 228), 1, kWebAddress, true);
    // Link colour, underline and the mouse-down handler below make this label look and act as a
    // link.
    StaticText2->SetTextColor(kLinkColor);
    StaticText2->SetUnderline(true);
    StaticText2->SetMultiline(true);
    StaticText2->MouseDown = [this](int x, int y) { return StaticText2_MouseDown(x, y); };

    StaticText3 = AddLabel(*this, "StaticText3", Line(20, 14, 174), 2, "Keyboard Shortcuts", true);
    StaticText4 = AddLabel(*this, "StaticText4", Line(20, 30, 174), 3, "Spacebar - Start / Stop");
    StaticText5 = AddLabel(*this, "StaticText5", Line(20, 59, 174), 4, "N - Increase Tempo");
    StaticText6 = AddLabel(*this, "StaticText6", Line(20, 78, 174), 5, "M - Increase Tempo by 10");
    // Tab indices follow creation order, 0 to 12, not places on screen: StaticText7 at top 123
    // comes before StaticText8 at top 104.
    StaticText7 = AddLabel(*this, "StaticText7", Line(20, 123, 174), 6, "V - Decrease Tempo by 10");
    StaticText8 = AddLabel(*this, "StaticText8", Line(20, 104, 174), 7, "B - Decrease Tempo");
    StaticText9 = AddLabel(*this, "StaticText9", Line(20, 164, 174), 8, "G - Decrease Beats");
    StaticText10 = AddLabel(*this, "StaticText10", Line(20, 146, 174), 9, "H - Increase Beats");

    CheckBox1 = Add<platform::CheckBox>("CheckBox1");
    CheckBox1->SetTextUnit(0);
    Place(*CheckBox1, {228, 30, 234, kLineHeight}, kTopLeft);
    CheckBox1->SetTabIndex(10);
    CheckBox1->SetCaption("Snap to Traditional BPM Values");
    // Starts unchecked; the stored setting is applied by CheckBox1_Open.
    CheckBox1->SetState(0);
    SetPlainStyle(*CheckBox1);
    CheckBox1->Open = [this] { CheckBox1_Open(); };
    CheckBox1->Action = [this] { CheckBox1_Action(); };

    StaticText11 =
        AddLabel(*this, "StaticText11", Line(228, 14, 145), 11, "Advanced Options", true);
    StaticText12 = AddLabel(*this, "StaticText12", Line(228, 78, 174), 12, "X - Tap-in Beat");
}

bool aboutWindow::StaticText2_MouseDown(int /*x*/, int /*y*/)
{
    platform::ShowURL(kWebAddress);
    return false;
}

void aboutWindow::CheckBox1_Open()
{
    // False when nothing is stored under the key, when the store is not initialised or when the
    // key holds a value of another kind; in the last two cases a message is shown as well.
    CheckBox1->SetValue(GetPrefBoolean("traditional_bpm", false));
}

// Memory only: the main window writes the settings file when it closes, and the tempo
// slider reads the option at its next change.
void aboutWindow::CheckBox1_Action() { SetPrefBoolean("traditional_bpm", CheckBox1->Value()); }

namespace instance {

std::shared_ptr<brevola::aboutWindow> aboutWindow()
{
    return platform::Accessor<brevola::aboutWindow>();
}

}  // namespace instance

}  // namespace brevola
