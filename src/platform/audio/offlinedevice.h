#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/iaudiodevice.h"

namespace platform::audio {

// For tests: a sound server in virtual time. A stream's buffer is written at absolute frames and
// read as Render() moves the read position on; what lies within `marginFrames` past the read
// position counts as taken by the server, so a write there is lost (counted). The engine is
// served at the start of every `periodFrames` rendered, as a device thread would wake, the read
// position then being heard at the engine's steady time; and at once when woken.
// The server is modelled as PulseAudio keeps a stream: each write is a block; it plays up to the
// end of the last write (its write index) only, so frames past it are silence (an underrun)
// however they were written; and a write that ends inside a block it holds keeps that block's
// tail holding the block's first frames, as a server may that splits a block badly. An engine
// that writes every change through to the end of what the server holds hears neither.
// The server can go away and come back, a stream can be killed, and the server can stand still
// while time goes on. Every Play and PlayNote is recorded. One thread, no clock of its own.
class OfflineDevice : public IAudioDevice {
public:
    explicit OfflineDevice(int sampleRate = 48000, int periodFrames = 512, int marginFrames = 0);

    int SampleRate() const override { return m_sampleRate; }
    std::string Name() const override { return "offline"; }
    bool Start(Engine& engine) override;
    void Stop() override;
    void Wake() override;
    bool StreamOpen() const override { return m_open; }
    bool OpenStream() override;
    void CloseStream() override;
    void Write(std::int64_t frame, const float* samples, std::int64_t frames) override;
    std::int64_t Underruns() const override { return m_underruns; }
    void Observe(const AudioEvent& event) override;

    // Stereo interleaved samples heard over the next `frames` frames; silence while no stream runs.
    std::vector<float> Render(std::int64_t frames);
    // The frame heard next: frames rendered so far, streams or none. A stream's own frames are
    // these until the server stands still.
    std::int64_t ReadFrame() const { return m_wall; }
    // Frames the server had taken already when a write tried to change them.
    std::int64_t LostFrames() const { return m_lost; }
    std::int64_t WrittenFrames() const { return m_writtenFrames; }
    // The end of what has been written, in the stream's frames.
    std::int64_t WrittenEnd() const { return m_writtenEnd; }
    std::int64_t StreamsStarted() const { return m_streams; }

    // The server goes away (the stream with it; none starts) or comes back (the engine is
    // served at once).
    void SetServerRunning(bool running);
    // The server ends the stream, as `pactl kill-sink-input` does.
    void KillStream();
    // The server stands still (SIGSTOP): it reads nothing and answers nothing; then goes on.
    void SetStalled(bool stalled);
    // The server reports where the stream plays at the start of every `periods`-th period (1 at
    // first); the positions served until its next report are reckoned from the last one.
    void SetReportEvery(int periods) { m_reportEvery = std::max(periods, 1); }
    // Its next `reports` reports say the stream plays `frames` further on than it does, as a
    // server now and then does by a cycle of its own.
    void Misreport(std::int64_t frames, int reports = 1);

    const std::vector<AudioEvent>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }

private:
    struct Block {
        std::int64_t start;
        std::int64_t end;
    };
    void Serve(bool timed);
    float* At(std::int64_t frame);

    int m_sampleRate;
    int m_period;
    int m_margin;
    Engine* m_engine = nullptr;
    bool m_open = false;
    bool m_serving = false;
    bool m_running = true;
    bool m_stalled = false;
    std::uint64_t m_serial = 0;
    std::uint64_t m_reports = 0;
    int m_reportEvery = 1;
    int m_periodsToReport = 0;
    std::int64_t m_misreportFrames = 0;
    int m_misreports = 0;
    std::int64_t m_reportError = 0;  // in the last report
    std::int64_t m_streams = 0;
    std::int64_t m_wall = 0;  // frames rendered
    std::int64_t m_read = 0;  // the stream's read position
    std::int64_t m_nextServe = 0;
    std::int64_t m_bufferStart = 0;  // frame of m_buffer's first sample
    std::int64_t m_writtenEnd = 0;
    std::int64_t m_writeIndex = 0;
    std::vector<float> m_buffer;
    std::vector<Block> m_blocks;
    std::int64_t m_underruns = 0;
    std::int64_t m_lost = 0;
    std::int64_t m_writtenFrames = 0;
    std::vector<AudioEvent> m_events;
};

}  // namespace platform::audio
