#include "platform/audio/pulsedevice.h"

#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "platform/audio/engine.h"

namespace platform::audio {

namespace {
// 16 bits are plenty for a click and a note, and half the data of floats: the server hands
// back every block it has played, each a wake-up here.
constexpr std::size_t kFrameBytes = sizeof(std::int16_t) * Engine::kChannels;
// The server's underflow at a stream's start is its buffer filling, not a gap.
constexpr double kStartUs = 500'000;
constexpr double kTimingEveryUs = 1'000'000;
// Until the server has said where a new stream plays, it is asked this often.
constexpr double kFirstTimingUs = 5'000;
// While a stream starts (Engine::kStartingUs), it is asked this often.
constexpr double kStartingTimingUs = 50'000;

std::int64_t FramesOf(double us)
{
    return static_cast<std::int64_t>(std::floor(us * PulseDevice::kRate / 1e6));
}

std::uint32_t BytesOf(double us)
{
    return static_cast<std::uint32_t>(std::llround(us * PulseDevice::kRate / 1e6)) * kFrameBytes;
}

// Holds the loop's lock, unless this is the loop's own thread (which holds it in callbacks).
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : m_loop(pa_threaded_mainloop_in_thread(loop) ? nullptr : loop)
    {
        if (m_loop) pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock()
    {
        if (m_loop) pa_threaded_mainloop_unlock(m_loop);
    }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* m_loop;
};

}  // namespace

std::unique_ptr<IAudioDevice> OpenOutputDevice() { return PulseDevice::Open(); }

std::unique_ptr<PulseDevice> PulseDevice::Open()
{
    std::unique_ptr<PulseDevice> device(new PulseDevice());
    if (!device->Begin()) return nullptr;
    return device;
}

bool PulseDevice::Begin()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) return false;
    m_api = pa_threaded_mainloop_get_api(m_loop);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) return false;
    // The loop is not running yet: no lock needed.
    m_wakeEvent = m_api->io_new(m_api, m_wakeFd, PA_IO_EVENT_INPUT, &PulseDevice::OnWake, this);
    Connect();
    return pa_threaded_mainloop_start(m_loop) >= 0;
}

PulseDevice::~PulseDevice()
{
    Stop();
    if (m_loop) pa_threaded_mainloop_stop(m_loop);
    // The loop has stopped: what is left is this thread's.
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_wakeEvent) m_api->io_free(m_wakeEvent);
    if (m_wakeFd >= 0) close(m_wakeFd);
    if (m_loop) pa_threaded_mainloop_free(m_loop);
}

double PulseDevice::Now() const { return m_engine ? m_engine->SteadyMicroseconds() : 0.0; }

void PulseDevice::Say(Silence silence)
{
    if (silence == m_silence) return;
    if (silence == Silence::NoServer)
        std::cerr << (m_everReady
                          ? "brevola: the sound server went away; running silent until it is back\n"
                          : "brevola: no sound server answers; running silent until one does\n");
    else if (silence == Silence::NoOutput)
        std::cerr << "brevola: the sound server takes no sound (no output); running silent until "
                     "it does\n";
    else
        std::cerr << "brevola: the sound is back\n";
    m_silence = silence;
}

void PulseDevice::Connect()
{
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Brevola");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "brevola");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "brevola");
    m_context = pa_context_new_with_proplist(m_api, "Brevola", props);
    pa_proplist_free(props);
    if (!m_context) {
        RetryIn(kRetryMostUs);
        return;
    }
    pa_context_set_state_callback(m_context, &PulseDevice::OnContextState, this);
    // No server of its own: one that is missing is looked for again later.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) ContextLost();
}

void PulseDevice::ContextLost()
{
    m_ready = false;
    if (m_stream) {
        // It went with the server: nothing to disconnect.
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        m_streamReady = false;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    Say(Silence::NoServer);
    RetryIn(m_retryUs);
    m_retryUs = std::min(2 * m_retryUs, kRetryMostUs);
    Serve();
}

void PulseDevice::Arm(pa_time_event*& timer, double waitUs, pa_time_event_cb_t callback)
{
    const auto us = static_cast<pa_usec_t>(std::max(waitUs, 0.0));
    if (m_context) {
        // On the monotonic clock.
        const pa_usec_t at = pa_rtclock_now() + us;
        if (timer)
            pa_context_rttime_restart(m_context, timer, at);
        else
            timer = pa_context_rttime_new(m_context, at, callback, this);
        return;
    }
    // No context to reach that clock through: the wall clock serves a pause of a second.
    timeval at;
    pa_timeval_add(pa_gettimeofday(&at), us);
    if (timer)
        m_api->time_restart(timer, &at);
    else
        timer = m_api->time_new(m_api, &at, callback, this);
}

void PulseDevice::RetryIn(double waitUs) { Arm(m_retry, waitUs, &PulseDevice::OnRetry); }

void PulseDevice::OnRetry(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    device->m_api->time_restart(device->m_retry, nullptr);
    if (!device->m_context)
        device->Connect();
    else
        device->Serve();
}

void PulseDevice::OnContextState(pa_context* context, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        if (pa_operation* asked =
                pa_context_get_server_info(context, &PulseDevice::OnServerInfo, self))
            pa_operation_unref(asked);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        device->ContextLost();
        break;
    default:
        break;
    }
}

