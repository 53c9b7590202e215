#pragma once

#include <optional>

namespace platform {

// Due times of one running timer, shared by the backends: a countdown started at s with
// period p has firing n due at s + n*p. A firing that comes late (a modal box, a busy loop)
// happens once; the next one is the first grid point after it, so missed firings are not
// replayed in a burst. One schedule counts in one unit: microseconds of a clock, or frames
// of the audio stream.
class TimerSchedule {
public:
    // On a clock in microseconds.
    void Restart(double nowUs, double periodUs);
    // A grid in whole frames whose period is periodNum / periodDen frames: every point is
    // rounded from the start, so fractions of a frame are carried, never accumulated.
    void RestartOnFrames(double startFrame, long long periodNum, long long periodDen);
    double NextDue() const;
    // Whether the next firing is a point of the grid (not a late one made up after a modal box).
    bool OnGrid() const { return !m_late.has_value(); }
    // A firing began at firedAt and its handler returned at now. When a grid point fell
    // due while the handler ran (it showed a modal box), the next firing is due at once;
    // otherwise at the first grid point after now. Grid points passed before firedAt were
    // made up for by this one late firing.
    void AfterFiring(double firedAt, double now);
    void AfterFiring(double now) { AfterFiring(now, now); }

private:
    void RestartGrid(double start, long long periodNum, long long periodDen);
    double GridPoint(long long n) const;

    double m_start = 0;
    long long m_periodNum = 1;
    long long m_periodDen = 1;
    double m_period = 1;  // periodNum / periodDen, for estimates
    long long m_n = 1;
    std::optional<double> m_late;
};

}  // namespace platform
