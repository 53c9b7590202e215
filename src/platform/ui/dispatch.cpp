#include "dispatch.h"

#include <exception>
#include <iostream>
#include <string>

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

}  // namespace

bool Deliver(const std::function<void()>& handler)
{
    if (ModalScope::Active()) return false;
    if (!handler) return true;
    try {
        handler();
    } catch (const std::exception& e) {
        Report(e.what());
    } catch (...) {
        Report("unknown exception");
    }
    return true;
}

}  // namespace platform::detail
