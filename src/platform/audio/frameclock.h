#pragma once

#include <atomic>
#include <cstdint>

namespace platform::audio {

// Where the stream's frame clock stands against the steady clock, for waking the GUI in time
// for a frame. Fed on the audio thread with (steady time, frames rendered) at each callback;
// read from any thread. Callback times jitter and come bunched, and the first ones (the server
// filling its queue, or holding the stream back for a while) say nothing of the steady state,
// so the mapping is settled over a stretch of steady callbacks after a short wait and then
// held: it is the earliest any callback came (a buffer is never rendered before it), creeping
// after the two clocks' drift by at most kMaxDriftPpm. A callback that comes later than that
// by more than the device's queue means the queue ran dry: an underrun, counted here because
// the devices report none.
class FrameClock {
 public:
  static constexpr double kIgnoreFirstUs = 250'000;  // the server fills its queue meanwhile
  static constexpr double kSettleUs = 500'000;
  static constexpr double kTrackUs = 2'000'000;
  static constexpr double kMaxDriftPpm = 500;
  static constexpr double kShortestJumpUs = 20'000;  // above the callbacks' own jitter

  // queuedFrames: frames the device holds between rendering a buffer and playing it.
  FrameClock(int sampleRate, std::int64_t queuedFrames);

  // Audio thread: a callback began at steadyUs with `frames` rendered before it.
  void Callback(double steadyUs, std::int64_t frames) noexcept;

  // Any thread.
  bool Settled() const { return m_settled.load(std::memory_order_acquire); }
  // The earliest steady time the buffer holding `frame` is rendered at. Meaningful once settled.
  double TimeOfFrame(std::int64_t frame) const;
  // The frame whose TimeOfFrame is at or just before steadyUs.
  std::int64_t FrameAt(double steadyUs) const;
  std::int64_t Underruns() const { return m_underruns.load(std::memory_order_relaxed); }

 private:
  void OpenWindow(double steadyUs, double lag);
  void Publish();

  const double m_usPerFrame;
  const double m_jumpUs;

  // Audio thread only.
  bool m_started = false;
  double m_firstUs = 0;
  bool m_windowOpen = false;
  double m_windowStartUs = 0;
  double m_windowMin = 0;
  double m_windowMax = 0;
  double m_offset = 0;  // steady time of frame 0, on the earliest callbacks
  double m_trackStartUs = 0;
  double m_trackMin = 0;

  // A double is all the mapping is, so readers need no lock: they read one atomic.
  std::atomic<double> m_offsetUs{0};
  std::atomic<bool> m_settled{false};
  std::atomic<std::int64_t> m_underruns{0};
};

}  // namespace platform::audio
