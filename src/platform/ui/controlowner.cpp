/*
 * Adds controls to an owner and numbers control arrays. It brings each new control up to the
 * owner's current stage: announced if the owner was, built if it is a container, opened if the
 * owner has opened. Opening and announcing walk the list by index because handlers may add
 * controls while the walk runs.
 */
#include "controlowner.h"

#include <algorithm>

#include "backend.h"
#include "containercontrol.h"

namespace platform {

void ControlOwner::AddControl(const std::string& name, std::shared_ptr<Control> control)
{
    // Joining an array takes the highest existing index plus one. With "btn" at 0 and 2, a new
    // "btn" gets 3, whatever Index it carried.
    int last = -1;
    for (const auto& c : m_controls)
        if (c->m_name == name) last = std::max(last, c->m_index);
    if (last >= 0) control->m_index = last + 1;
    control->m_name = name;
    control->m_owner = this;
    m_controls.push_back(control);

    if (m_announced) Announce(*control);
    if (auto* container = dynamic_cast<ContainerControl*>(control.get())) container->Build();
    if (m_controlsOpened && !control->m_opened) {
        control->m_opened = true;
        control->RaiseOpen();
    }
    // Every added control learns the window's current state at once, whether or not it was opened.
    control->WindowStateChanged();
}

std::shared_ptr<Control> ControlOwner::FindControl(const std::string& name, int index) const
{
    for (const auto& c : m_controls)
        if (c->m_name == name && c->m_index == index) return c;
    return nullptr;
}

void ControlOwner::OpenControls()
{
    // By index: a control's Open may add controls, and those are opened in turn.
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        auto control = m_controls[i];
        if (control->m_opened) continue;
        control->m_opened = true;
        control->RaiseOpen();
    }
    m_controlsOpened = true;
}

void ControlOwner::AnnounceControls()
{
    m_announced = true;
    for (std::size_t i = 0; i < m_controls.size(); ++i) Announce(*m_controls[i]);
}

void ControlOwner::Announce(Control& control)
{
    control.m_announced = true;
    if (auto* backend = CurrentBackend()) backend->ControlCreated(control);
    // A container's own controls are announced right after it, so the backend sees an owner before
    // its children.
    if (auto* owner = dynamic_cast<ControlOwner*>(&control)) owner->AnnounceControls();
}

void ControlOwner::NotifyWindowStateChanged()
{
    for (std::size_t i = 0; i < m_controls.size(); ++i) m_controls[i]->WindowStateChanged();
}

}  // namespace platform
