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
    m_startUs = nowUs;
    m_periodUs = std::max(periodUs, kShortestPeriodUs);
    m_periodDen = 0;
    m_n = 1;
    m_lateUs.reset();
}

void TimerSchedule::RestartOnFrames(double startFrame, long long periodNum, long long periodDen)
{
    m_startUs = startFrame;
    m_periodDen = std::max(periodDen, 1LL);
    m_periodNum = std::max(periodNum, m_periodDen);
    m_periodUs = static_cast<double>(m_periodNum) / static_cast<double>(m_periodDen);
    m_n = 1;
    m_lateUs.reset();
}

double TimerSchedule::GridPoint(long long n) const
{
    if (m_periodDen == 0) return m_startUs + static_cast<double>(n) * m_periodUs;
    const __int128 scaled = static_cast<__int128>(n) * m_periodNum;
    return m_startUs + static_cast<double>((scaled + m_periodDen / 2) / m_periodDen);
}

double TimerSchedule::NextDue() const
{
    return m_lateUs ? *m_lateUs : GridPoint(m_n);
}

void TimerSchedule::AfterFiring(double firedAtUs, double nowUs)
{
    m_lateUs.reset();
    // An estimate from below: rounded grid points may lie either side of the exact ones.
    m_n = std::max<long long>(1, static_cast<long long>(std::floor((firedAtUs - m_startUs) / m_periodUs)));
    while (GridPoint(m_n) <= firedAtUs) ++m_n;
    if (GridPoint(m_n) > nowUs) return;
    // Fell due while the handler ran: once now, then back on the grid.
    m_lateUs = nowUs;
    while (GridPoint(m_n) <= nowUs) ++m_n;
}

}  // namespace platform
