#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/ui/ui.h"

namespace brevola {

class accent_cont;

// The most beats a cycle can have: one accent button and one pattern digit each.
constexpr int kMaxBeats = 64;

// The main window: the beat, the tempo, the beats per cycle with the accent buttons and the
// volume. Its state lives in the six properties below; its controls are public so that the
// beat, the full-screen view and the tests reach them by name. Event loop thread only.
class Window1 : public platform::Window {
public:
    void Layout() override;
    void CreateControls() override;

    void PushButton5_Action();
    void PushButton4_Action();
    void Slider1_ValueChanged();
    bool StaticText1_MouseDown(int x, int y);
    void StaticText1_MouseUp(int x, int y);
    void Timer1_Action();
    void PushButton1_Action();
    void Slider3_ValueChanged();
    void BevelButton1_Action();
    void PushButton3_Action();
    void PushButton2_Action();
    void volslider_ValueChanged();
    void setvol_Action();
    void Event_Open() override;
    void Event_Close() override;
    bool Event_KeyDown(const std::string& key) override;
    void update_beat_buttons();
    bool tap_in_bpm();

    // Beats played in the current cycle: 0 before its first beat.
    int BeatCounter = 0;
    // Beats per cycle, 1 to 64; set by the Open handler before anything reads it.
    int cycle_length = 0;
    // Cycles completed since opening or since the last click on the counter.
    int total_cycles = 0;
    // Accent pattern: entry k = 1 accents beat k + 1; entries 0 to 63 are used.
    std::array<int, kMaxBeats + 1> beat_array{};
    // Tempo as last applied (snapped, or as tapped); set by the Open handler.
    int bpm_setting = 0;
    // Microseconds() at the previous tap; 0.0 means no tap yet.
    double micros_mark = 0.0;

    // Controls, in creation order.
    std::shared_ptr<platform::PushButton> PushButton5;
    std::shared_ptr<platform::PushButton> PushButton4;
    std::shared_ptr<platform::Slider> Slider1;
    std::shared_ptr<platform::StaticText> StaticText3;
    std::shared_ptr<platform::Rectangle> Rectangle1;
    std::shared_ptr<platform::StaticText> StaticText1;
    std::shared_ptr<platform::Timer> Timer1;
    std::shared_ptr<platform::PushButton> PushButton1;
    std::shared_ptr<platform::Slider> Slider3;
    std::shared_ptr<platform::StaticText> StaticText2;
    std::shared_ptr<platform::StaticText> StaticText4;
    std::shared_ptr<platform::ProgressBar> ProgressBar1;
    std::shared_ptr<platform::BevelButton> BevelButton1;
    std::shared_ptr<accent_cont> accent_cont1;
    std::shared_ptr<platform::StaticText> StaticText5;
    std::shared_ptr<platform::PushButton> PushButton3;
    std::shared_ptr<platform::PushButton> PushButton2;
    std::shared_ptr<platform::Slider> volslider;
    std::shared_ptr<platform::StaticText> StaticText6;
    std::shared_ptr<platform::Timer> setvol;

private:
    void _CreateControls0();
};

namespace instance {
// The one main window, created (visible) on first use.
std::shared_ptr<brevola::Window1> Window1();
}  // namespace instance

}  // namespace brevola
