#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/iaudiodevice.h"

namespace platform::audio {

// For tests: a sound server in virtual time. Its buffer is written at absolute frames and read
// as Render() moves its read position on; what lies within `marginFrames` past the read position
// counts as taken by the server, so a write there is lost (counted). The engine is served at the
// start of every `periodFrames` rendered, as a device thread would wake, the read position then
// being heard at the engine's steady time; and at once when woken.
// Every Play and PlayNote is recorded. One thread, no clock of its own.
class OfflineDevice : public IAudioDevice {
public:
    explicit OfflineDevice(int sampleRate = 48000, int periodFrames = 512, int marginFrames = 0);

    int SampleRate() const override { return m_sampleRate; }
    std::string Name() const override { return "offline"; }
    bool Start(Engine& engine) override;
    void Stop() override;
    void Wake() override;
    bool StreamOpen() const override { return m_open; }
    void OpenStream() override;
    void CloseStream() override;
    void Write(std::int64_t frame, const float* samples, std::int64_t frames) override;
    std::int64_t Underruns() const override { return m_underruns; }
    void Observe(const AudioEvent& event) override;

    // Stereo interleaved samples heard over the next `frames` frames; silence while no stream runs.
    std::vector<float> Render(std::int64_t frames);
    // The frame heard next: frames rendered so far, streams or none.
    std::int64_t ReadFrame() const { return m_read; }
    // Frames the server had taken already when a write tried to change them.
    std::int64_t LostFrames() const { return m_lost; }
    std::int64_t WrittenFrames() const { return m_writtenFrames; }
    // The end of what has been written.
    std::int64_t WrittenEnd() const { return m_writtenEnd; }

    const std::vector<AudioEvent>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }

private:
    void Serve(bool timed);

    int m_sampleRate;
    int m_period;
    int m_margin;
    Engine* m_engine = nullptr;
    bool m_open = false;
    bool m_serving = false;
    std::int64_t m_read = 0;
    std::int64_t m_nextServe = 0;
    std::int64_t m_bufferStart = 0;  // frame of m_buffer's first sample
    std::int64_t m_writtenEnd = 0;
    std::vector<float> m_buffer;
    std::int64_t m_underruns = 0;
    std::int64_t m_lost = 0;
    std::int64_t m_writtenFrames = 0;
    std::vector<AudioEvent> m_events;
};

}  // namespace platform::audio
