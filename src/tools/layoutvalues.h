#pragma once

#include <memory>
#include <string>

#include "platform/ui/layout.h"
#include "platform/ui/ui.h"

namespace brevola {

// Every control of the tool windows keeps its distance to the window's left and top edges.
constexpr platform::Locks kTopLeft{true, true, false, false};

// A left-aligned black single-line label in the plain style, added under its name.
std::shared_ptr<platform::StaticText> AddLabel(platform::Window& window, const std::string& name,
                                               platform::Bounds bounds, int tabIndex,
                                               const std::string& text, bool bold = false);

}  // namespace brevola
