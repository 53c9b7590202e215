#pragma once

#include <string>

#include "platform/ui/rectcontrol.h"
#include "platform/ui/window.h"

namespace brevola {

struct Bounds {
    int left, top, width, height;
};

// Lock edges, in the order left, top, right, bottom.
struct Locks {
    bool left, top, right, bottom;
};

// Applies a control's place in its owner and the edges it keeps its distance to.
inline void Place(platform::RectControl& control, Bounds bounds, Locks locks)
{
    control.SetLeft(bounds.left);
    control.SetTop(bounds.top);
    control.SetWidth(bounds.width);
    control.SetHeight(bounds.height);
    control.SetLockLeft(locks.left);
    control.SetLockTop(locks.top);
    control.SetLockRight(locks.right);
    control.SetLockBottom(locks.bottom);
}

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
inline void ApplyLayout(platform::Window& window, const WindowLayout& layout)
{
    window.SetPlacement(0);
    window.SetWidth(layout.width);
    window.SetHeight(layout.height);
    window.SetMinWidth(64);
    window.SetMinHeight(64);
    window.SetMaxWidth(32000);
    window.SetMaxHeight(32000);
    window.SetFrame(0);
    window.SetComposite(false);
    window.SetHasBackColor(false);
    window.SetBackColor(platform::Color{0xFFFFFF});
    window.SetTitle(layout.title);
    window.SetVisible(layout.visible);
    window.SetFullScreen(false);
    window.SetMenuBarVisible(true);
    window.SetCloseButton(true);
    window.SetResizeable(layout.resizeable);
    window.SetLiveResize(layout.liveResize);
    window.SetMaximizeButton(false);
    window.SetMinimizeButton(true);
    window.SetMacProcID(0);
}

}  // namespace brevola
