#pragma once

#include <atomic>
#include <memory>

#include "platform/audio/iaudiodevice.h"

class RtAudio;

namespace platform::audio {

// The real output through RtAudio: a stereo float stream, 48 kHz where the device has it,
// 512 frames x 4 buffers (256 x 4 underran under load).
class RtAudioDevice : public IAudioDevice {
 public:
  static constexpr unsigned kPreferredRate = 48000;
  static constexpr unsigned kBufferFrames = 512;
  static constexpr unsigned kBuffers = 4;

  // Tries PulseAudio, then ALSA, then JACK; nullptr when none opens a stream.
  static std::unique_ptr<RtAudioDevice> Open();
  ~RtAudioDevice() override;

  int SampleRate() const override { return m_sampleRate; }
  std::string Name() const override { return m_name; }
  std::int64_t QueuedFrames() const override { return std::int64_t{m_bufferFrames} * kBuffers; }
  bool Start(Engine& engine) override;
  void Stop() override;

 private:
  RtAudioDevice() = default;
  bool OpenStream(int api, bool realtime);
  static int Trampoline(void* output, void* input, unsigned int frames, double streamTime,
                        unsigned int status, void* user);

  std::unique_ptr<RtAudio> m_rtaudio;
  std::atomic<Engine*> m_engine{nullptr};
  int m_sampleRate = 0;
  unsigned m_bufferFrames = kBufferFrames;  // as the stream granted it
  std::string m_name;
};

}  // namespace platform::audio
