#include "streamschedule.h"

#include <algorithm>

#include "platform/audio/engine.h"

namespace platform {

namespace {
// While the stream is starting, the loop looks for its clock this often.
constexpr double kLookAgainUs = 5'000;
}  // namespace

double StreamSchedule::FrameOfWake(const audio::Engine& engine, double steadyUs)
{
    // The first frame a play could still go to then: grid points before it are missed.
    return static_cast<double>(engine.Clock().FrameAt(steadyUs) + engine.CommittedFrame() -
                               engine.HeardFrame());
}

void StreamSchedule::Restart(const audio::Engine& engine, int periodMs, double clockUs,
                             double sinceUs)
{
    m_startUs = engine.SteadyMicroseconds() - sinceUs;
    m_periodMs = periodMs;
    m_onFrames = false;
    m_firm = false;
    m_firedOff = false;
    m_steady.Restart(clockUs - sinceUs, periodMs * 1000.0);
    Anchor(engine);
}

bool StreamSchedule::OnFrames(const audio::Engine& engine) { return Anchor(engine); }

bool StreamSchedule::Anchor(const audio::Engine& engine)
{
    if (m_onFrames && m_firm) return true;
    if (!engine.Clock().Settled()) return m_onFrames;
    // Until its first firing the grid is taken from the start time anew: a stream's first
    // reports may be off (a sink still resuming), and the clock corrects them as it settles.
    m_firm = m_firedOff;
    m_frames.RestartOnFrames(static_cast<double>(engine.Clock().FrameAt(m_startUs)),
                             static_cast<long long>(m_periodMs) * engine.SampleRate(), 1000);
    // After firings on the loop's clock, the grid goes on from the first point still ahead.
    if (m_firedOff) {
        const double now = FrameOfWake(engine, engine.SteadyMicroseconds());
        m_frames.AfterFiring(now, now);
    }
    m_onFrames = true;
    return true;
}

double StreamSchedule::NextWakeUs(const audio::Engine& engine) const
{
    const auto frame = static_cast<std::int64_t>(m_frames.NextDue());
    return engine.Clock().TimeOfFrame(frame) - audio::Engine::kWakeLeadUs;
}

double StreamSchedule::NextFiringUs(const audio::Engine& engine, double clockUs) const
{
    if (!m_onFrames) return m_steady.NextDue();
    return NextWakeUs(engine) - engine.SteadyMicroseconds() + clockUs;
}

double StreamSchedule::WaitUs(const audio::Engine& engine, double clockUs)
{
    if (Anchor(engine)) return NextWakeUs(engine) - engine.SteadyMicroseconds();
    return std::min(m_steady.NextDue() - clockUs, kLookAgainUs);
}

std::int64_t StreamSchedule::DueFrame() const
{
    return m_onFrames && m_frames.OnGrid() ? static_cast<std::int64_t>(m_frames.NextDue())
                                           : audio::Engine::kNow;
}

double StreamSchedule::HeardAtUs(const audio::Engine& engine, double wokeUs) const
{
    const std::int64_t frame = DueFrame();
    if (frame != audio::Engine::kNow) return engine.Clock().TimeOfFrame(frame);
    if (engine.Clock().Settled()) return engine.Clock().TimeOfFrame(engine.CommittedFrame());
    return wokeUs;
}

bool StreamSchedule::Untaken(const audio::Engine& engine, std::int64_t frame, double marginUs)
{
    return static_cast<double>(frame) >=
           FrameOfWake(engine, engine.SteadyMicroseconds() + marginUs);
}

std::int64_t StreamSchedule::SkipFirst(const audio::Engine& engine)
{
    if (!Anchor(engine)) return audio::Engine::kNow;
    const std::int64_t first = DueFrame();
    if (first != audio::Engine::kNow) m_frames.AfterFiring(m_frames.NextDue());
    m_firm = true;
    return first;
}

void StreamSchedule::AfterFiring(const audio::Engine& engine, double wokeUs, double nowUs,
                                 double wokeClockUs, double nowClockUs)
{
    if (!m_onFrames) {
        m_steady.AfterFiring(wokeClockUs, nowClockUs);
        m_firedOff = true;
        return;
    }
    m_firm = true;
    // The firing stood for its own frame at least, however the mapping rounds its wake-up.
    const double firedFrame = std::max(m_frames.NextDue(), FrameOfWake(engine, wokeUs));
    m_frames.AfterFiring(firedFrame, std::max(firedFrame, FrameOfWake(engine, nowUs)));
}

}  // namespace platform
