#pragma once

#include <cstdint>

#include "timerschedule.h"

namespace platform {

namespace audio {
class Engine;
}

// A running timer's due times counted on the audio stream's heard frames, so that what is heard
// is exact whatever the event loop does: firing n is heard at frame A0 + n x period, A0 being
// the frame heard when the countdown started. The loop is woken Engine::kWakeLeadUs before each
// frame is heard; a Play inside the handler goes to the firing's frame. A countdown started
// while no stream runs waits for the stream the engine opens for it and then takes its grid
// from the start time, so even the first firing is on the grid; should the stream not come in
// time, a firing falls due on the loop's own clock (clockUs, any steady clock in microseconds).
// Backends with a real stream use it.
class StreamSchedule {
public:
    // Starts the countdown sinceUs ago (0: now): the first firing one period later.
    void Restart(const audio::Engine& engine, int periodMs, double clockUs, double sinceUs = 0);
    // Whether the grid is on the stream's frames (it looks for the stream's clock first).
    bool OnFrames(const audio::Engine& engine);
    // Microseconds from now until the loop is to wake for the next firing (or to look again
    // for the stream); 0 or less when it is due.
    double WaitUs(const audio::Engine& engine, double clockUs);
    // The time on the loop's clock of the next firing, on the frames or not.
    double NextFiringUs(const audio::Engine& engine, double clockUs) const;
    // The steady time (the engine's) to wake the loop for the next firing on the frames.
    double NextWakeUs(const audio::Engine& engine) const;
    // The frame the next firing is heard at; Engine::kNow for a firing off the grid.
    std::int64_t DueFrame() const;
    // The steady time the next firing is heard at (an estimate off the grid).
    double HeardAtUs(const audio::Engine& engine, double wokeUs) const;
    // Whether the server has yet to take `frame`, with marginUs to spare: what is placed there
    // can still change.
    static bool Untaken(const audio::Engine& engine, std::int64_t frame, double marginUs = 0);
    // Just after Restart: the new grid's first firing counts as made, a firing of the old grid
    // that ran ahead standing for it. Returns its frame; Engine::kNow when the grid is not on
    // the frames.
    std::int64_t SkipFirst(const audio::Engine& engine);
    // A firing woke at wokeUs and its handler returned at nowUs, on the engine's steady clock
    // and on the loop's.
    void AfterFiring(const audio::Engine& engine, double wokeUs, double nowUs, double wokeClockUs,
                     double nowClockUs);

private:
    // Puts the grid on the stream's frames, once its clock runs.
    bool Anchor(const audio::Engine& engine);
    // The frame a wake-up at steadyUs stands for: grid points before it are past.
    static double FrameOfWake(const audio::Engine& engine, double steadyUs);

    TimerSchedule m_frames;
    TimerSchedule m_steady;  // on the loop's clock, until the grid is on frames
    bool m_onFrames = false;
    bool m_firm = false;      // the grid's frames are fixed: a firing was made on them
    bool m_firedOff = false;  // a firing was made on the loop's clock
    double m_startUs = 0;
    int m_periodMs = 0;
};

}  // namespace platform
