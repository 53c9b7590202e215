#include "streamschedule.h"

#include <algorithm>

#include "platform/audio/engine.h"

namespace platform {

double StreamSchedule::FrameOfWake(const audio::Engine& engine, double steadyUs)
{
    return static_cast<double>(engine.Clock().FrameAt(steadyUs + audio::Engine::kWakeLeadUs));
}

bool StreamSchedule::Restart(const audio::Engine& engine, int periodMs)
{
    if (!engine.Clock().Settled()) return false;
    m_frames.RestartOnFrames(FrameOfWake(engine, engine.SteadyMicroseconds()),
                             static_cast<long long>(periodMs) * engine.SampleRate(), 1000);
    return true;
}

double StreamSchedule::NextWakeUs(const audio::Engine& engine) const
{
    const auto frame = static_cast<std::int64_t>(m_frames.NextDue());
    return engine.Clock().TimeOfFrame(frame) - audio::Engine::kWakeLeadUs;
}

std::int64_t StreamSchedule::DueFrame() const
{
    return m_frames.OnGrid() ? static_cast<std::int64_t>(m_frames.NextDue()) : audio::Engine::kNow;
}

void StreamSchedule::AfterFiring(const audio::Engine& engine, double wokeUs, double nowUs)
{
    // The firing stood for its own frame at least, however the mapping rounds its wake-up.
    const double firedFrame = std::max(m_frames.NextDue(), FrameOfWake(engine, wokeUs));
    m_frames.AfterFiring(firedFrame, std::max(firedFrame, FrameOfWake(engine, nowUs)));
}

}  // namespace platform
