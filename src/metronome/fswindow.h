#pragma once

#include <memory>

#include "platform/ui/ui.h"

namespace brevola {

// The full-screen view: a resizable window that repeats the main window's beat display in
// very large type. It has no behaviour of its own; the beat and the beats per cycle write
// its controls. Event loop thread only.
class fswindow : public platform::Window {
public:
    void Layout() override;
    void CreateControls() override;

    std::shared_ptr<platform::Rectangle> Rectangle1;
    std::shared_ptr<platform::StaticText> StaticText1;
    std::shared_ptr<platform::ProgressBar> ProgressBar1;

private:
    void _CreateControls0();
};

namespace instance {
// The one full-screen view, created hidden on first use.
std::shared_ptr<brevola::fswindow> fswindow();
}  // namespace instance

}  // namespace brevola
