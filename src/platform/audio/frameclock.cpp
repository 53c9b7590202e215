/*
 * Turns the server's reports of (steady time, frame heard) into a steady time for frame 0. That
 * estimate is published through an atomic, so any thread can convert frames to steady microseconds
 * and back.
 */
#include "platform/audio/frameclock.h"

#include <cmath>

namespace platform::audio {

FrameClock::FrameClock(int sampleRate) : m_usPerFrame(1e6 / sampleRate) {}

void FrameClock::Reset() { m_settled.store(false, std::memory_order_release); }

void FrameClock::Report(double steadyUs, std::int64_t heardFrame) noexcept
{
    // Example: at 48000 Hz a frame is 20.833 µs, so frame 48000 heard at 2'000'000 µs gives an
    // offset of 1'000'000.
    const double offset = steadyUs - static_cast<double>(heardFrame) * m_usPerFrame;
    if (!Settled()) m_firstReportUs = steadyUs;
    if (steadyUs - m_firstReportUs < kSettlingUs) {
        m_trackedUs = offset;
    } else if (std::abs(offset - m_trackedUs) > kJumpUs) {
        m_jumps.fetch_add(1, std::memory_order_relaxed);
        m_trackedUs = offset;
    } else {
        // Example: a gap of 1600 µs moves the estimate by 100 µs.
        m_trackedUs += (offset - m_trackedUs) * kFollow;
    }
    m_publishedUs.store(m_trackedUs, std::memory_order_release);
    // Stored after the offset, so a reader that sees settled also sees a published offset.
    m_settled.store(true, std::memory_order_release);
}

double FrameClock::TimeOfFrame(std::int64_t frame) const
{
    return m_publishedUs.load(std::memory_order_acquire) +
           static_cast<double>(frame) * m_usPerFrame;
}

std::int64_t FrameClock::FrameAt(double steadyUs) const
{
    return static_cast<std::int64_t>(
        std::floor((steadyUs - m_publishedUs.load(std::memory_order_acquire)) / m_usPerFrame));
}

}  // namespace platform::audio
