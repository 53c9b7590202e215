/*
 * Pairs label presses with releases: a release reaches MouseUp only when the press before it was
 * handled.
 */
#include "statictext.h"

#include "dispatch.h"

namespace platform {

bool StaticText::UserMouseDown(int x, int y)
{
    // This is reset first, so a refused or unhandled press leaves no release pending.
    m_pressHandled = false;
    if (!Reachable()) return false;
    bool handled = false;
    detail::DeliverInput([&] { handled = MouseDown && MouseDown(x, y); });
    m_pressHandled = handled;
    return handled;
}

bool StaticText::UserMouseUp(int x, int y)
{
    if (!m_pressHandled) return false;
    m_pressHandled = false;
    return detail::DeliverInput([&] {
        if (MouseUp) MouseUp(x, y);
    });
}

}  // namespace platform
