#include "timerdriver.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/engine.h"
#include "platform/ui/modalscope.h"
#include "platform/ui/timer.h"

namespace platform::qt {

TimerDriver::TimerDriver(std::function<double()> clockUs, StreamFiring streamFiring)
    : m_clockUs(std::move(clockUs)), m_streamFiring(std::move(streamFiring))
{
}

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
        Restart(entry, timer);
        entry.generation = ++m_nextGeneration;
        entry.held = false;
        Arm(entry);
    }
}

void TimerDriver::Restart(Entry& entry, const Timer& timer)
{
    const audio::Engine* engine = audio::Engine::Current();
    entry.periodMs = timer.Period();
    entry.onStream = engine && entry.stream.Restart(*engine, entry.periodMs);
    if (!entry.onStream) entry.schedule.Restart(m_clockUs(), entry.periodMs * 1000.0);
}

void TimerDriver::Arm(Entry& entry)
{
    const audio::Engine* engine = audio::Engine::Current();
    if (entry.onStream && !engine) {
        // The stream went away (the program is ending): the steady clock takes over.
        entry.onStream = false;
        entry.schedule.Restart(m_clockUs(), entry.periodMs * 1000.0);
    }
    const double waitUs = entry.onStream
                              ? entry.stream.NextWakeUs(*engine) - engine->SteadyMicroseconds()
                              : entry.schedule.NextDue() - m_clockUs();
    // Whole milliseconds, rounded up: a firing may come late by less than one, never early.
    entry.qtimer->start(std::max(0, static_cast<int>(std::ceil(waitUs / 1000.0))));
}

void TimerDriver::Due(Timer* timer)
{
    auto it = m_entries.find(timer);
    if (it == m_entries.end()) return;
    audio::Engine* engine = audio::Engine::Current();
    const bool onStream = it->second.onStream && engine;
    const double now = onStream ? engine->SteadyMicroseconds() : m_clockUs();
    if (now < (onStream ? it->second.stream.NextWakeUs(*engine) : it->second.schedule.NextDue())) {
        Arm(it->second);
        return;
    }
    if (ModalScope::Active()) {
        it->second.held = true;
        return;
    }
    const long long generation = it->second.generation;
    // The handler may stop, restart or destroy the timer; the entry is looked up afresh.
    const bool delivered =
        onStream ? FireOnStream(it->second, *timer, *engine, now) : timer->Fire();
    it = m_entries.find(timer);
    if (it == m_entries.end() || it->second.generation != generation) return;
    if (!delivered) {
        it->second.held = true;
        return;
    }
    // A stream gone meanwhile: Arm puts the timer on the steady clock.
    if (!onStream)
        it->second.schedule.AfterFiring(now);
    else if ((engine = audio::Engine::Current()))
        it->second.stream.AfterFiring(*engine, now, engine->SteadyMicroseconds());
    Arm(it->second);
}

bool TimerDriver::FireOnStream(Entry& entry, Timer& timer, audio::Engine& engine, double wokeUs)
{
    const std::int64_t frame = entry.stream.DueFrame();
    // A firing made up after a modal box is off the grid: its click goes to the next buffer.
    const double heardAtUs =
        (frame == audio::Engine::kNow ? wokeUs : engine.Clock().TimeOfFrame(frame)) +
        engine.HeardAfterUs();
    if (frame != audio::Engine::kNow) engine.Report().AddWakeUp(heardAtUs - wokeUs);
    const audio::Engine::FiringScope scope(engine, frame);
    const auto fire = [&timer] { return timer.Fire(); };
    return m_streamFiring ? m_streamFiring(heardAtUs, fire) : fire();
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
