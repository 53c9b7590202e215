#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pulse/mainloop-api.h>

#include "platform/audio/iaudiodevice.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_server_info;
struct pa_stream;

namespace platform::audio {

// The real output over the PulseAudio protocol, which PipeWire's server speaks too: one stream
// opened when there is something to play and closed at rest. The engine writes it far ahead at
// absolute positions (a stalled process does not starve the server) and writes again where a
// play or a cancel changes it; the server asks the sink for little latency, so what it has not
// yet handed on can still change (a sink that cannot rewind is served right too).
// Everything runs on libpulse's loop thread, holding the loop's lock: the engine is served on a
// timer, when the engine's thread wakes it through an eventfd (that thread never takes the
// lock, so a stalled server never holds up the GUI), and when a stream or the server changes.
// A server that goes away is looked for again, and a stream that fails is asked for again,
// each with a growing pause of at most kRetryMostUs between tries; one line on stderr says
// when the sound is lost and one when it is back.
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
    // Pauses between tries to reach the server or to open a stream: doubling from the first.
    static constexpr double kRetryFirstUs = 100'000;
    static constexpr double kRetryMostUs = 1'000'000;
    // A server that has not said where it plays for this long stands still: the engine gets no
    // stream until it answers again.
    static constexpr double kStalledUs = 300'000;

    // nullptr only when libpulse's loop cannot be set up; a missing server is looked for later.
    static std::unique_ptr<PulseDevice> Open();
    ~PulseDevice() override;

    int SampleRate() const override { return kRate; }
    std::string Name() const override { return "PulseAudio"; }
    bool Start(Engine& engine) override;
    void Stop() override;
    void Wake() override;
    bool StreamOpen() const override { return m_stream != nullptr; }
    bool OpenStream() override;
    void CloseStream() override;
    void Write(std::int64_t frame, const float* samples, std::int64_t frames) override;
    std::int64_t Underruns() const override { return m_underruns.load(std::memory_order_relaxed); }

private:
    enum class Silence { None, NoServer, NoOutput };

    PulseDevice() = default;
    bool Begin();
    void Connect();
    void ContextLost();
    void Serve();
    void Schedule(double waitUs);
    void RetryIn(double waitUs);
    // A stream did not start (no output): the next is asked for after a pause.
    void StreamRefused();
    void Arm(pa_time_event*& timer, double waitUs, pa_time_event_cb_t callback);
    double Now() const;
    void Say(Silence silence);
    static void OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self);
    static void OnContextState(pa_context* context, void* self);
    static void OnServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnTimer(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);
    static void OnRetry(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);

    pa_threaded_mainloop* m_loop = nullptr;
    pa_mainloop_api* m_api = nullptr;
    int m_wakeFd = -1;
    pa_io_event* m_wakeEvent = nullptr;
    pa_time_event* m_timer = nullptr;
    pa_time_event* m_retry = nullptr;
    // Loop thread only, from here on (the engine's thread sets m_engine under the lock).
    Engine* m_engine = nullptr;
    pa_context* m_context = nullptr;
    bool m_ready = false;     // the context is ready and the server known
    bool m_pipeWire = false;  // the server is PipeWire's, not PulseAudio
    bool m_everReady = false;
    Silence m_silence = Silence::None;
    double m_retryUs = kRetryFirstUs;
    pa_stream* m_stream = nullptr;
    bool m_streamReady = false;
    std::uint64_t m_serial = 0;
    double m_streamRetryUs = kRetryFirstUs;
    double m_streamBlockedUntilUs = 0;
    std::int64_t m_writtenEnd = 0;    // in the stream's frames
    std::vector<std::int16_t> m_pcm;  // what goes to the server
    double m_readyUs = 0;             // steady time the stream got ready
    double m_timingAskedUs = 0;       // steady time the server was last asked where it plays
    bool m_timingPending = false;
    // The server's last report on where the stream plays: the frame heard at m_reportUs, and how
    // far past the frame heard a write still lands.
    bool m_reported = false;
    std::uint64_t m_reports = 0;
    double m_reportUs = 0;
    std::int64_t m_reportHeard = 0;
    double m_reportAheadUs = 0;
    std::atomic<std::int64_t> m_underruns{0};
};

}  // namespace platform::audio
