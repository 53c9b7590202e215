#pragma once

#include <memory>
#include <utility>

#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace brevola {

// The beat display that the main window and the full-screen view share: the panel
// Rectangle1, black, with the beat number StaticText1 on it, white, bold and centred, both at
// these bounds. Added in this order.
std::pair<std::shared_ptr<platform::Rectangle>, std::shared_ptr<platform::StaticText>> AddBeatPanel(
    platform::Window& window, platform::Bounds bounds, platform::Locks locks, int textSize);

// The beat-in-cycle bar ProgressBar1, empty, out of the default 4 beats.
std::shared_ptr<platform::ProgressBar> AddCycleBar(platform::Window& window,
                                                   platform::Bounds bounds, platform::Locks locks);

}  // namespace brevola
