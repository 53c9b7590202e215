#pragma once

#include <functional>

#include "control.h"
#include "firingjournal.h"

namespace platform {

// Mode 0 off, 1 fires once (then Mode turns 0), 2 repeating. The timer runs while its Mode is
// not 0 and it is Enabled, and, when it belongs to a window, only once that window finished
// opening and until it closes. The backend keeps the countdown (TimerChanged) and calls
// Fire() when it is due.
class Timer : public Control {
public:
    // The values of Mode.
    static constexpr int kOff = 0;
    static constexpr int kOnce = 1;
    static constexpr int kRepeating = 2;

    Timer();
    ~Timer() override;

    int Mode() const { return m_mode; }
    void SetMode(int mode);
    // Milliseconds. Changing it restarts the countdown of a running timer.
    int Period() const { return m_period; }
    void SetPeriod(int period);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    // Restarts the countdown of the current period; a timer off stays off. One event restarts a
    // countdown once: a handler that sets a new period and then resets starts one countdown.
    void Reset();

    // Whether the backend should be counting down for it.
    bool Running() const { return m_running; }

    // Backend entry point, when the timer is due. Returns false when a modal box holds it
    // back: the backend fires it again once the box has closed. A timer that is no longer
    // running ignores the call. With a journal, what the firing changes is kept there, so the
    // backend can take the firing back (FiringJournal).
    bool Fire(FiringJournal* journal = nullptr);

    std::function<void()> Action;
    // The system's own state that Action changes, for a firing taken back: called before a
    // journalled firing, it returns what puts that state back.
    std::function<std::function<void()>()> SaveState;

protected:
    void WindowStateChanged() override;

private:
    bool ShouldRun() const;
    void Update(bool restart);

    int m_mode = kRepeating;
    int m_period = 1000;
    bool m_enabled = true;
    bool m_running = false;
    long long m_restartedIn = 0;  // the event that last restarted the countdown
    int m_restartedPeriod = 0;
};

}  // namespace platform
