/*
 * Carries a window through its life. Build runs once: it announces the window to the backend, lays
 * it out, creates and opens its controls, runs Event_Open, and then marks the window open and
 * wakes its timers. Property changes reach the backend only once the window is announced. Width
 * and Height changes also move the controls by their lock edges through Stretch. Close runs
 * Event_Close before the window leaves the registry, and keeps the window alive until the current
 * event has been handled. Each user entry point refuses a closed window.
 */
#include "window.h"

#include <algorithm>

#include "backend.h"
#include "dispatch.h"
#include "menuitem.h"
#include "rectcontrol.h"
#include "windowregistry.h"

namespace platform {

Window::Window() = default;

Window::~Window() = default;

void Window::Changed(Property property)
{
    if (!Announced()) return;
    if (auto* backend = CurrentBackend()) backend->WindowChanged(*this, property);
}

void Window::SetWidth(int v)
{
    // The difference is taken before the field changes, so Stretch gets how far the edges moved:
    // going from 300 to 340 gives dw 40.
    const int dw = v - m_width;
    if (dw == 0) return;
    m_width = v;
    Changed(Property::Width);
    Stretch(dw, 0);
}

void Window::SetHeight(int v)
{
    const int dh = v - m_height;
    if (dh == 0) return;
    m_height = v;
    Changed(Property::Height);
    Stretch(0, dh);
}

void Window::Stretch(int dw, int dh)
{
    if (dw == 0 && dh == 0) return;
    for (const auto& control : Controls())
        if (auto* rect = dynamic_cast<RectControl*>(control.get())) rect->OwnerResized(dw, dh);
}

void Window::SetMenuBar(std::shared_ptr<platform::MenuBar> bar)
{
    if (bar == m_menuBar) return;
    m_menuBar = std::move(bar);
    Changed(Property::MenuBar);
}

void Window::Show()
{
    if (m_closed) return;
    SetVisible(true);
    if (!Announced()) return;
    if (auto* backend = CurrentBackend()) backend->WindowShown(*this);
}

void Window::Close()
{
    if (m_closed) return;
    m_closed = true;
    Event_Close();
    // It leaves the registry only now, so its accessor still finds it during Event_Close.
    // The registry may have been its only holder: keep it alive until the event that closed
    // it (perhaps a click on one of its own buttons) has been handled.
    auto keepAlive = WindowRegistry::Take(*this);
    NotifyWindowStateChanged();
    if (auto* backend = CurrentBackend(); backend && Announced()) backend->WindowClosed(*this);
    detail::ReleaseAfterEvent(std::move(keepAlive));
}

void Window::Build()
{
    if (m_built) return;
    m_built = true;
    auto* backend = CurrentBackend();
    if (backend) backend->WindowCreated(*this);
    AnnounceControls();
    Layout();
    CreateControls();
    OpenControls();
    Event_Open();
    // Event_Open may have closed the window. In that case it never counts as open, its timers stay
    // stopped, and the backend hears nothing of an opening.
    if (m_closed) return;
    m_opened = true;
    NotifyWindowStateChanged();
    if (auto* b = CurrentBackend()) b->WindowOpened(*this);
}

bool Window::UserKeyDown(const std::string& key)
{
    if (m_closed) return false;
    bool consumed = false;
    detail::DeliverInput([&] { consumed = Event_KeyDown(key); });
    return consumed;
}

bool Window::UserClose()
{
    if (m_closed) return false;
    return detail::DeliverInput([this] { Close(); });
}

bool Window::UserPlace(int left, int top, int width, int height)
{
    if (m_closed) return false;
    // Clamping to max(min, max) keeps the range valid when the maximum is below the minimum. With
    // a minimum of 64 and a maximum of 40, a width of 50 becomes 64.
    width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    height = std::clamp(height, m_minHeight, std::max(m_minHeight, m_maxHeight));
    const int dw = width - m_width;
    const int dh = height - m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    Stretch(dw, dh);
    return true;
}

}  // namespace platform
