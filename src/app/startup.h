#pragma once

#include <exception>

namespace brevola {

// The start-up routines, run once each, in this order, before the event loop. The backend
// and the audio engine are installed before _Main is called.

// Runs _Startup, then the event loop; an exception that leaves either is reported and ends
// the run. Returns the exit code given to Quit (1 after an unhandled exception).
int _Main();
// Ends the event loop with a failure code; _Main then reports the exception as one that
// left the loop. For handlers whose exception must not leave the program running on.
void EndRunWith(std::exception_ptr failure);
// Calls _InitFileTypes, _NewAppInstance and _ApplicationAddMenuHandlers.
void _Startup();
// The program opens no documents, so there are no file types to register.
void _InitFileTypes();
// Creates App, gives it the menu bar (built here, on its first use) and registers it.
void _NewAppInstance();
// Binds the program's five menu commands to App.
void _ApplicationAddMenuHandlers();

}  // namespace brevola
