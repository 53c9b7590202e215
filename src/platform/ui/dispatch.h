#pragma once

#include <functional>
#include <memory>

namespace platform::detail {

// Runs a handler for an event that comes from outside the system's code (input, a timer, a
// menu command, the application's Open). Refused while a modal box is open; an exception
// that leaves the handler is reported to the backend and the loop goes on.
bool Deliver(const std::function<void()>& handler);

// Deliver for the user's input (a click, a key, a slider moved, a menu command): the backend
// sees it first (Backend::DeliverInput), so it can take back timer firings the user has not
// heard yet and let the input act on them.
bool DeliverInput(const std::function<void()>& handler);

// The event being delivered, told apart from every other by a number; 0 between events.
long long CurrentEvent();

// Keeps an object alive until the event being delivered has been handled (at once when no
// event is): a window closed by a handler of its own control must outlive that handler.
void ReleaseAfterEvent(std::shared_ptr<void> object);

}  // namespace platform::detail
