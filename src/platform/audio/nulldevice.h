#pragma once

#include "platform/audio/iaudiodevice.h"

namespace platform::audio {

// Stands in when no output opens: the program runs silent and no stream ever runs.
class NullDevice : public IAudioDevice {
public:
    static constexpr int kDefaultRate = 48000;

    explicit NullDevice(int sampleRate = kDefaultRate) : m_sampleRate(sampleRate) {}

    int SampleRate() const override { return m_sampleRate; }
    std::string Name() const override { return "none"; }
    bool Plays() const override { return false; }
    bool Start(Engine&) override { return true; }
    void Stop() override {}
    void Wake() override {}
    bool StreamOpen() const override { return false; }
    bool OpenStream() override { return false; }
    void CloseStream() override {}
    void Write(std::int64_t, const float*, std::int64_t) override {}

private:
    int m_sampleRate;
};

}  // namespace platform::audio
