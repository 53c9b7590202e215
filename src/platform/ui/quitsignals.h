#pragma once

// SIGTERM, SIGHUP and SIGINT (a logout that ends programs by signal, a closed terminal, Ctrl+C)
// end the program as its quit command does, so the main window closes and saves. The handler
// only notes the signal for the event loop and puts the default handling back: a second signal
// ends the process at once. A signal that was ignored when the program started (nohup) stays
// ignored.
namespace platform::QuitSignals {

// Call once, on the event loop's thread, before the loop runs.
void Install();
// Becomes readable when a signal has come; -1 before Install.
int NotifyFd();
// On the event loop, when NotifyFd is readable or a command waits: the quit command, as the
// quit menu item gives it. A modal box holds it back; true while it waits to be given again.
bool Dispatch();
// The signals' handling as it was before Install (for tests).
void Uninstall();

}  // namespace platform::QuitSignals
