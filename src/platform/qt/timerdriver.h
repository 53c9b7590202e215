#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "platform/ui/timerschedule.h"

namespace platform {
class Timer;
}

namespace platform::qt {

// Runs the model's timers on the Qt loop: one precise single-shot QTimer per running Timer,
// armed for the next point of its grid (start + n x period on the monotonic clock), so
// firings never drift. A firing that a modal box holds back waits; once the box has closed
// it fires once and the timer keeps to its grid. Event loop thread only.
class TimerDriver {
public:
    // clockUs: the backend's microsecond clock.
    explicit TimerDriver(std::function<double()> clockUs);
    ~TimerDriver();

    // The timer's running state or period changed (Backend::TimerChanged).
    void Changed(Timer& timer, bool restartCountdown);
    // A modal box has closed: the timers it held back fire now.
    void ReleaseHeld();
    // Running timers, for tests.
    std::size_t Count() const { return m_entries.size(); }

private:
    // A QTimer may go inside its own timeout (the handler stopped the timer): delete later.
    struct LaterDeleter {
        void operator()(QTimer* timer) const
        {
            timer->stop();
            timer->deleteLater();
        }
    };
    struct Entry {
        TimerSchedule schedule;
        std::unique_ptr<QTimer, LaterDeleter> qtimer;
        // Changes when the countdown restarts, so a firing knows it is out of date.
        long long generation = 0;
        bool held = false;
    };
    void Arm(Entry& entry);
    void Due(Timer* timer);

    std::function<double()> m_clockUs;
    std::map<Timer*, Entry> m_entries;
    long long m_nextGeneration = 0;
};

}  // namespace platform::qt
