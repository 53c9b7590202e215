#include "platform/audio/offlinedevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/engine.h"

namespace platform::audio {

OfflineDevice::OfflineDevice(int sampleRate, int periodFrames, int marginFrames)
    : m_sampleRate(sampleRate), m_period(std::max(periodFrames, 1)),
      m_margin(std::max(marginFrames, 0))
{}

bool OfflineDevice::Start(Engine& engine)
{
    m_engine = &engine;
    return true;
}

void OfflineDevice::Stop()
{
    m_engine = nullptr;
    m_open = false;
}

void OfflineDevice::Observe(const AudioEvent& event) { m_events.push_back(event); }

void OfflineDevice::Wake() { Serve(false); }

void OfflineDevice::Serve(bool timed)
{
    // A Write inside Service may not serve again; the device thread it stands for is busy.
    if (!m_engine || m_serving) return;
    m_serving = true;
    StreamPosition position;
    position.heard = m_read;
    position.committed = m_read + m_margin;
    position.steadyUs = m_engine->SteadyMicroseconds();
    // Only a period's start says when its frame is heard; a wake-up comes between two.
    position.timed = timed;
    const bool wasOpen = m_open;
    m_engine->Service(m_open ? &position : nullptr);
    // A stream just opened is served at once, as a real one is when it gets ready.
    if (!wasOpen && m_open) m_engine->Service(&position);
    m_serving = false;
}

void OfflineDevice::OpenStream()
{
    m_open = true;
    m_bufferStart = m_read;
    m_writtenEnd = m_read;
    m_buffer.clear();
}

void OfflineDevice::CloseStream()
{
    m_open = false;
    m_buffer.clear();
}

void OfflineDevice::Write(std::int64_t frame, const float* samples, std::int64_t frames)
{
    const std::int64_t taken = m_read + m_margin;
    if (frame < taken) {
        const std::int64_t lost = std::min(frames, taken - frame);
        m_lost += lost;
        samples += lost * Engine::kChannels;
        frames -= lost;
        frame += lost;
    }
    if (frames <= 0) return;
    const std::int64_t end = frame + frames;
    const std::size_t need = static_cast<std::size_t>(end - m_bufferStart) * Engine::kChannels;
    if (m_buffer.size() < need) m_buffer.resize(need, 0.0f);
    std::copy(samples, samples + frames * Engine::kChannels,
              m_buffer.begin() + (frame - m_bufferStart) * Engine::kChannels);
    m_writtenEnd = std::max(m_writtenEnd, end);
    m_writtenFrames += frames;
}

std::vector<float> OfflineDevice::Render(std::int64_t frames)
{
    std::vector<float> out(
        static_cast<std::size_t>(std::max<std::int64_t>(frames, 0)) * Engine::kChannels, 0.0f);
    for (std::int64_t done = 0; done < frames;) {
        if (m_read >= m_nextServe) {
            Serve(true);
            m_nextServe = m_read + m_period;
        }
        const std::int64_t step = std::min(frames - done, m_nextServe - m_read);
        if (m_open) {
            // Heard: what the buffer holds; a frame never written is an underrun.
            if (m_read + step > m_writtenEnd) ++m_underruns;
            const std::int64_t have = std::clamp<std::int64_t>(m_writtenEnd - m_read, 0, step);
            const auto from = m_buffer.begin() + (m_read - m_bufferStart) * Engine::kChannels;
            std::copy(from, from + have * Engine::kChannels,
                      out.begin() + done * Engine::kChannels);
        }
        m_read += step;
        done += step;
        // Frames heard are gone from the server's buffer.
        if (m_open && m_read - m_bufferStart > 1 << 16) {
            const std::int64_t drop = std::min(m_read, m_writtenEnd) - m_bufferStart;
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + drop * Engine::kChannels);
            m_bufferStart += drop;
        }
    }
    return out;
}

}  // namespace platform::audio
