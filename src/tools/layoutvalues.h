#pragma once

#include <memory>
#include <string>

#include "platform/ui/ui.h"

namespace brevola {

// The window values the three tool windows share: a fixed-size document window with close
// and minimise boxes, at the platform's default placement.
void ApplyToolWindowValues(platform::Window& window, int width, int height,
                           const std::string& title, bool visible);

// Places a control, locked to the window's left and top edges.
void SetBounds(platform::RectControl& control, int left, int top, int width, int height);

// The font "System" at the default size, neither bold, italic nor underlined; enabled,
// visible and a tab stop.
void SetPlainStyle(platform::TextControl& control);

// A left-aligned black single-line label in the plain style, added under its name.
std::shared_ptr<platform::StaticText> AddLabel(platform::Window& window, const std::string& name,
                                               int left, int top, int width, int height,
                                               int tabIndex, const std::string& text);

}  // namespace brevola
