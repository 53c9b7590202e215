#pragma once

#include <cstdint>

namespace platform::audio {

struct Clip;
class Fluid;

// A request from the GUI thread to the thread that serves the stream. Plain data: it is copied
// through the queue.
struct Command {
    enum class Kind { Play, Cancel, Note, Program, NotesOff, AddFont };
    // Why a timer's plays are cancelled: it stopped, its countdown restarted (a new tempo), or
    // one firing that ran ahead is taken back to be fired again.
    enum class Reason { Stop, Restart, TakeBack };

    static constexpr std::int64_t kNow = -1;  // Play at the first frame that can still change

    Kind kind = Kind::Play;
    const Clip* clip = nullptr;    // Play
    float gain = 0.0f;             // Play
    std::int64_t frame = kNow;     // Play; Cancel: a firing that ran ahead, kept (kNow: none),
                                   // or the one taken back
    std::int64_t to = kNow;        // Cancel: where that firing's plays go
    std::uintptr_t tag = 0;        // Play, Cancel: the timer whose firing played it, or 0
    Reason reason = Reason::Stop;  // Cancel
    double steadyUs = 0;           // Cancel, Note: when it was asked
    Fluid* fluid = nullptr;        // AddFont
    int font = -1;                 // SoundFont slot, or -1 for the sine voice
    int channel = 0;               // MIDI channel, or the sine voice's owner
    int value = 0;                 // note or program
    int velocity = 0;              // Note; 0 ends it
};

}  // namespace platform::audio
