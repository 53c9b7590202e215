#include "platform/audio/frameclock.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {

FrameClock::FrameClock(int sampleRate, std::int64_t queuedFrames)
    : m_usPerFrame(1e6 / sampleRate),
      m_jumpUs(std::max(kShortestJumpUs, static_cast<double>(queuedFrames) * 1e6 / sampleRate)) {}

void FrameClock::OpenWindow(double steadyUs, double lag) {
  m_windowOpen = true;
  m_windowStartUs = steadyUs;
  m_windowMin = lag;
  m_windowMax = lag;
}

void FrameClock::Publish() {
  m_offsetUs.store(m_offset, std::memory_order_release);
  m_settled.store(true, std::memory_order_release);
}

void FrameClock::Callback(double steadyUs, std::int64_t frames) noexcept {
  // How late this callback is against a clock that renders frame 0 at steady time 0.
  const double lag = steadyUs - static_cast<double>(frames) * m_usPerFrame;
  if (!m_started) {
    m_started = true;
    m_firstUs = steadyUs;
  }
  if (!Settled()) {
    if (steadyUs - m_firstUs < kIgnoreFirstUs) return;
    // A stall or a burst within the window: the stream was not steady yet, start again.
    if (!m_windowOpen || lag > m_windowMin + m_jumpUs || lag < m_windowMax - m_jumpUs) {
      OpenWindow(steadyUs, lag);
      return;
    }
    m_windowMin = std::min(m_windowMin, lag);
    m_windowMax = std::max(m_windowMax, lag);
    if (steadyUs - m_windowStartUs < kSettleUs) return;
    m_offset = m_windowMin;
    m_trackStartUs = steadyUs;
    m_trackMin = lag;
    Publish();
    return;
  }

  if (lag > m_offset + m_jumpUs) {
    // The stream stood still longer than its queue lasts: from here on it is that much later.
    m_underruns.fetch_add(1, std::memory_order_relaxed);
    m_offset = lag;
    m_trackStartUs = steadyUs;
    m_trackMin = lag;
    Publish();
    return;
  }
  if (lag < m_offset) {
    // Earlier than any before: waking early is safe, waking late is not.
    m_offset = lag;
    Publish();
  }
  m_trackMin = std::min(m_trackMin, lag);
  if (steadyUs - m_trackStartUs >= kTrackUs) {
    // The earliest callback of a whole stretch came later: the frame clock runs slow.
    const double creep = (steadyUs - m_trackStartUs) * kMaxDriftPpm * 1e-6;
    if (m_trackMin > m_offset) {
      m_offset += std::min(m_trackMin - m_offset, creep);
      Publish();
    }
    m_trackStartUs = steadyUs;
    m_trackMin = lag;
  }
}

double FrameClock::TimeOfFrame(std::int64_t frame) const {
  return m_offsetUs.load(std::memory_order_acquire) + static_cast<double>(frame) * m_usPerFrame;
}

std::int64_t FrameClock::FrameAt(double steadyUs) const {
  return static_cast<std::int64_t>(
      std::floor((steadyUs - m_offsetUs.load(std::memory_order_acquire)) / m_usPerFrame));
}

}  // namespace platform::audio
