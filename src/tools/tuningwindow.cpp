/*
 * Builds the tuning window: a row of buttons labelled for the six-string guitar, a row labelled
 * for violin and viola, a middle-C button and a note player. Each button stores its note number in
 * note and calls handleClick. handleClick either starts the note and turns the caption's "Play"
 * into "Stop", or ends the note and turns "Stop" back into "Play". Whether a button is sounding is
 * read from its caption alone.
 */
#include "tuningwindow.h"

#include <string>

#include "layoutvalues.h"
#include "menubar/menubar1.h"

namespace brevola {

namespace {

// Every button is 26 high and keeps its distance to the top-left corner; only place, width, tab
// index, caption and the default flag vary.
std::shared_ptr<platform::PushButton> AddButton(tuningWindow& window, const std::string& name,
                                                int left, int top, int width, int tabIndex,
                                                const std::string& caption, bool isDefault)
{
    auto button = window.Add<platform::PushButton>(name);
    button->SetTextUnit(0);
    Place(*button, {left, top, width, 26}, kTopLeft);
    SetUpPushButton(*button, caption, isDefault, tabIndex);
    button->SetHelpTag("");
    SetPlainStyle(*button);
    return button;
}

// Replaces the first occurrence of `from` in `text` by `to`.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to)
{
    // Text that does not contain from is returned unchanged.
    if (const auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void tuningWindow::Layout()
{
    SetMenuBar(instance::MenuBar1());
    ApplyLayout(*this, {584, 133, "Tuning", true, false, true});
}

void tuningWindow::CreateControls() { _CreateControls0(); }

void tuningWindow::_CreateControls0()
{
    NotePlayer1 = Add<platform::NotePlayer>("NotePlayer1");
    // Instrument 1 at creation; NotePlayer1_Open then replaces it with 80.
    NotePlayer1->SetInstrument(1);
    NotePlayer1->Open = [this] { NotePlayer1_Open(); };

    PushButton2 = AddButton(*this, "PushButton2", 132, 49, 62, 2, "Play E2", true);
    PushButton2->Action = [this] { PushButton2_Action(); };
    PushButton3 = AddButton(*this, "PushButton3", 206, 49, 62, 3, "Play A2", true);
    PushButton3->Action = [this] { PushButton3_Action(); };
    PushButton5 = AddButton(*this, "PushButton5", 280, 49, 62, 5, "Play D3", true);
    PushButton5->Action = [this] { PushButton5_Action(); };
    PushButton6 = AddButton(*this, "PushButton6", 354, 49, 62, 6, "Play G3", true);
    PushButton6->Action = [this] { PushButton6_Action(); };
    PushButton7 = AddButton(*this, "PushButton7", 428, 49, 62, 7, "Play B3", true);
    PushButton7->Action = [this] { PushButton7_Action(); };
    PushButton8 = AddButton(*this, "PushButton8", 280, 14, 62, 8, "Play D4", true);
    PushButton8->Action = [this] { PushButton8_Action(); };
    PushButton9 = AddButton(*this, "PushButton9", 502, 49, 62, 9, "Play E4", false);
    PushButton9->Action = [this] { PushButton9_Action(); };
    // Widths of 116 here and 136 for PushButton11 leave room for the longer captions.
    PushButton10 = AddButton(*this, "PushButton10", 354, 14, 116, 10, "Play A4 (440Hz)", false);
    PushButton10->Action = [this] { PushButton10_Action(); };
    PushButton11 = AddButton(*this, "PushButton11", 132, 87, 136, 11, "Play C4 (Middle C)", true);
    PushButton11->Action = [this] { PushButton11_Action(); };
    PushButton12 = AddButton(*this, "PushButton12", 482, 14, 62, 12, "Play E5", false);
    PushButton12->Action = [this] { PushButton12_Action(); };
    StaticText1 = AddLabel(*this, "StaticText1", {20, 52, 100, 20}, 13, "6-String Guitar");
    // PushButton13 plays the same note, 55, as PushButton6, and has the same caption.
    PushButton13 = AddButton(*this, "PushButton13", 206, 14, 62, 15, "Play G3", true);
    PushButton13->Action = [this] { PushButton13_Action(); };
    PushButton4 = AddButton(*this, "PushButton4", 132, 14, 62, 4, "Play C3", true);
    PushButton4->Action = [this] { PushButton4_Action(); };
    StaticText3 = AddLabel(*this, "StaticText3", {20, 17, 100, 20}, 16, "Violin + Viola");
}

void tuningWindow::Event_Open() {}

void tuningWindow::NotePlayer1_Open() { NotePlayer1->SetInstrument(80); }

// Each button sets its own note before the click is handled, so ending a note always uses
// the clicked button's number, whatever was clicked before.
void tuningWindow::PushButton2_Action()
{
    // Note numbers rise by one per semitone: E2 is 40 and A2, five semitones up, is 45. A4 at 69
    // is the 440 Hz note of its caption.
    note = 40;
    handleClick(*PushButton2);
}
void tuningWindow::PushButton3_Action()
{
    note = 45;
    handleClick(*PushButton3);
}
void tuningWindow::PushButton5_Action()
{
    note = 50;
    handleClick(*PushButton5);
}
void tuningWindow::PushButton6_Action()
{
    note = 55;
    handleClick(*PushButton6);
}
void tuningWindow::PushButton7_Action()
{
    note = 59;
    handleClick(*PushButton7);
}
void tuningWindow::PushButton8_Action()
{
    note = 62;
    handleClick(*PushButton8);
}
void tuningWindow::PushButton9_Action()
{
    note = 64;
    handleClick(*PushButton9);
}
void tuningWindow::PushButton10_Action()
{
    note = 69;
    handleClick(*PushButton10);
}
void tuningWindow::PushButton11_Action()
{
    note = 60;
    handleClick(*PushButton11);
}
void tuningWindow::PushButton12_Action()
{
    note = 76;
    handleClick(*PushButton12);
}
void tuningWindow::PushButton13_Action()
{
    note = 55;
    handleClick(*PushButton13);
}
void tuningWindow::PushButton4_Action()
{
    note = 48;
    handleClick(*PushButton4);
}

// The second argument is 127 here and 0 in stopNote, which ends the sound using the same note
// number.
void tuningWindow::startNote() { NotePlayer1->PlayNote(note, 127); }

void tuningWindow::stopNote() { NotePlayer1->PlayNote(note, 0); }

void tuningWindow::handleClick(platform::PushButton& button)
{
    // Any caption containing "Play" starts a note. For example, "Play A4 (440Hz)" becomes "Stop A4
    // (440Hz)", and the next click turns it back and ends note 69.
    if (button.Caption().find("Play") != std::string::npos) {
        startNote();
        button.SetCaption(ReplaceFirst(button.Caption(), "Play", "Stop"));
    } else {
        stopNote();
        button.SetCaption(ReplaceFirst(button.Caption(), "Stop", "Play"));
    }
}

namespace instance {

std::shared_ptr<brevola::tuningWindow> tuningWindow()
{
    return platform::Accessor<brevola::tuningWindow>();
}

}  // namespace instance

}  // namespace brevola
