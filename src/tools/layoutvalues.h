#pragma once

#include <memory>
#include <string>

#include "metronome/layout.h"
#include "platform/ui/ui.h"

namespace brevola {

// Every control of the tool windows keeps its distance to the window's left and top edges.
constexpr Locks kTopLeft{true, true, false, false};

// The font "System" at the default size, neither bold, italic nor underlined; enabled,
// visible and a tab stop.
void SetPlainStyle(platform::TextControl& control);

// A left-aligned black single-line label in the plain style, added under its name.
std::shared_ptr<platform::StaticText> AddLabel(platform::Window& window, const std::string& name,
                                               Bounds bounds, int tabIndex, const std::string& text);

}  // namespace brevola