void PulseDevice::OnServerInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    // pipewire-pulse names itself "PulseAudio (on PipeWire x.y.z)".
    device->m_pipeWire = info && info->server_name && std::strstr(info->server_name, "PipeWire");
    device->m_ready = true;
    device->m_retryUs = kRetryFirstUs;
    device->m_streamRetryUs = kRetryFirstUs;
    device->m_streamBlockedUntilUs = 0;
    if (device->m_silence == Silence::NoServer) device->Say(Silence::None);
    device->m_everReady = true;
    device->Serve();
}

bool PulseDevice::Start(Engine& engine)
{
    const LoopLock lock(m_loop);
    m_engine = &engine;
    return true;
}

void PulseDevice::Stop()
{
    if (!m_loop) return;
    const LoopLock lock(m_loop);
    m_engine = nullptr;
    CloseStream();
    for (pa_time_event** timer : {&m_timer, &m_retry}) {
        if (*timer) m_api->time_free(*timer);
        *timer = nullptr;
    }
}

void PulseDevice::Wake()
{
    // No lock: the loop thread serves, however long the server takes to answer it.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

void PulseDevice::OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(fd, &count, sizeof count);
    static_cast<PulseDevice*>(self)->Serve();
}

bool PulseDevice::OpenStream()
{
    if (m_stream) return true;
    if (!m_ready || Now() < m_streamBlockedUntilUs) return false;
    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, Engine::kChannels};
    m_stream = pa_stream_new(m_context, "Brevola", &format, nullptr);
    if (!m_stream) return false;
    pa_stream_set_state_callback(m_stream, &PulseDevice::OnStreamState, this);
    pa_stream_set_underflow_callback(m_stream, &PulseDevice::OnUnderflow, this);
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // Without PA_STREAM_ADJUST_LATENCY the server gives the sink tlength - 2 * minreq, and sends a
    // request only once minreq has been played (with a small minreq it asked every sink cycle).
    attr.minreq = BytesOf(kRequestUs);
    attr.tlength = 2 * attr.minreq + BytesOf(m_pipeWire ? kPipeWireSinkLatencyUs : kSinkLatencyUs);
    // Never waits for a fill, never stops on an underrun: the read position keeps to real time.
    attr.prebuf = 0;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    // Started once the first data is written: a server that began reading at once would play
    // (and count as underruns) a cycle or two of nothing while the first write is on its way.
    const auto flags = PA_STREAM_START_CORKED;
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        StreamRefused();
        return false;
    }
    ++m_serial;
    m_streamReady = false;
    m_writtenEnd = 0;
    m_timingPending = false;
    m_timingAskedUs = -kTimingEveryUs;
    m_reported = false;
    return true;
}

void PulseDevice::CloseStream()
{
    if (!m_stream) return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    m_streamReady = false;
}

void PulseDevice::OnStreamState(pa_stream* stream, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        device->m_streamReady = true;
        device->m_readyUs = device->Now();
        device->m_streamRetryUs = kRetryFirstUs;
        if (device->m_silence == Silence::NoOutput) device->Say(Silence::None);
        device->Serve();
        if (pa_operation* started = pa_stream_cork(stream, 0, nullptr, nullptr))
            pa_operation_unref(started);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED: {
        // One that ran (killed, its sink gone) is asked for again at once; one that never
        // started waits a while before the next try.
        const bool ran = device->m_streamReady;
        device->CloseStream();
        if (!ran && device->m_ready) device->StreamRefused();
        device->Serve();
        break;
    }
    default:
        break;
    }
}

void PulseDevice::StreamRefused()
{
    m_streamBlockedUntilUs = Now() + m_streamRetryUs;
    RetryIn(m_streamRetryUs);
    m_streamRetryUs = std::min(2 * m_streamRetryUs, kRetryMostUs);
    Say(Silence::NoOutput);
}

void PulseDevice::OnUnderflow(pa_stream*, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    if (device->m_engine && device->Now() - device->m_readyUs > kStartUs)
        device->m_underruns.fetch_add(1, std::memory_order_relaxed);
}

