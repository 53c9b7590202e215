/*
 * Hands the clock and URL opening to the installed backend; with none, time is read from the
 * steady clock in microseconds and the URL is printed to standard error.
 */
#include "clock.h"

#include <chrono>
#include <iostream>

#include "backend.h"

namespace platform {

double Microseconds()
{
    if (auto* backend = CurrentBackend()) return backend->Microseconds();
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

void ShowURL(const std::string& url)
{
    if (auto* backend = CurrentBackend())
        backend->ShowURL(url);
    else
        std::cerr << "Open in a browser: " << url << '\n';
}

}  // namespace platform
