#include "dispatch.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "backend.h"
#include "modalscope.h"

namespace platform::detail {

namespace {

void Report(const std::string& what)
{
    if (auto* backend = CurrentBackend())
        backend->ReportException(what);
    else
        std::cerr << "Unhandled exception: " << what << '\n';
}

int g_depth = 0;
long long g_event = 0;
long long g_lastEvent = 0;
std::vector<std::shared_ptr<void>> g_releaseAfterEvent;

}  // namespace

bool Deliver(const std::function<void()>& handler)
{
    if (ModalScope::Active()) return false;
    if (!handler) return true;
    if (g_depth++ == 0) g_event = ++g_lastEvent;
    try {
        handler();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("unknown exception");
    }
    if (--g_depth == 0) {
        g_event = 0;
        // Released outside the loop over the list: a destructor may add to it.
        auto released = std::move(g_releaseAfterEvent);
        g_releaseAfterEvent.clear();
    }
    return true;
}

bool DeliverInput(const std::function<void()>& handler)
{
    auto* backend = CurrentBackend();
    // Input that a handler raises itself (a Push in a key handler) is part of that event.
    if (!backend || g_depth > 0) return Deliver(handler);
    return backend->DeliverInput([&handler] { return Deliver(handler); });
}

long long CurrentEvent() { return g_event; }

void ReleaseAfterEvent(std::shared_ptr<void> object)
{
    if (g_depth > 0) g_releaseAfterEvent.push_back(std::move(object));
}

}  // namespace platform::detail
