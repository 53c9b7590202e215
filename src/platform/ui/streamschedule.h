#pragma once

#include <cstdint>

#include "timerschedule.h"

namespace platform {

namespace audio {
class Engine;
}

// A running timer's due times counted on the audio stream's frame clock, so that what is
// heard is exact whatever the event loop does: firing n is heard at frame A0 + n x period.
// The loop is woken Engine::kWakeLeadUs before each frame's buffer is rendered, on the
// engine's steady clock and its settled frame/clock mapping; a Play inside the handler goes
// to the firing's frame. Backends with a real stream use it (the Qt timer driver).
class StreamSchedule {
public:
    // Starts the countdown now, the first firing woken one period from now. False when the
    // engine's frame clock has not settled (no stream runs): count on the steady clock then.
    bool Restart(const audio::Engine& engine, int periodMs);
    // Steady time (the engine's clock) to wake the loop for the next firing.
    double NextWakeUs(const audio::Engine& engine) const;
    // The frame the next firing is heard at; Engine::kNow for a firing made up after a modal
    // box, which is off the grid.
    std::int64_t DueFrame() const;
    // A firing woke at wokeUs and its handler returned at nowUs (the engine's steady clock).
    void AfterFiring(const audio::Engine& engine, double wokeUs, double nowUs);

private:
    // The frame a wake-up at steadyUs stands for.
    static double FrameOfWake(const audio::Engine& engine, double steadyUs);

    TimerSchedule m_frames;
};

}  // namespace platform
