#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/command.h"
#include "platform/audio/frameclock.h"
#include "platform/audio/iaudiodevice.h"
#include "platform/audio/mixer.h"
#include "platform/audio/spscqueue.h"
#include "platform/audio/timingreport.h"

namespace platform::audio {

struct Clip;
class Fluid;

// A synth's place in the engine: a MIDI channel of a SoundFont synth, or an owner id of the
// sine voice when font is -1.
struct SynthChannel {
  int font = -1;
  int channel = 0;
};

// The process's audio output: one stream, voices mixed into it, time counted in rendered
// frames. All methods except process() and the clock readers belong to the thread that made
// the engine (the GUI thread); process() belongs to the device's thread.
class Engine {
 public:
  static constexpr int kChannels = 2;
  static constexpr std::int64_t kNow = Command::kNow;

  // How long before a frame's buffer is rendered the GUI is woken to place a play at it: the
  // slack the event loop has, less one buffer. 30 ms let a loaded or busy GUI miss a few.
  static constexpr double kWakeLeadUs = 40'000;

  // A null device replaces a missing device or one that does not start, with one line on
  // stderr. steadyUs: the steady clock in microseconds (a test gives a clock of its own); it
  // is read on the device's thread.
  explicit Engine(std::unique_ptr<IAudioDevice> device, std::function<double()> steadyUs = {});
  ~Engine();

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine that Sound and Synth use; installed by main() or a test fixture. Not owned.
  static Engine* Current();
  static void SetCurrent(Engine* engine);

  // Expires when the engine is destroyed, for objects that may outlive it.
  std::weak_ptr<const void> Lifetime() const { return m_lifetime; }

  IAudioDevice& Device() { return *m_device; }
  int SampleRate() const { return m_sampleRate; }

  // Any thread: frames rendered so far, i.e. the frame at which the next buffer begins.
  std::int64_t FramesRendered() const { return m_frames.load(std::memory_order_acquire); }
  // Any thread: plays placed at a frame that had passed; they started at the next buffer.
  std::int64_t LatePlays() const { return m_mixer.LatePlays(); }
  // Commands lost because the queue was full (the audio thread is not running).
  std::int64_t DroppedCommands() const { return m_dropped; }

  // The frame clock against the steady clock; it settles only while a stream runs.
  const FrameClock& Clock() const { return m_clock; }
  double SteadyMicroseconds() const { return m_steadyUs(); }
  // From a frame's buffer being rendered to its being heard: the device's queue.
  double HeardAfterUs() const;
  // Any thread: buffers the device played before they were rendered.
  std::int64_t Underruns() const { return m_clock.Underruns(); }
  // Figures printed at exit when BREVOLA_TIMING_REPORT is set.
  TimingReport& Report() { return m_report; }

  // While one lives, Sound::Play() places its voice at `frame`: a timer firing on the frame
  // clock makes its click heard exactly there. GUI thread.
  class FiringScope {
   public:
    FiringScope(Engine& engine, std::int64_t frame);
    ~FiringScope();
    FiringScope(const FiringScope&) = delete;
    FiringScope& operator=(const FiringScope&) = delete;

   private:
    Engine& m_engine;
    std::int64_t m_previous;
  };
  // The frame a play made now goes to: the firing's frame inside a FiringScope, else kNow.
  std::int64_t FiringFrame() const { return m_firingFrame; }

  // Starts the clip at `frame` (kNow: at the next buffer). The device observes `event`, given
  // the frame the play is placed at.
  void Play(const std::shared_ptr<const Clip>& clip, float gain, std::int64_t frame,
            AudioEvent event);

  // A channel on the SoundFont at that path, or a sine voice when it does not load.
  SynthChannel OpenSynthChannel(const std::filesystem::path& soundFont);
  void CloseSynthChannel(SynthChannel channel);
  void SetProgram(SynthChannel channel, int program);
  void SendNote(SynthChannel channel, int note, int velocity, int instrument);

  // Device thread: renders frames of stereo interleaved samples. Never locks, allocates or waits.
  void process(float* out, int frames) noexcept;

 private:
  struct LoadedFont;

  void Send(const Command& command);
  void ReleaseFinishedClips();
  int FindOrLoadFont(const std::filesystem::path& soundFont);

  std::unique_ptr<IAudioDevice> m_device;
  int m_sampleRate;
  std::function<double()> m_steadyUs;
  FrameClock m_clock;
  TimingReport m_report;
  std::int64_t m_firingFrame = kNow;
  Mixer m_mixer;
  SpscQueue<Command, 1024> m_commands;
  std::atomic<std::int64_t> m_frames{0};
  std::int64_t m_rendered = 0;  // audio thread's own copy of m_frames
  std::int64_t m_dropped = 0;
  int m_nextSineOwner = 0;
  std::vector<std::shared_ptr<const Clip>> m_clips;  // clips the audio thread may read
  std::vector<LoadedFont> m_fonts;
  std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

}  // namespace platform::audio
