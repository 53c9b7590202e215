#include "platform/audio/offlinedevice.h"

#include <algorithm>

#include "platform/audio/engine.h"

namespace platform::audio {

OfflineDevice::OfflineDevice(int sampleRate, int bufferFrames, int buffers)
    : m_sampleRate(sampleRate),
      m_bufferFrames(std::max(bufferFrames, 1)),
      m_buffers(std::max(buffers, 1)) {}

bool OfflineDevice::Start(Engine& engine) {
  m_engine = &engine;
  return true;
}

void OfflineDevice::Stop() { m_engine = nullptr; }

void OfflineDevice::Observe(const AudioEvent& event) { m_events.push_back(event); }

std::vector<float> OfflineDevice::Render(std::int64_t frames) {
  std::vector<float> out(
      static_cast<std::size_t>(std::max<std::int64_t>(frames, 0)) * Engine::kChannels, 0.0f);
  if (!m_engine) return out;
  for (std::int64_t done = 0; done < frames;) {
    const int block = static_cast<int>(std::min<std::int64_t>(frames - done, m_bufferFrames));
    m_engine->process(out.data() + done * Engine::kChannels, block);
    done += block;
  }
  return out;
}

}  // namespace platform::audio
