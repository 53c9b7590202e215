#include "platform/audio/frameclock.h"

#include <cmath>

namespace platform::audio {

FrameClock::FrameClock(int sampleRate) : m_usPerFrame(1e6 / sampleRate) {}

void FrameClock::Reset() { m_settled.store(false, std::memory_order_release); }

void FrameClock::Report(double steadyUs, std::int64_t heardFrame) noexcept {
  const double offset = steadyUs - static_cast<double>(heardFrame) * m_usPerFrame;
  if (!Settled()) {
    m_offset = offset;
  } else if (std::abs(offset - m_offset) > kJumpUs) {
    m_jumps.fetch_add(1, std::memory_order_relaxed);
    m_offset = offset;
  } else {
    m_offset += (offset - m_offset) * kFollow;
  }
  m_offsetUs.store(m_offset, std::memory_order_release);
  m_settled.store(true, std::memory_order_release);
}

double FrameClock::TimeOfFrame(std::int64_t frame) const {
  return m_offsetUs.load(std::memory_order_acquire) + static_cast<double>(frame) * m_usPerFrame;
}

std::int64_t FrameClock::FrameAt(double steadyUs) const {
  return static_cast<std::int64_t>(
      std::floor((steadyUs - m_offsetUs.load(std::memory_order_acquire)) / m_usPerFrame));
}

}  // namespace platform::audio
