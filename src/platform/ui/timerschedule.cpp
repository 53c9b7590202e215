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
    m_n = 1;
    m_lateUs.reset();
}

double TimerSchedule::NextDue() const
{
    return m_lateUs ? *m_lateUs : GridPoint(m_n);
}

void TimerSchedule::AfterFiring(double firedAtUs, double nowUs)
{
    m_lateUs.reset();
    m_n = std::max<long long>(1, static_cast<long long>(std::floor((firedAtUs - m_startUs) / m_periodUs)) + 1);
    while (GridPoint(m_n) <= firedAtUs) ++m_n;
    if (GridPoint(m_n) > nowUs) return;
    // Fell due while the handler ran: once now, then back on the grid.
    m_lateUs = nowUs;
    while (GridPoint(m_n) <= nowUs) ++m_n;
}

}  // namespace platform
