#pragma once

#include "platform/audio/iaudiodevice.h"

namespace platform::audio {

// Stands in when no output opens: the program runs silent and its frame clock stays at 0.
class NullDevice : public IAudioDevice {
 public:
  static constexpr int kDefaultRate = 48000;

  explicit NullDevice(int sampleRate = kDefaultRate) : m_sampleRate(sampleRate) {}

  int SampleRate() const override { return m_sampleRate; }
  std::string Name() const override { return "none"; }
  std::int64_t QueuedFrames() const override { return 0; }
  bool Start(Engine&) override { return true; }
  void Stop() override {}

 private:
  int m_sampleRate;
};

}  // namespace platform::audio
