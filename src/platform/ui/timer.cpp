#include "timer.h"

#include "backend.h"
#include "dispatch.h"
#include "modalscope.h"
#include "window.h"

namespace platform {

// A new timer runs at once with its defaults (mode 2, 1000 ms), unless it belongs to a
// window that has not finished opening.
Timer::Timer() { Update(false); }

Timer::~Timer()
{
    if (!m_running) return;
    m_running = false;
    // Off for good: Running() must not ask an owner that may be half destroyed already.
    m_mode = 0;
    if (auto* backend = CurrentBackend()) backend->TimerChanged(*this, false);
}

void Timer::SetMode(int mode)
{
    if (mode == m_mode) return;
    m_mode = mode;
    Changed(Property::Mode);
    Update(false);
}

void Timer::SetPeriod(int period)
{
    if (period == m_period) return;
    m_period = period;
    Changed(Property::Period);
    Update(true);
}

void Timer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    Changed(Property::Enabled);
    Update(false);
}

void Timer::Reset() { Update(true); }

bool Timer::ShouldRun() const
{
    if (m_mode == 0 || !m_enabled) return false;
    // A window's timers wait for the window to finish opening.
    if (Owner() == nullptr) return true;
    const Window* window = OwnerWindow();
    return window != nullptr && window->IsOpen();
}

void Timer::WindowStateChanged() { Update(false); }

void Timer::Update(bool restart)
{
    const bool running = ShouldRun();
    if (running == m_running && !(running && restart)) return;
    const long long event = detail::CurrentEvent();
    if (running && m_running && event != 0 && event == m_restartedIn &&
        m_period == m_restartedPeriod)
        return;
    // A timer that starts always starts a fresh countdown.
    const bool restartCountdown = running;
    m_running = running;
    m_restartedIn = running ? event : 0;
    m_restartedPeriod = m_period;
    if (auto* backend = CurrentBackend()) backend->TimerChanged(*this, restartCountdown);
}

bool Timer::Fire(FiringJournal* journal)
{
    if (ModalScope::Active()) return false;
    if (!m_running) return true;
    const auto keepAlive = weak_from_this().lock();
    if (m_mode == 1) SetMode(0);
    detail::Deliver([this, journal] {
        if (!journal) {
            if (Action) Action();
            return;
        }
        const FiringJournal::Recording recording(*journal);
        if (SaveState) FiringJournal::Keep(SaveState());
        if (Action) Action();
    });
    return true;
}

}  // namespace platform
