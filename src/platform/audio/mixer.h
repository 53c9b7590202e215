#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/audio/command.h"

namespace platform::audio {

// Everything the audio thread owns: sample voices, sine voices and the SoundFont synths it
// renders. Only the audio thread calls it, apart from the constructor and LatePlays().
class Mixer {
 public:
  static constexpr int kMaxFonts = 4;
  static constexpr int kMaxBlock = 1024;  // longer buffers are rendered in blocks of this

  explicit Mixer(int sampleRate);

  void Apply(const Command& command, std::int64_t blockStart);
  // Writes frames (at most kMaxBlock) of stereo interleaved samples starting at blockStart.
  void Render(float* out, int frames, std::int64_t blockStart);

  // Any thread: plays whose frame had passed when they reached the audio thread.
  std::int64_t LatePlays() const { return m_late.load(std::memory_order_relaxed); }

 private:
  struct SampleVoice {
    const Clip* clip = nullptr;
    float gain = 0.0f;
    std::int64_t start = 0;
  };
  struct SineVoice {
    enum class Stage { Off, Attack, Hold, Release };
    Stage stage = Stage::Off;
    int owner = 0;
    int note = 0;
    double phase = 0.0;
    double step = 0.0;
    float amplitude = 0.0f;
    float envelope = 0.0f;
  };

  void StartVoice(const Command& command, std::int64_t blockStart);
  void EndVoice(SampleVoice& voice);
  void SineNote(int owner, int note, int velocity);
  void SineNotesOff(int owner);
  void MixSamples(float* out, int frames, std::int64_t blockStart);
  void MixSines(float* out, int frames);
  void MixFonts(float* out, int frames);

  int m_sampleRate;
  float m_attackStep;
  float m_releaseStep;
  std::array<SampleVoice, 64> m_voices{};
  std::array<SineVoice, 32> m_sines{};
  std::array<Fluid*, kMaxFonts> m_fonts{};
  std::vector<float> m_left;
  std::vector<float> m_right;
  std::atomic<std::int64_t> m_late{0};
};

}  // namespace platform::audio
