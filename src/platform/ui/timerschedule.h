#pragma once

namespace platform {

// Due times of one running timer, shared by the backends: a countdown started at s with
// period p has firing n due at s + n*p. A firing that comes late (a modal box, a busy loop)
// happens once; the next one is the first grid point after it, so missed firings are not
// replayed in a burst. Times in microseconds.
class TimerSchedule {
public:
    void Restart(double nowUs, double periodUs);
    double NextDue() const;
    // The firing happened (or was dropped) at nowUs: move to the first grid point after it.
    void AfterFiring(double nowUs);

private:
    double m_startUs = 0;
    double m_periodUs = 0;
    long long m_n = 1;
};

}  // namespace platform
