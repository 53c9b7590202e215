#pragma once

#include <string>

namespace platform {

// While a modal message box is open, no timer handler and no user event reaches the system's
// code: every input entry point and Timer::Fire checks ModalScope::Active(). Backends wrap
// their box in a ModalScope. Event loop thread only.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    static bool Active();
};

// Shows a modal message box through the backend (stderr without one), gate closed meanwhile.
void ShowModalMessage(const std::string& text);

}  // namespace platform