void PulseDevice::OnTiming(pa_stream* stream, int success, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    const double now = device->Now();
    const bool stalled = now - device->m_timingAskedUs > kStalledUs;
    device->m_timingPending = false;
    if (!stalled) {
        // Where the stream plays, as of when the server said so: what it has read, less what
        // its sink holds. Taken as it comes; the engine's frame clock smooths the reports.
        // (libpulse's own interpolation fits a rate to them: PipeWire's, a graph cycle apart,
        // made it run a per cent fast or slow, tens of milliseconds off by the next report.) A
        // stream not playing yet (still corked) says nothing of when its frames are heard.
        const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        if (stream == device->m_stream && success && timing && timing->playing &&
            !timing->read_index_corrupt) {
            device->m_reportUs = now - static_cast<double>(timing->transport_usec);
            device->m_reportHeard = timing->read_index / static_cast<std::int64_t>(kFrameBytes) -
                                    FramesOf(static_cast<double>(timing->sink_usec));
            device->m_reportAheadUs =
                static_cast<double>(timing->sink_usec + timing->transport_usec) + kSafetyUs;
            ++device->m_reports;
            device->m_reported = true;
        }
        return;
    }
    // The server answers again after standing still. What it holds of the stream was written
    // for a time that has passed, and where it says it plays is unsettled for a while: a new
    // stream takes over, placed on the frame count as it starts.
    device->CloseStream();
    device->Serve();
}

void PulseDevice::OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    static_cast<PulseDevice*>(self)->Serve();
}

void PulseDevice::Serve()
{
    if (!m_engine) return;
    const double now = Now();
    StreamPosition position;
    const StreamPosition* running = nullptr;
    const bool stalled = m_timingPending && now - m_timingAskedUs > kStalledUs;
    const bool starting = now - m_readyUs < Engine::kStartingUs;
    if (m_stream && m_streamReady && !stalled) {
        running = &position;
        position.steadyUs = now;
        position.stream = m_serial;
        position.written = m_writtenEnd;
        if (m_reported) {
            // On from the last report at the nominal rate.
            position.heard = m_reportHeard + FramesOf(now - m_reportUs);
            position.report = m_reports;
            // Past what the sink has taken, and the time a write takes to get there.
            position.committed = position.heard + FramesOf(m_reportAheadUs);
        } else {
            // No word from the server yet: the first write goes to the stream's start.
            position.timed = false;
        }
        // The position is interpolated between the server's reports; one now and then keeps it
        // true (each is a round trip that wakes this thread, so not one per write).
        // A sink that is still starting (resuming from suspend) reports frames heard before they
        // are: while it starts, asked a few times more, so the first beat goes on a true mapping.
        const double everyUs = !position.timed ? kFirstTimingUs
                               : starting      ? kStartingTimingUs
                                               : kTimingEveryUs;
        if (!m_timingPending && now - m_timingAskedUs >= everyUs) {
            if (pa_operation* asked =
                    pa_stream_update_timing_info(m_stream, &PulseDevice::OnTiming, this)) {
                pa_operation_unref(asked);
                m_timingAskedUs = now;
                m_timingPending = true;
            }
        }
    }
    const double waitUs = m_engine->Service(running);
    // Until the server has said where it plays, ask again soon; while it starts, now and then.
    if (running && !position.timed)
        Schedule(kFirstTimingUs);
    else if (running && starting && (waitUs < 0 || waitUs > kStartingTimingUs))
        Schedule(kStartingTimingUs);
    else
        Schedule(waitUs);
}

void PulseDevice::Schedule(double waitUs)
{
    if (waitUs < 0 || !m_stream) {
        if (m_timer) m_api->time_restart(m_timer, nullptr);
        return;
    }
    Arm(m_timer, waitUs, &PulseDevice::OnTimer);
}

void PulseDevice::Write(std::int64_t frame, const float* samples, std::int64_t frames)
{
    if (!m_stream || frame < 0 || frames <= 0) return;
    const std::size_t count = static_cast<std::size_t>(frames) * Engine::kChannels;
    if (m_pcm.size() < count) m_pcm.resize(count);
    // Rounded half away from zero by hand: a loop the compiler can vectorise, with no call
    // into the maths library per sample.
    for (std::size_t i = 0; i < count; ++i) {
        const float scaled = std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f;
        m_pcm[i] = static_cast<std::int16_t>(scaled + (scaled < 0.0f ? -0.5f : 0.5f));
    }
    pa_stream_write(m_stream, m_pcm.data(), count * sizeof(std::int16_t), nullptr,
                    static_cast<std::int64_t>(frame * kFrameBytes), PA_SEEK_ABSOLUTE);
    m_writtenEnd = std::max(m_writtenEnd, frame + frames);
}

}  // namespace platform::audio
