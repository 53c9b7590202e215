#pragma once

#include <memory>
#include <typeindex>
#include <vector>

#include "window.h"

namespace platform {

// The single-instance windows, one per class, in the order they were created. The registry
// is the lasting holder of a window: closing takes it out. Event loop thread only.
class WindowRegistry {
public:
    static std::shared_ptr<Window> Find(std::type_index type);
    static void Add(std::type_index type, std::shared_ptr<Window> window);
    // Takes the window out and gives it back (nullptr when it was not registered).
    static std::shared_ptr<Window> Take(const Window& window);
    // Oldest first.
    static std::vector<std::shared_ptr<Window>> Windows();
    // Drops every window without closing it (end of the process, or of a test).
    static void Clear();
};

// The window of class W: the registered one, unchanged, or a new one built and opened (and
// registered before its Event_Open, so a reference during its opening returns it). Never
// shows, hides or moves a window.
template <class W>
std::shared_ptr<W> Accessor()
{
    if (auto found = WindowRegistry::Find(typeid(W))) return std::static_pointer_cast<W>(found);
    auto window = std::make_shared<W>();
    WindowRegistry::Add(typeid(W), window);
    window->Build();
    return window;
}

}  // namespace platform
