/*
 * Keeps a control's size and checks whether input can reach it. A size change is reported first
 * and then passed as a delta to Resized, so a container can move its own controls by the same
 * amount.
 */
#include "rectcontrol.h"

#include "containercontrol.h"
#include "window.h"

namespace platform {

void RectControl::SetWidth(int v)
{
    const int dw = v - m_width;
    if (dw == 0) return;
    m_width = v;
    Changed(Property::Width);
    Resized(dw, 0);
}

void RectControl::SetHeight(int v)
{
    const int dh = v - m_height;
    if (dh == 0) return;
    m_height = v;
    Changed(Property::Height);
    Resized(0, dh);
}

bool RectControl::Reachable() const
{
    if (!m_visible || !m_enabled) return false;
    if (m_parent && !m_parent->Reachable()) return false;
    // A control inside a container defers to the container, which checks its own owners in turn.
    if (auto* container = dynamic_cast<ContainerControl*>(Owner())) return container->Reachable();
    const Window* window = OwnerWindow();
    return window == nullptr || (window->Visible() && !window->IsClosed());
}

void RectControl::OwnerResized(int dw, int dh)
{
    // Locked to the far edge only: move with it; to both edges: stretch; else stay.
    if (dw != 0 && m_lockRight) {
        // Example: owner grows by 30 in width; locked left and right, width 100 becomes 130;
        // locked right only, left 10 becomes 40.
        if (m_lockLeft)
            SetWidth(m_width + dw);
        else
            SetLeft(m_left + dw);
    }
    if (dh != 0 && m_lockBottom) {
        if (m_lockTop)
            SetHeight(m_height + dh);
        else
            SetTop(m_top + dh);
    }
}

}  // namespace platform
