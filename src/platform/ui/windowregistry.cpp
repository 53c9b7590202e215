/*
 * Keeps the registered windows in one function-local static vector, in the order they were added.
 * Find scans that vector and returns the first entry of the type. Take moves the holder out, so
 * the caller decides how long the removed window lives.
 */
#include "windowregistry.h"

#include <utility>

namespace platform {

namespace {

struct Entry {
    std::type_index type;
    std::shared_ptr<Window> window;
};

std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

std::shared_ptr<Window> WindowRegistry::Find(std::type_index type)
{
    for (const auto& entry : Entries())
        if (entry.type == type) return entry.window;
    return nullptr;
}

void WindowRegistry::Add(std::type_index type, std::shared_ptr<Window> window)
{
    Entries().push_back({type, std::move(window)});
}

std::shared_ptr<Window> WindowRegistry::Take(const Window& window)
{
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->window.get() != &window) continue;
        // The pointer is moved out before the erase, so erasing the entry destroys an empty
        // pointer, and the window lives on in the returned holder.
        auto taken = std::move(it->window);
        entries.erase(it);
        return taken;
    }
    return nullptr;
}

std::vector<std::shared_ptr<Window>> WindowRegistry::Windows()
{
    std::vector<std::shared_ptr<Window>> windows;
    for (const auto& entry : Entries()) windows.push_back(entry.window);
    return windows;
}

void WindowRegistry::Clear()
{
    // Destroying a window may touch the registry (a timer's or control's destructor does
    // not, but be safe): move the entries out first.
    auto entries = std::move(Entries());
    // A moved-from vector is left in an unspecified state. Clearing it gives the registry a known
    // empty state before the windows in the local copy are destroyed.
    Entries().clear();
    entries.clear();
}

}  // namespace platform
