/*
 * Turns SIGTERM, SIGHUP and SIGINT into the application's quit command through a pipe. The handler
 * restores default handling and writes the signal as one byte; Dispatch, on the event loop, drains
 * the pipe and asks the application to quit. Install sets up the pipe and handlers and saves the
 * old ones, which Uninstall puts back.
 */
#include "quitsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "application.h"

namespace platform::QuitSignals {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCount = sizeof kSignals / sizeof kSignals[0];

// Read by the handler: set before any handler is installed, and not changed while one is.
int g_pipe[2] = {-1, -1};
// Only signals not ignored at Install are caught, and only those are reset by the handler and
// Uninstall.
bool g_caught[kCount] = {};
struct sigaction g_before[kCount];
// A signal came and its quit command has not yet been given.
bool g_waiting = false;

void DefaultHandling()
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int i = 0; i < kCount; ++i)
        if (g_caught[i]) ::sigaction(kSignals[i], &fallback, nullptr);
}

// Async-signal-safe: sigaction and write only.
void OnSignal(int signal)
{
    // write can change errno; saving it keeps the interrupted code's errno intact.
    const int saved = errno;
    DefaultHandling();
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

void Install()
{
    if (g_pipe[0] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // All three signals are blocked while the handler runs, so a second one arrives only after it
    // returns, by then to the default handling.
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        ::sigaction(kSignals[i], nullptr, &g_before[i]);
        g_caught[i] = g_before[i].sa_handler != SIG_IGN;
    }
    for (int i = 0; i < kCount; ++i)
        if (g_caught[i]) ::sigaction(kSignals[i], &action, nullptr);
}

int NotifyFd() { return g_pipe[0]; }

bool Dispatch()
{
    if (g_pipe[0] < 0) return false;
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) g_waiting = true;
    if (!g_waiting) return false;
    const auto app = Application::Current();
    if (!app) {
        Application::Quit(0);
        g_waiting = false;
    } else if (app->UserQuit()) {
        g_waiting = false;
    }
    return g_waiting;
}

void Uninstall()
{
    if (g_pipe[0] < 0) return;
    for (int i = 0; i < kCount; ++i)
        if (g_caught[i]) ::sigaction(kSignals[i], &g_before[i], nullptr);
    for (bool& caught : g_caught) caught = false;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_waiting = false;
}

}  // namespace platform::QuitSignals
