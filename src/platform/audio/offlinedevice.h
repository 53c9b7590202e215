#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/iaudiodevice.h"

namespace platform::audio {

// For tests: no thread and no clock of its own. Render() runs the engine for as many frames
// as asked, in buffers of the given size, and every Play and PlayNote is recorded.
class OfflineDevice : public IAudioDevice {
 public:
  explicit OfflineDevice(int sampleRate = 48000, int bufferFrames = 512);

  int SampleRate() const override { return m_sampleRate; }
  std::string Name() const override { return "offline"; }
  bool Start(Engine& engine) override;
  void Stop() override;
  void Observe(const AudioEvent& event) override;

  // Stereo interleaved samples of the next `frames` frames; silence before Start or after Stop.
  std::vector<float> Render(std::int64_t frames);

  const std::vector<AudioEvent>& Events() const { return m_events; }
  void ClearEvents() { m_events.clear(); }

 private:
  int m_sampleRate;
  int m_bufferFrames;
  Engine* m_engine = nullptr;
  std::vector<AudioEvent> m_events;
};

}  // namespace platform::audio
