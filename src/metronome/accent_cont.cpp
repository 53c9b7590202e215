#include "metronome/accent_cont.h"

#include <string>

#include "metronome/window1.h"
#include "platform/ui/layout.h"

namespace brevola {

namespace {

constexpr platform::Color kUnusedBackColor{0x00FF00};

void ApplyTemplate(platform::BevelButton& button)
{
    button.SetTextUnit(0);
    Place(button, {0, 0, kAccentButtonWidth, kAccentButtonHeight}, {true, true, false, false});
    SetUpBevelButton(button, "1", 1);
    button.SetBackColor(kUnusedBackColor);
    SetPlainStyle(button);
    button.SetTabIndex(0);
    button.SetTabPanelIndex(0);
    button.SetHelpTag("");
}

}  // namespace

accent_cont::bb::bb() { ApplyTemplate(*this); }

accent_cont::bb::bb(int index)
{
    SetIndex(index);
    ApplyTemplate(*this);
}

// Eight columns of 22 and eight rows of 16 pixels.
void accent_cont::Layout()
{
    SetWidth(176);
    SetHeight(128);
    SetVisible(true);
    SetEnabled(true);
    SetAcceptFocus(false);
    SetAcceptTabs(false);
    SetUseFocusRing(false);
    SetEraseBackground(true);
}

void accent_cont::CreateControls() { _CreateControls0(); }

void accent_cont::_CreateControls0() { AddButton(std::make_shared<class bb>(0)); }

void accent_cont::AddButton(const std::shared_ptr<class bb>& button)
{
    auto* raw = button.get();
    button->Action = [this, raw] { bb_Action(*raw); };
    AddControl("bb", button);
    bb.push_back(button);
}

// The button has flipped its Value already; the beat reads the entry from its next beat on.
void accent_cont::bb_Action(class bb& button)
{
    const int k = button.Index();
    if (button.Value()) {
        instance::Window1()->beat_array[k] = 1;
        button.SetTextColor(kAccentCaption);
    } else {
        instance::Window1()->beat_array[k] = 0;
        button.SetTextColor(platform::kBlack);
    }
}

// Buttons of beats 2 to 64, each joining the control array with the next Index.
void accent_cont::Event_Open()
{
    for (int i = 2; i <= kMaxBeats; ++i) {
        auto button = std::make_shared<class bb>();
        AddButton(button);
        button->SetCaption(std::to_string(i));
        button->SetLeft(kAccentButtonWidth * ((i - 1) % 8));
        button->SetTop(kAccentButtonHeight * ((i - 1) / 8));
    }
}

}  // namespace brevola
