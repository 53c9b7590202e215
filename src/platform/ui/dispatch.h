#pragma once

#include <functional>

namespace platform::detail {

// Runs a handler for an event that comes from outside the system's code (input, a timer, a
// menu command, the application's Open). Refused while a modal box is open; an exception
// that leaves the handler is reported to the backend and the loop goes on.
bool Deliver(const std::function<void()>& handler);

}  // namespace platform::detail
