#pragma once

#include <string>

#include "bevelbutton.h"
#include "pushbutton.h"
#include "rectcontrol.h"
#include "statictext.h"
#include "window.h"

namespace platform {

struct Bounds {
    int left, top, width, height;
};

// Lock edges, in the order left, top, right, bottom.
struct Locks {
    bool left, top, right, bottom;
};

// Applies a control's place in its owner and the edges it keeps its distance to.
void Place(RectControl& control, Bounds bounds, Locks locks);

// The font "System" at the default size, neither bold, italic nor underlined; enabled,
// visible and a tab stop.
void SetPlainStyle(TextControl& control);

// A single-line black label: text, alignment (0 left, 1 centred) and tab index.
void SetUpLabel(StaticText& label, const std::string& text, int textAlign, int tabIndex);

// A push button that is a tab stop and not the cancel button.
void SetUpPushButton(PushButton& button, const std::string& caption, bool isDefault, int tabIndex);

// A bevel button as every layout draws it: off, black caption centred below no icon, no
// bevel, no menu, no back colour, never taking the focus.
void SetUpBevelButton(BevelButton& button, const std::string& caption, int buttonType);

// What sets one document window's layout apart from another's.
struct WindowLayout {
    int width, height;
    std::string title;
    bool visible;
    bool resizeable;
    bool liveResize;
};

// Applies a document window's layout values in the order the platform expects; the menu
// bar, if any, is set before.
void ApplyLayout(Window& window, const WindowLayout& layout);

}  // namespace platform
