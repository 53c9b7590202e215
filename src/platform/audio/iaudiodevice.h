#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform::audio {

class Engine;

// What was asked of the engine, as a device may want to record it (the offline device does).
struct AudioEvent {
  enum class Kind { Sound, Note };
  Kind kind = Kind::Sound;
  std::int64_t frame = 0;  // frame the play is placed at
  std::string name;        // the sound's file name; empty for a note
  int volume = 0;          // the sound's volume, 0..100
  int note = 0;            // MIDI note number
  int velocity = 0;        // 0 ends the note
  int instrument = 0;      // General MIDI program counted from 1
};

// An output stream that calls Engine::process for every buffer it needs, stereo interleaved
// float. Owned by the engine; Start and Stop are called from the thread that owns the engine.
class IAudioDevice {
 public:
  virtual ~IAudioDevice() = default;

  virtual int SampleRate() const = 0;
  virtual std::string Name() const = 0;
  // Frames the device holds between rendering a buffer and playing it; 0 when it plays none.
  virtual std::int64_t QueuedFrames() const = 0;

  // Begins calling engine.process (from the device's own thread, if it has one). False when
  // the stream could not start.
  virtual bool Start(Engine& engine) = 0;
  // After it returns, engine.process is never called again.
  virtual void Stop() = 0;

  // Sees every Play and PlayNote on the thread that issues it.
  virtual void Observe(const AudioEvent& event) { (void)event; }
};

// The system's output: RtAudio on whichever of PulseAudio, ALSA or JACK opens; nullptr when none.
std::unique_ptr<IAudioDevice> OpenOutputDevice();

}  // namespace platform::audio
