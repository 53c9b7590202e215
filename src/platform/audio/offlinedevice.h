#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/iaudiodevice.h"

namespace platform::audio {

// For tests: no thread and no clock of its own. Render() runs the engine for as many frames
// as asked, in buffers of the given size, and every Play and PlayNote is recorded. It stands
// for a device that queues `buffers` buffers.
class OfflineDevice : public IAudioDevice {
 public:
  explicit OfflineDevice(int sampleRate = 48000, int bufferFrames = 512, int buffers = 4);

  int SampleRate() const override { return m_sampleRate; }
  std::string Name() const override { return "offline"; }
  std::int64_t QueuedFrames() const override {
    return static_cast<std::int64_t>(m_bufferFrames) * m_buffers;
  }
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
  int m_buffers;
  Engine* m_engine = nullptr;
  std::vector<AudioEvent> m_events;
};

}  // namespace platform::audio
