#include "timerschedule.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// A period below a millisecond would let one timer starve the loop.
constexpr double kShortestPeriodUs = 1000.0;
}  // namespace

void TimerSchedule::Restart(double nowUs, double periodUs)
{
    RestartGrid(nowUs, std::llround(std::max(periodUs, kShortestPeriodUs)), 1);
}

void TimerSchedule::RestartOnFrames(double startFrame, long long periodNum, long long periodDen)
{
    RestartGrid(startFrame, periodNum, periodDen);
}

void TimerSchedule::RestartGrid(double start, long long periodNum, long long periodDen)
{
    m_start = start;
    m_periodDen = std::max(periodDen, 1LL);
    m_periodNum = std::max(periodNum, m_periodDen);
    m_period = static_cast<double>(m_periodNum) / static_cast<double>(m_periodDen);
    m_n = 1;
    m_late.reset();
}

double TimerSchedule::GridPoint(long long n) const
{
    const __int128 scaled = static_cast<__int128>(n) * m_periodNum;
    return m_start + static_cast<double>((scaled + m_periodDen / 2) / m_periodDen);
}

double TimerSchedule::NextDue() const { return m_late ? *m_late : GridPoint(m_n); }

void TimerSchedule::AfterFiring(double firedAt, double now)
{
    m_late.reset();
    // An estimate from below: rounded grid points may lie either side of the exact ones.
    m_n =
        std::max<long long>(1, static_cast<long long>(std::floor((firedAt - m_start) / m_period)));
    while (GridPoint(m_n) <= firedAt) ++m_n;
    if (GridPoint(m_n) > now) return;
    // Fell due while the handler ran: once now, then back on the grid.
    m_late = now;
    while (GridPoint(m_n) <= now) ++m_n;
}

}  // namespace platform
