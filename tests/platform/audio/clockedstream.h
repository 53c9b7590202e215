#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/engine.h"
#include "platform/audio/offlinedevice.h"

namespace platform::audio::test {

// An engine over an offline device whose callbacks come when the test says, on a steady clock
// of the test's own, installed as the current engine. Nothing sleeps.
class ClockedStream {
 public:
  static constexpr double kStartUs = 5e9;

  explicit ClockedStream(int rate = 48000, int bufferFrames = 512)
      : m_bufferFrames(bufferFrames), m_usPerFrame(1e6 / rate) {
    auto device = std::make_unique<OfflineDevice>(rate, bufferFrames, 4);
    this->device = device.get();
    m_engine = std::make_unique<Engine>(std::move(device), [this] { return nowUs; });
    engine = m_engine.get();
    Engine::SetCurrent(engine);
  }
  ~ClockedStream() { Engine::SetCurrent(nullptr); }

  double UsPerFrame() const { return m_usPerFrame; }

  // One callback (one buffer rendered) at atUs.
  void CallbackAt(double atUs) {
    nowUs = atUs;
    device->Render(m_bufferFrames);
  }

  // The callbacks of a stream whose frame F is due at zeroUs + F x (frame time, longer by
  // ppm), each late by delayUs(callback number), up to untilUs; the clock then reads untilUs.
  // A callback due before the one before it comes right after it, as bunched callbacks do.
  void Run(double zeroUs, double untilUs, double ppm = 0,
           const std::function<double(std::int64_t)>& delayUs = {}) {
    for (std::int64_t k = 0;; ++k) {
      const double frame = static_cast<double>(engine->FramesRendered());
      const double at = zeroUs + frame * m_usPerFrame * (1.0 + ppm * 1e-6) +
                        (delayUs ? delayUs(k) : 0.0);
      if (at > untilUs) break;
      CallbackAt(std::max(at, nowUs));
    }
    nowUs = untilUs;
  }

  double nowUs = kStartUs;
  OfflineDevice* device = nullptr;
  Engine* engine = nullptr;

 private:
  int m_bufferFrames;
  double m_usPerFrame;
  std::unique_ptr<Engine> m_engine;
};

}  // namespace platform::audio::test
