#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/iaudiodevice.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_server_info;
struct pa_stream;
struct pa_time_event;
struct pa_mainloop_api;
struct timeval;

namespace platform::audio {

// The real output over the PulseAudio protocol, which PipeWire's server speaks too: one stream
// opened when there is something to play and closed at rest. The engine writes it far ahead at
// absolute positions (a stalled process does not starve the server) and writes again where a
// play or a cancel changes it; the server asks the sink for little latency, so what it has not
// yet handed on can still change (a sink that cannot rewind is served right too). libpulse's
// own thread serves the engine on a timer; the GUI thread serves it holding the loop's lock.
class PulseDevice : public IAudioDevice {
public:
    static constexpr int kRate = 48000;
    // What the sink itself buffers, asked of the server: a write that far past what is heard still
    // lands. PipeWire's server makes the shortest of these its graph's cycle: 10 ms would make that
    // 256 frames, and on a busy machine a cycle its threads wake too late for puts a cycle of
    // silence into every stream, each click after it a cycle late. 35 ms makes it 1024 frames, at
    // the cost of about that much more delay before a Stop is heard.
    static constexpr double kSinkLatencyUs = 10'000;
    static constexpr double kPipeWireSinkLatencyUs = 35'000;
    // The server asks for data each time this much has been played since it last asked; the
    // engine keeps far more than that written, so each ask only wakes this process. The stream's
    // target length is two of these plus the sink's latency, which the server reads as that
    // latency.
    static constexpr double kRequestUs = 500'000;
    // A write reaches the server this much later at most, on a busy machine.
    static constexpr double kSafetyUs = 10'000;

    // nullptr when no server answers.
    static std::unique_ptr<PulseDevice> Open();
    ~PulseDevice() override;

    int SampleRate() const override { return kRate; }
    std::string Name() const override { return m_name; }
    bool Start(Engine& engine) override;
    void Stop() override;
    void Wake() override;
    bool StreamOpen() const override { return m_stream != nullptr; }
    void OpenStream() override;
    void CloseStream() override;
    void Write(std::int64_t frame, const float* samples, std::int64_t frames) override;
    std::int64_t Underruns() const override { return m_underruns; }

private:
    PulseDevice() = default;
    bool Connect();
    void Serve();
    void Schedule(double waitUs);
    void RestoreWriteIndex();
    static void OnContextState(pa_context* context, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_time_event* m_timer = nullptr;
    Engine* m_engine = nullptr;
    std::string m_name = "PulseAudio";
    bool m_pipeWire = false;          // the server is PipeWire's, not PulseAudio
    std::int64_t m_base = 0;          // engine frame of the stream's first frame
    std::int64_t m_writtenEnd = 0;    // in engine frames
    float m_lastFrame[2] = {};        // the samples written at m_writtenEnd - 1
    bool m_indexAtEnd = true;         // the server's write index is at m_writtenEnd
    std::vector<std::int16_t> m_pcm;  // what goes to the server
    double m_readyUs = 0;             // steady time the stream got ready
    double m_timingAskedUs = 0;       // steady time the server was last asked where it plays
    std::int64_t m_underruns = 0;
};

}  // namespace platform::audio
