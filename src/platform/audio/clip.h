#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace platform::audio {

// Mono samples at the engine's rate, immutable once built. The service thread reads them through
// a raw pointer, so the engine keeps each clip alive while `voices` says a voice may use it.
struct Clip {
    std::string name;
    int sampleRate = 0;
    std::vector<float> samples;
    // Plays queued or sounding: raised by the GUI thread before queueing, lowered by the service
    // thread when the voice ends or the play is dropped.
    mutable std::atomic<int> voices{0};
};

}  // namespace platform::audio
