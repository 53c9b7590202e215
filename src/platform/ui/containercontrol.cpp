/*
 * Builds a container only once, opens its controls before its own Open handlers, and passes
 * resizes and window-state changes down to its children.
 */
#include "containercontrol.h"

namespace platform {

void ContainerControl::Build()
{
    // This flag keeps a second Build from running Layout and CreateControls again.
    if (m_built) return;
    m_built = true;
    Layout();
    CreateControls();
}

void ContainerControl::RaiseOpen()
{
    OpenControls();
    Event_Open();
    if (Open) Open();
}

void ContainerControl::Resized(int dw, int dh)
{
    for (const auto& control : Controls())
        if (auto* rect = dynamic_cast<RectControl*>(control.get())) rect->OwnerResized(dw, dh);
}

void ContainerControl::WindowStateChanged() { NotifyWindowStateChanged(); }

}  // namespace platform
