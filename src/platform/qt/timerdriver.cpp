#include "timerdriver.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/modalscope.h"
#include "platform/ui/timer.h"

namespace platform::qt {

TimerDriver::TimerDriver(std::function<double()> clockUs) : m_clockUs(std::move(clockUs)) {}

TimerDriver::~TimerDriver() = default;

void TimerDriver::Changed(Timer& timer, bool restartCountdown)
{
    if (!timer.Running()) {
        m_entries.erase(&timer);
        return;
    }
    auto [it, added] = m_entries.try_emplace(&timer);
    Entry& entry = it->second;
    if (added) {
        entry.qtimer.reset(new QTimer);
        entry.qtimer->setSingleShot(true);
        entry.qtimer->setTimerType(Qt::PreciseTimer);
        Timer* key = &timer;
        QObject::connect(entry.qtimer.get(), &QTimer::timeout, entry.qtimer.get(),
                         [this, key] { Due(key); });
    }
    if (added || restartCountdown) {
        entry.schedule.Restart(m_clockUs(), timer.Period() * 1000.0);
        entry.generation = ++m_nextGeneration;
        entry.held = false;
        Arm(entry);
    }
}

void TimerDriver::Arm(Entry& entry)
{
    const double waitUs = entry.schedule.NextDue() - m_clockUs();
    // Whole milliseconds, rounded up: a firing may come late by less than one, never early.
    entry.qtimer->start(std::max(0, static_cast<int>(std::ceil(waitUs / 1000.0))));
}

void TimerDriver::Due(Timer* timer)
{
    auto it = m_entries.find(timer);
    if (it == m_entries.end()) return;
    const double now = m_clockUs();
    if (now < it->second.schedule.NextDue()) {
        Arm(it->second);
        return;
    }
    if (ModalScope::Active()) {
        it->second.held = true;
        return;
    }
    const long long generation = it->second.generation;
    // The handler may stop, restart or destroy the timer; the entry is looked up afresh.
    const bool delivered = timer->Fire();
    it = m_entries.find(timer);
    if (it == m_entries.end() || it->second.generation != generation) return;
    if (!delivered) {
        it->second.held = true;
        return;
    }
    it->second.schedule.AfterFiring(now);
    Arm(it->second);
}

void TimerDriver::ReleaseHeld()
{
    if (ModalScope::Active()) return;
    for (auto& [timer, entry] : m_entries)
        if (entry.held) {
            entry.held = false;
            entry.qtimer->start(0);
        }
}

}  // namespace platform::qt
