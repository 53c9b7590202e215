#include "timerdriver.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/engine.h"
#include "platform/ui/modalscope.h"
#include "platform/ui/timer.h"

namespace platform::qt {

TimerDriver::TimerDriver(std::function<double()> clockUs, StreamFiring streamFiring,
                         ClickMoved clickMoved, TakenBack takenBack)
    : m_clockUs(std::move(clockUs)), m_streamFiring(std::move(streamFiring)),
      m_clickMoved(std::move(clickMoved)), m_takenBack(std::move(takenBack))
{}

namespace {
// A repeating timer whose firings play nothing this many times in a row needs no stream.
constexpr int kSilentFiringsBeforeLeaving = 2;

std::uintptr_t TagOf(const Timer& timer) { return reinterpret_cast<std::uintptr_t>(&timer); }
}  // namespace

TimerDriver::~TimerDriver()
{
    for (auto& [timer, entry] : m_entries) LeaveStream(entry);
}

void TimerDriver::LeaveStream(Entry& entry)
{
    if (!entry.onStream) return;
    entry.onStream = false;
    if (audio::Engine* engine = audio::Engine::Current()) engine->ReleaseStream();
}

void TimerDriver::Cancel(Entry& entry, const Timer& timer, bool stopping)
{
    audio::Engine* engine = audio::Engine::Current();
    if (!entry.played || !engine) return;
    entry.played = false;
    engine->CancelPlays(TagOf(timer),
                        stopping ? audio::Command::Reason::Stop : audio::Command::Reason::Restart);
}

std::int64_t TimerDriver::RanAhead(const Entry& entry) const
{
    const audio::Engine* engine = audio::Engine::Current();
    // A firing taken back has no click to keep or take out.
    if (!entry.onStream || !engine || entry.takenBack || entry.firedFrame == audio::Engine::kNow ||
        !StreamSchedule::Untaken(*engine, entry.firedFrame, kTakeBackMarginUs))
        return audio::Engine::kNow;
    return entry.firedFrame;
}

void TimerDriver::KeepForNewGrid(Entry& entry, const Timer& timer, std::int64_t frame)
{
    audio::Engine* engine = audio::Engine::Current();
    const std::int64_t first =
        entry.onStream ? entry.stream.SkipFirst(*engine) : audio::Engine::kNow;
    const double heardAtUs = entry.firedHeardUs;
    if (first == audio::Engine::kNow) {
        Cancel(entry, timer, false);
        if (m_clickMoved) m_clickMoved(timer, heardAtUs, std::nullopt);
        return;
    }
    // Its click stays to be taken out later, should the timer stop before it is heard.
    if (entry.played)
        engine->CancelPlays(TagOf(timer), audio::Command::Reason::Restart, frame, first);
    entry.firedFrame = first;
    entry.firedHeardUs = engine->Clock().TimeOfFrame(first);
    if (m_clickMoved) m_clickMoved(timer, heardAtUs, entry.firedHeardUs);
}

void TimerDriver::Changed(Timer& timer, bool restartCountdown)
{
    if (!timer.Running()) {
        if (auto it = m_entries.find(&timer); it != m_entries.end()) {
            const bool ranAhead = RanAhead(it->second) != audio::Engine::kNow;
            Cancel(it->second, timer, true);
            // Its click is gone: the view shows what the model holds.
            if (ranAhead && m_clickMoved)
                m_clickMoved(timer, it->second.firedHeardUs, std::nullopt);
            LeaveStream(it->second);
            m_entries.erase(it);
        }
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
        const std::int64_t ranAhead = added ? audio::Engine::kNow : RanAhead(entry);
        if (!added && ranAhead == audio::Engine::kNow) Cancel(entry, timer, false);
        Restart(entry, timer);
        entry.firedFrame = audio::Engine::kNow;
        entry.journal.reset();
        entry.takenBack = false;
        if (ranAhead != audio::Engine::kNow) KeepForNewGrid(entry, timer, ranAhead);
        entry.generation = ++m_nextGeneration;
        entry.held = false;
        Arm(entry);
    }
}

void TimerDriver::Restart(Entry& entry, const Timer& timer)
{
    audio::Engine* engine = audio::Engine::Current();
    entry.periodMs = timer.Period();
    entry.silentFirings = 0;
    // A one-shot timer opens no stream for itself: a play in it goes to the first free frame.
    const bool wantsStream = engine && engine->Plays() && timer.Mode() == 2;
    if (wantsStream && !entry.onStream) engine->HoldStream();
    if (!wantsStream) LeaveStream(entry);
    entry.onStream = wantsStream;
    const double sinceUs = SinceInputUs();
    if (entry.onStream)
        entry.stream.Restart(*engine, entry.periodMs, m_clockUs(), sinceUs);
    else
        entry.schedule.Restart(m_clockUs() - sinceUs, entry.periodMs * 1000.0);
}

double TimerDriver::SinceInputUs() const
{
    if (!m_inputUs) return 0;
    const double sinceUs = m_clockUs() - *m_inputUs;
    return sinceUs >= 0 && sinceUs <= kLatestInputUs ? sinceUs : 0;
}

void TimerDriver::Arm(Entry& entry)
{
    const audio::Engine* engine = audio::Engine::Current();
    if (entry.onStream && !engine) {
        // The engine went away (the program is ending): the steady clock takes over.
        entry.onStream = false;
        entry.schedule.Restart(m_clockUs(), entry.periodMs * 1000.0);
    }
    const double waitUs = entry.onStream ? entry.stream.WaitUs(*engine, m_clockUs())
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
    const double clockNow = m_clockUs();
    const double now = onStream ? engine->SteadyMicroseconds() : clockNow;
    if (onStream ? it->second.stream.WaitUs(*engine, clockNow) > 0
                 : now < it->second.schedule.NextDue()) {
        Arm(it->second);
        return;
    }
    if (ModalScope::Active()) {
        it->second.held = true;
        return;
    }
    const long long generation = it->second.generation;
    // The handler may stop, restart or destroy the timer; the entry is looked up afresh.
    bool delivered = true;
    if (onStream) {
        // A firing off the grid (made up after a modal box, or before the stream ran) plays at
        // the first free frame.
        const std::int64_t frame = it->second.stream.DueFrame();
        const double heardAtUs = it->second.stream.HeardAtUs(*engine, now);
        if (frame != audio::Engine::kNow) engine->Report().AddWakeUp(heardAtUs - now);
        delivered = FireOnStream(it->second, *timer, *engine, frame, heardAtUs);
    } else {
        delivered = timer->Fire();
    }
    it = m_entries.find(timer);
    if (it == m_entries.end() || it->second.generation != generation) return;
    if (!delivered) {
        it->second.held = true;
        return;
    }
    // An engine gone meanwhile: Arm puts the timer on the steady clock.
    Entry& entry = it->second;
    if (!onStream) {
        entry.schedule.AfterFiring(now);
    } else if ((engine = audio::Engine::Current())) {
        const double clockAfter = m_clockUs();
        entry.stream.AfterFiring(*engine, now, engine->SteadyMicroseconds(), clockNow, clockAfter);
        if (entry.silentFirings >= kSilentFiringsBeforeLeaving) {
            // The same grid goes on, on the loop's clock.
            const double periodUs = entry.periodMs * 1000.0;
            entry.schedule.Restart(entry.stream.NextFiringUs(*engine, clockAfter) - periodUs,
                                   periodUs);
            LeaveStream(entry);
        }
    }
    Arm(entry);
}

bool TimerDriver::FireOnStream(Entry& entry, Timer& timer, audio::Engine& engine,
                               std::int64_t frame, double heardAtUs)
{
    const long long generation = entry.generation;
    const audio::Engine::FiringScope scope(engine, frame, TagOf(timer));
    // Only a firing on the grid can be taken back and played again on the same frame.
    auto journal = frame != audio::Engine::kNow ? std::make_unique<FiringJournal>() : nullptr;
    entry.journal.reset();
    entry.takenBack = false;
    const auto fire = [&timer, &journal] { return timer.Fire(journal.get()); };
    const bool delivered = m_streamFiring ? m_streamFiring(timer, heardAtUs, fire) : fire();
    // The entry may be gone: the handler may have stopped or destroyed the timer.
    if (delivered && m_entries.count(&timer)) {
        Entry& after = m_entries.at(&timer);
        if (scope.Plays() > 0) {
            after.played = true;
            after.silentFirings = 0;
        } else {
            ++after.silentFirings;
        }
        // A handler that restarted the countdown has had its firing's clicks taken out.
        if (after.generation == generation) {
            after.firedFrame = frame;
            after.firedHeardUs = heardAtUs;
            after.journal = std::move(journal);
        }
    }
    return delivered;
}

int TimerDriver::TakeBack()
{
    audio::Engine* engine = audio::Engine::Current();
    if (!engine) return 0;
    int takenBack = 0;
    for (auto& [timer, entry] : m_entries) {
        if (!entry.journal || RanAhead(entry) == audio::Engine::kNow) continue;
        engine->CancelFiring(TagOf(*timer), entry.firedFrame);
        if (m_takenBack) m_takenBack(*timer, entry.firedHeardUs);
        const auto journal = std::move(entry.journal);
        journal->Undo();
        entry.takenBack = true;
        ++takenBack;
    }
    return takenBack;
}

void TimerDriver::FireTakenBack()
{
    audio::Engine* engine = audio::Engine::Current();
    std::vector<Timer*> again;
    for (auto& [timer, entry] : m_entries)
        if (entry.takenBack) again.push_back(timer);
    for (Timer* timer : again) {
        // An earlier one's handler may have stopped or restarted this timer.
        const auto it = m_entries.find(timer);
        if (it == m_entries.end() || !it->second.takenBack) continue;
        Entry& entry = it->second;
        entry.takenBack = false;
        if (engine && entry.onStream)
            FireOnStream(entry, *timer, *engine, entry.firedFrame, entry.firedHeardUs);
    }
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
