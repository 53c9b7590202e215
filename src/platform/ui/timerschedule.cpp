#include "timerschedule.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// A period below a millisecond would let one timer starve the loop.
constexpr double kShortestPeriodUs = 1000.0;
}

void TimerSchedule::Restart(double nowUs, double periodUs)
{
    m_startUs = nowUs;
    m_periodUs = std::max(periodUs, kShortestPeriodUs);
    m_n = 1;
}

double TimerSchedule::NextDue() const
{
    return m_startUs + static_cast<double>(m_n) * m_periodUs;
}

void TimerSchedule::AfterFiring(double nowUs)
{
    m_n = static_cast<long long>(std::floor((nowUs - m_startUs) / m_periodUs)) + 1;
    while (NextDue() <= nowUs) ++m_n;
}

}  // namespace platform
