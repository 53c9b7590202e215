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
std::vector<std::shared_ptr<void>> g_releaseAfterEvent;

}  // namespace

bool Deliver(const std::function<void()>& handler)
{
    if (ModalScope::Active()) return false;
    if (!handler) return true;
    ++g_depth;
    try {
        handler();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("unknown exception");
    }
    if (--g_depth == 0) {
        // Released outside the loop over the list: a destructor may add to it.
        auto released = std::move(g_releaseAfterEvent);
        g_releaseAfterEvent.clear();
    }
    return true;
}

void ReleaseAfterEvent(std::shared_ptr<void> object)
{
    if (g_depth > 0) g_releaseAfterEvent.push_back(std::move(object));
}

}  // namespace platform::detail
