#pragma once

#include <optional>

namespace platform {

// Due times of one running timer, shared by the backends: a countdown started at s with
// period p has firing n due at s + n*p. A firing that comes late (a modal box, a busy loop)
// happens once; the next one is the first grid point after it, so missed firings are not
// replayed in a burst. Times in microseconds.
class TimerSchedule {
public:
    void Restart(double nowUs, double periodUs);
    double NextDue() const;
    // A firing began at firedAtUs and its handler returned at nowUs. When a grid point fell
    // due while the handler ran (it showed a modal box), the next firing is due at once;
    // otherwise at the first grid point after nowUs. Grid points passed before firedAtUs were
    // made up for by this one late firing.
    void AfterFiring(double firedAtUs, double nowUs);
    void AfterFiring(double nowUs) { AfterFiring(nowUs, nowUs); }

private:
    double GridPoint(long long n) const { return m_startUs + static_cast<double>(n) * m_periodUs; }

    double m_startUs = 0;
    double m_periodUs = 0;
    long long m_n = 1;
    std::optional<double> m_lateUs;
};

}  // namespace platform
