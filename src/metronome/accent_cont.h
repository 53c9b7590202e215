#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ui.h"

namespace brevola {

// The caption colour of an accent button that is on.
inline constexpr platform::Color kAccentCaption{0x800000};
// An accent button's size; a row of eight is one button high.
inline constexpr int kAccentButtonWidth = 22;
inline constexpr int kAccentButtonHeight = 16;

// The accent buttons of the main window: one toggle per beat, eight to a row, 64 in all. A
// button that is on accents its beat in the main window's beat_array.
class accent_cont : public platform::ContainerControl {
public:
    // One accent button; Index k stands for beat k + 1. Both constructors apply the template
    // every button starts from: off, caption "1", black, 22 x 16 at the top left.
    class bb : public platform::BevelButton {
    public:
        bb();
        explicit bb(int index);
    };

    void Layout() override;
    void CreateControls() override;
    void bb_Action(bb& button);
    void Event_Open() override;

    // The control array, by Index: member k is the button of beat k + 1.
    std::vector<std::shared_ptr<class bb>> bb;

private:
    void _CreateControls0();
    // Binds the button to bb_Action and adds it under "bb" with the next free Index.
    void AddButton(const std::shared_ptr<class bb>& button);
};

}  // namespace brevola
