#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/ui.h"

namespace brevola {

// Reference pitches to tune by: each button starts and ends its own note on NotePlayer1.
// Whether a button's note sounds is told by the first word of its caption ("Play" silent,
// "Stop" sounding). Created visible.
class tuningWindow : public platform::Window {
public:
    void Layout() override;
    void CreateControls() override;
    void Event_Open() override;

    void NotePlayer1_Open();
    void PushButton2_Action();
    void PushButton3_Action();
    void PushButton5_Action();
    void PushButton6_Action();
    void PushButton7_Action();
    void PushButton8_Action();
    void PushButton9_Action();
    void PushButton10_Action();
    void PushButton11_Action();
    void PushButton12_Action();
    void PushButton13_Action();
    void PushButton4_Action();

    void startNote();
    void stopNote();
    void handleClick(platform::PushButton& button);

    // Note number of the tuning button clicked last.
    std::int32_t note = 0;

    std::shared_ptr<platform::NotePlayer> NotePlayer1;
    std::shared_ptr<platform::PushButton> PushButton2;
    std::shared_ptr<platform::PushButton> PushButton3;
    std::shared_ptr<platform::PushButton> PushButton5;
    std::shared_ptr<platform::PushButton> PushButton6;
    std::shared_ptr<platform::PushButton> PushButton7;
    std::shared_ptr<platform::PushButton> PushButton8;
    std::shared_ptr<platform::PushButton> PushButton9;
    std::shared_ptr<platform::PushButton> PushButton10;
    std::shared_ptr<platform::PushButton> PushButton11;
    std::shared_ptr<platform::PushButton> PushButton12;
    std::shared_ptr<platform::StaticText> StaticText1;
    std::shared_ptr<platform::PushButton> PushButton13;
    std::shared_ptr<platform::PushButton> PushButton4;
    std::shared_ptr<platform::StaticText> StaticText3;

private:
    void _CreateControls0();
};

namespace instance {
std::shared_ptr<brevola::tuningWindow> tuningWindow();
}

}  // namespace brevola
