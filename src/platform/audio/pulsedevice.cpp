#include "platform/audio/pulsedevice.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/engine.h"

namespace platform::audio {

namespace {
// 16 bits are plenty for a click and a note, and half the data of floats: the server hands
// back every block it has played, each a wake-up here.
constexpr std::size_t kFrameBytes = sizeof(std::int16_t) * Engine::kChannels;
// The server's underflow at a stream's start is its buffer filling, not a gap.
constexpr double kStartUs = 500'000;
constexpr double kTimingEveryUs = 1'000'000;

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
    if (!device->Connect()) return nullptr;
    return device;
}

bool PulseDevice::Connect()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) return false;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Brevola");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "brevola");
    m_context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Brevola", props);
    pa_proplist_free(props);
    if (!m_context) return false;
    pa_context_set_state_callback(m_context, &PulseDevice::OnContextState, this);
    // No server of its own: a desktop without one gets the null device.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (pa_threaded_mainloop_start(m_loop) < 0) return false;
    pa_threaded_mainloop_lock(m_loop);
    pa_context_state_t state;
    while ((state = pa_context_get_state(m_context)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state))
        pa_threaded_mainloop_wait(m_loop);
    if (state == PA_CONTEXT_READY) {
        const char* server = pa_context_get_server(m_context);
        m_name = std::string("PulseAudio: ") + (server ? server : "default");
        if (pa_operation* asked =
                pa_context_get_server_info(m_context, &PulseDevice::OnServerInfo, this)) {
            while (pa_operation_get_state(asked) == PA_OPERATION_RUNNING)
                pa_threaded_mainloop_wait(m_loop);
            pa_operation_unref(asked);
        }
    }
    pa_threaded_mainloop_unlock(m_loop);
    return state == PA_CONTEXT_READY;
}

PulseDevice::~PulseDevice()
{
    Stop();
    if (m_loop) pa_threaded_mainloop_stop(m_loop);
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    if (m_loop) pa_threaded_mainloop_free(m_loop);
}

void PulseDevice::OnContextState(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<PulseDevice*>(self)->m_loop, 0);
}

void PulseDevice::OnServerInfo(pa_context*, const pa_server_info* info, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    // pipewire-pulse names itself "PulseAudio (on PipeWire x.y.z)".
    device->m_pipeWire = info && info->server_name && std::strstr(info->server_name, "PipeWire");
    pa_threaded_mainloop_signal(device->m_loop, 0);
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
    if (m_timer) {
        pa_threaded_mainloop_get_api(m_loop)->time_free(m_timer);
        m_timer = nullptr;
    }
}

void PulseDevice::Wake()
{
    const LoopLock lock(m_loop);
    Serve();
}

void PulseDevice::OpenStream()
{
    if (m_stream || !m_context || pa_context_get_state(m_context) != PA_CONTEXT_READY) return;
    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, Engine::kChannels};
    m_stream = pa_stream_new(m_context, "Brevola", &format, nullptr);
    if (!m_stream) return;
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
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_START_CORKED);
    if (pa_stream_connect_playback(m_stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        pa_stream_unref(m_stream);
        m_stream = nullptr;
        return;
    }
    m_base = m_writtenEnd;
    m_timingAskedUs = -kTimingEveryUs;
}

void PulseDevice::CloseStream()
{
    if (!m_stream) return;
    pa_stream_set_state_callback(m_stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
    m_stream = nullptr;
    // The next stream's frames come after all of this one's.
    m_writtenEnd += kRate;
}

void PulseDevice::OnStreamState(pa_stream* stream, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        if (device->m_engine) device->m_readyUs = device->m_engine->SteadyMicroseconds();
        device->Serve();
        if (pa_operation* started = pa_stream_cork(stream, 0, nullptr, nullptr))
            pa_operation_unref(started);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        device->CloseStream();
        break;
    default:
        break;
    }
}

void PulseDevice::OnUnderflow(pa_stream*, void* self)
{
    auto* device = static_cast<PulseDevice*>(self);
    if (device->m_engine && device->m_engine->SteadyMicroseconds() - device->m_readyUs > kStartUs)
        ++device->m_underruns;
}

void PulseDevice::OnTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self)
{
    static_cast<PulseDevice*>(self)->Serve();
}

