/*
 * Folds the beat's timing samples into running figures and prints them, with the engine's counts,
 * as fixed report lines. AddWakeUp and AddShown each add one microsecond sample to a Figures
 * record that keeps count, sum, min and max. AddShown also counts samples that fall outside the
 * in-step bound. Print reads these records together with the EngineFigures the caller passes, and
 * gives every time in milliseconds to one decimal place.
 */
#include "platform/audio/timingreport.h"

#include <algorithm>
#include <iomanip>

namespace platform::audio {

namespace {
// What counts as the display being in step with its click.
constexpr double kInStepUs = 30'000;
}  // namespace

// Min starts at plus infinity and max at minus infinity, so the first sample sets both: a first
// 12000 gives min = max = 12000.
void TimingReport::Figures::Add(double us)
{
    ++count;
    sum += us;
    min = std::min(min, us);
    max = std::max(max, us);
}

void TimingReport::AddShown(double afterClickUs)
{
    m_shown.Add(afterClickUs);
    // Both bounds are exclusive. A sample of exactly 30000 or -30000 µs counts as in step, while
    // 30001 does not.
    if (afterClickUs > kInStepUs || afterClickUs < -kInStepUs) ++m_outOfStep;
}

void TimingReport::Print(std::ostream& out, const EngineFigures& engine) const
{
    const char* key = "brevola timing: ";
    // The fixed format and the precision of 1 stay set on the stream after Print returns.
    out << std::fixed << std::setprecision(1);
    out << key << "wake-up lead: " << engine.wakeLeadUs / 1000 << " ms before the click is heard";
    // The range is printed only after a wake-up has come in. With none, min and max would still be
    // infinities.
    if (m_lead.count > 0)
        out << "; measured " << m_lead.min / 1000 << " to " << m_lead.max / 1000 << " ms over "
            << m_lead.count << " wake-ups";
    out << "\n";
    out << key << "late plays: " << engine.latePlays << "\n";
    out << key << "plays dropped, no stream to take them in time: " << engine.droppedPlays << "\n";
    out << key << "underruns: " << engine.underruns << "\n";
    out << key << "streams opened: " << engine.streamsOpened << ", services: " << engine.services
        << ", writes: " << engine.writes << "\n";
    out << key << "stops: " << engine.stops
        << ", latest click start after a stop: " << engine.latestAfterStopUs / 1000 << " ms\n";
    out << key << "tempo changes: " << engine.restarts
        << ", old-grid clicks heard after one: " << engine.oldGridHeard << ", the latest "
        << engine.latestOldGridUs / 1000 << " ms after it\n";
    out << key << "note starts: " << engine.noteStarts
        << ", latest note heard after its request: " << engine.latestNoteUs / 1000 << " ms\n";
    // The average is sum / count / 1000; the guard keeps count from being zero there. For example,
    // samples of 10000 and 20000 µs print as 15.0 ms on average.
    if (m_shown.count > 0)
        out << key << "display after its click " << m_shown.sum / m_shown.count / 1000
            << " ms on average, " << m_shown.min / 1000 << " to " << m_shown.max / 1000
            << " ms over " << m_shown.count << " beats, " << m_outOfStep
            << " later or earlier than " << kInStepUs / 1000 << " ms\n";
}

}  // namespace platform::audio
