#pragma once

#include <atomic>
#include <cstdint>

namespace platform::audio {

// Where the stream's frames are heard against the steady clock, for waking the GUI in time for
// a frame and showing a beat when it is heard. Fed by the thread that serves the stream with
// (steady time, frame heard then), as the sound server reports it; read from any thread. The
// reports jitter a little, so the mapping follows them slowly (the two clocks drift apart by a
// few hundred ppm at most); a report far off the mapping makes it jump there (the engine gives
// it none such: it places a stream that is out of step on the mapping again). It starts
// unsettled, and is made so again when nothing counts on it; its first reports are taken as they
// come (kSettlingUs).
class FrameClock {
public:
    static constexpr double kJumpUs = 20'000;
    static constexpr double kFollow = 1.0 / 16;
    // For this long after a stream's first report the mapping takes each newest one: a sink
    // that is still starting (resuming from suspend, a graph settling) reports frames heard
    // before they are, by more or less than a jump.
    static constexpr double kSettlingUs = 300'000;

    explicit FrameClock(int sampleRate);

    // Service thread.
    void Reset();
    void Report(double steadyUs, std::int64_t heardFrame) noexcept;

    // Any thread.
    bool Settled() const { return m_settled.load(std::memory_order_acquire); }
    // The steady time at which `frame` is heard. Meaningful once settled.
    double TimeOfFrame(std::int64_t frame) const;
    // The frame heard at steadyUs (the last one whose time is at or before it).
    std::int64_t FrameAt(double steadyUs) const;
    std::int64_t Jumps() const { return m_jumps.load(std::memory_order_relaxed); }

private:
    const double m_usPerFrame;
    // The steady time of frame 0: the service thread's estimate, which it follows the reports
    // with, and the copy it publishes. A double is all the mapping is, so readers need no lock.
    double m_trackedUs = 0;
    double m_firstReportUs = 0;
    std::atomic<double> m_publishedUs{0};
    std::atomic<bool> m_settled{false};
    std::atomic<std::int64_t> m_jumps{0};
};

}  // namespace platform::audio