void PulseDevice::Serve()
{
    if (!m_engine) return;
    StreamPosition position;
    const StreamPosition* running = nullptr;
    if (m_stream && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
        running = &position;
        position.steadyUs = m_engine->SteadyMicroseconds();
        pa_usec_t played = 0;
        const pa_timing_info* timing = pa_stream_get_timing_info(m_stream);
        if (timing && pa_stream_get_time(m_stream, &played) == 0) {
            const auto frames = [](double us) {
                return static_cast<std::int64_t>(std::floor(us * kRate / 1e6));
            };
            position.heard = m_base + frames(static_cast<double>(played));
            // Past what the sink has taken, and the time a write takes to get there.
            position.committed =
                position.heard +
                frames(static_cast<double>(timing->sink_usec + timing->transport_usec) + kSafetyUs);
        } else {
            // No word from the server yet: the first write goes to the stream's start.
            position.heard = position.committed = m_base;
            position.timed = false;
        }
    }
    // The position is interpolated between the server's reports; one now and then keeps it true
    // (each is a round trip that wakes this thread, so not one per write).
    // While the stream starts its clock settles: ask often, so the first beat is placed on a
    // true mapping.
    const bool settling =
        running && (!position.timed || position.steadyUs - m_readyUs < FrameClock::kSettlingUs);
    if (running && position.steadyUs - m_timingAskedUs >= (settling ? 5'000 : kTimingEveryUs)) {
        m_timingAskedUs = position.steadyUs;
        if (pa_operation* asked = pa_stream_update_timing_info(m_stream, nullptr, nullptr))
            pa_operation_unref(asked);
    }
    const double waitUs = m_engine->Service(running);
    RestoreWriteIndex();
    // Until the server has said where it plays, and while the clock settles, ask again soon.
    Schedule(settling && (waitUs < 0 || waitUs > 5'000) ? 5'000 : waitUs);
}

void PulseDevice::Schedule(double waitUs)
{
    if (waitUs < 0 || !m_stream) {
        if (m_timer) pa_context_rttime_restart(m_context, m_timer, PA_USEC_INVALID);
        return;
    }
    const pa_usec_t at = pa_rtclock_now() + static_cast<pa_usec_t>(waitUs);
    if (m_timer)
        pa_context_rttime_restart(m_context, m_timer, at);
    else
        m_timer = pa_context_rttime_new(m_context, at, &PulseDevice::OnTimer, this);
}

void PulseDevice::Write(std::int64_t frame, const float* samples, std::int64_t frames)
{
    if (!m_stream || frame < m_base || frames <= 0) return;
    const auto send = [this](std::int64_t at, const float* data, std::int64_t count) {
        const std::size_t samples = static_cast<std::size_t>(count) * Engine::kChannels;
        if (m_pcm.size() < samples) m_pcm.resize(samples);
        // Rounded half away from zero by hand: a loop the compiler can vectorise, with no call
        // into the maths library per sample.
        for (std::size_t i = 0; i < samples; ++i) {
            const float scaled = std::clamp(data[i], -1.0f, 1.0f) * 32767.0f;
            m_pcm[i] = static_cast<std::int16_t>(scaled + (scaled < 0.0f ? -0.5f : 0.5f));
        }
        pa_stream_write(m_stream, m_pcm.data(), samples * sizeof(std::int16_t), nullptr,
                        static_cast<std::int64_t>((at - m_base) * kFrameBytes), PA_SEEK_ABSOLUTE);
    };
    send(frame, samples, frames);
    const std::int64_t end = frame + frames;
    m_indexAtEnd = end >= m_writtenEnd;
    if (m_indexAtEnd) {
        m_writtenEnd = end;
        std::copy(samples + (frames - 1) * Engine::kChannels, samples + frames * Engine::kChannels,
                  m_lastFrame);
    }
}

void PulseDevice::RestoreWriteIndex()
{
    // The server plays up to its write index only, and a write leaves that at its end: unless a
    // write at the end followed, the last frame goes again, so what lies beyond the rewritten
    // span still counts.
    if (m_stream && !m_indexAtEnd) {
        const std::int64_t end = m_writtenEnd;
        Write(end - 1, m_lastFrame, 1);
    }
    m_indexAtEnd = true;
}

}  // namespace platform::audio
