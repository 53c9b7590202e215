#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/ui.h"

namespace brevola {

// The practice timer: counts practice time in whole seconds while it runs. Whether it runs is
// told by the caption of ssbutton ("Start" stopped, "Stop" running). Created hidden.
class ptimer : public platform::Window {
public:
    void Layout() override;
    void CreateControls() override;

    void ssbutton_Action();
    void rbutton_Action();
    void sectimer_Action();

    // Firings of sectimer since the window was created or last reset.
    std::int32_t SecondsElapsed = 0;

    std::shared_ptr<platform::BevelButton> ssbutton;
    std::shared_ptr<platform::BevelButton> rbutton;
    std::shared_ptr<platform::StaticText> readout;
    std::shared_ptr<platform::Timer> sectimer;

private:
    void _CreateControls0();
};

namespace instance {
std::shared_ptr<brevola::ptimer> ptimer();
}

}  // namespace brevola
