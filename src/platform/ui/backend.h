#pragma once

#include <functional>
#include <string>

#include "property.h"

namespace platform {

class Control;
class MenuItem;
class Timer;
class Window;

// What the model needs of a display: it tells the backend what changed and asks it for the
// clock, message boxes, URLs and the event loop. Two implementations: headless (tests) and
// Qt. Threading: every call, both ways, happens on the event loop thread.
class Backend {
public:
    virtual ~Backend() = default;

    // Model -> backend: notifications. The model reports an object only after announcing it
    // (WindowCreated / ControlCreated); changes made before that are read at the announcement.

    // A window was constructed with its initial properties, before its Layout runs.
    virtual void WindowCreated(Window& window) = 0;
    // The window finished opening (its Event_Open returned); a visible window may appear now.
    virtual void WindowOpened(Window& window) = 0;
    // Show() was called: make the window visible and bring it to the front.
    virtual void WindowShown(Window& window) = 0;
    // The window closed (Event_Close ran, it left the registry); drop its widgets.
    virtual void WindowClosed(Window& window) = 0;
    virtual void WindowChanged(Window& window, Property property) = 0;

    // A control was added to its owner (window or container); its name and Index are set.
    virtual void ControlCreated(Control& control) = 0;
    virtual void ControlChanged(Control& control, Property property) = 0;
    // Called from the control's destructor: use the address as a key only.
    virtual void ControlDestroyed(Control& control) = 0;

    // The timer's running state or period changed. restartCountdown: the countdown starts now
    // (first firing one period from now). Fire the timer with Timer::Fire() when due.
    virtual void TimerChanged(Timer& timer, bool restartCountdown) = 0;

    // A menu item's caption, check mark, shortcut or children changed.
    virtual void MenuChanged(MenuItem& item) = 0;

    // The user's input is to reach the system's code: `deliver` hands it over and says whether
    // it did. A backend that fires timers ahead of the moment they stand for takes back, first,
    // the firings that have not been heard yet, so the input acts on them, and fires them again
    // after it.
    virtual bool DeliverInput(const std::function<bool()>& deliver) { return deliver(); }

    // Backend -> model services.
    virtual double Microseconds() = 0;
    // Shows a modal message box and returns when the user closed it. The model has already
    // closed the gate (ModalScope) so no handler runs meanwhile.
    virtual void MsgBox(const std::string& text) = 0;
    virtual void ShowURL(const std::string& url) = 0;
    // An exception left a handler; the loop goes on.
    virtual void ReportException(const std::string& what) = 0;
    // Runs the event loop: calls start once on the loop, returns the exit code given to Quit.
    virtual int Run(const std::function<void()>& start) = 0;
    // Ends the event loop with this exit code.
    virtual void Quit(int code) = 0;
};

// The process's backend, installed by main() or a test fixture; nullptr means none (the
// model then works alone: nothing is shown, the clock is the steady clock).
Backend* CurrentBackend();
void SetBackend(Backend* backend);

}  // namespace platform
