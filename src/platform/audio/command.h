#pragma once

#include <cstdint>

namespace platform::audio {

struct Clip;
class Fluid;

// A request from the GUI thread to the audio thread. Plain data: it is copied through the queue.
struct Command {
  enum class Kind { Play, Note, Program, NotesOff, AddFont };

  static constexpr std::int64_t kNow = -1;  // Play at the start of the next buffer

  Kind kind = Kind::Play;
  const Clip* clip = nullptr;  // Play
  float gain = 0.0f;           // Play
  std::int64_t frame = kNow;   // Play
  Fluid* fluid = nullptr;      // AddFont
  int font = -1;               // SoundFont slot, or -1 for the sine voice
  int channel = 0;             // MIDI channel, or the sine voice's owner
  int value = 0;               // note or program
  int velocity = 0;            // Note; 0 ends it
};

}  // namespace platform::audio
