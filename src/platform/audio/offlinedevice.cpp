/*
 * Models a sound server in virtual, frame-counted time for tests. Render moves the wall clock on,
 * serves the engine at each period start and copies out what the stream holds up to its write
 * index. Write places samples at absolute frames, drops any that fall before read plus margin and
 * records each write as a block. Serve hands the engine a StreamPosition built from this state.
 * The server, stream and stall controls change that state and then serve at once. Nothing is
 * served until Start supplies an engine.
 */
#include "platform/audio/offlinedevice.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/engine.h"

namespace platform::audio {

// A period of at least 1 keeps Render advancing.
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
    // With no engine, every later Serve returns at once.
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
    const auto serve = [&] {
        // A null position tells the engine no stream runs.
        if (!m_open || m_stalled) return m_engine->Service(nullptr);
        // Only a period's start says when its frame is heard; a wake-up comes between two.
        if (timed && --m_periodsToReport <= 0) {
            m_periodsToReport = m_reportEvery;
            ++m_reports;
            m_reportError = m_misreports > 0 ? m_misreportFrames : 0;
            m_misreports = std::max(m_misreports - 1, 0);
        }
        StreamPosition position;
        position.heard = m_read + m_reportError;
        // Committed matches the threshold below which Write drops frames.
        position.committed = position.heard + m_margin;
        position.written = m_writtenEnd;
        position.stream = m_serial;
        position.steadyUs = m_engine->SteadyMicroseconds();
        position.timed = timed;
        position.report = m_reports;
        return m_engine->Service(&position);
    };
    const bool wasOpen = m_open;
    serve();
    // A stream just opened is served at once, as a real one is when it gets ready.
    if (!wasOpen && m_open) serve();
    m_serving = false;
}

bool OfflineDevice::OpenStream()
{
    if (!m_running) return false;
    m_open = true;
    // A new serial tells the engine the stream is new.
    ++m_serial;
    ++m_streams;
    // The stream starts at the wall clock, so its frames equal rendered frames until a stall.
    m_read = m_wall;
    m_bufferStart = m_writtenEnd = m_writeIndex = m_read;
    m_buffer.clear();
    m_blocks.clear();
    return true;
}

void OfflineDevice::CloseStream()
{
    m_open = false;
    m_buffer.clear();
    m_blocks.clear();
}

void OfflineDevice::SetServerRunning(bool running)
{
    m_running = running;
    if (!running) {
        CloseStream();
        // A stall ends with the server.
        m_stalled = false;
    } else {
        Serve(false);
    }
}

void OfflineDevice::KillStream()
{
    CloseStream();
    Serve(false);
}

void OfflineDevice::SetStalled(bool stalled)
{
    m_stalled = stalled;
    // Resuming serves timed, so it counts toward the report countdown.
    if (!stalled) Serve(true);
}

void OfflineDevice::Misreport(std::int64_t frames, int reports)
{
    m_misreportFrames = frames;
    m_misreports = reports;
}

float* OfflineDevice::At(std::int64_t frame)
{
    // Frame must be at or after m_bufferStart.
    return m_buffer.data() + (frame - m_bufferStart) * Engine::kChannels;
}

void OfflineDevice::Write(std::int64_t frame, const float* samples, std::int64_t frames)
{
    const std::int64_t taken = m_read + m_margin;
    if (frame < taken) {
        // Example: read 1000, margin 256, a 100-frame write at 1200 loses 56 frames and keeps 1256
        // to 1300.
        const std::int64_t lost = std::min(frames, taken - frame);
        m_lost += lost;
        samples += lost * Engine::kChannels;
        frames -= lost;
        frame += lost;
    }
    if (frames <= 0) return;
    const std::int64_t end = frame + frames;
    const std::int64_t bufferEnd =
        std::max(end, m_bufferStart + static_cast<std::int64_t>(m_buffer.size()) / 2);
    m_buffer.resize(static_cast<std::size_t>(bufferEnd - m_bufferStart) * Engine::kChannels, 0.0f);

    // A block the write ends inside keeps its tail, holding the block's first frames.
    std::vector<std::pair<Block, std::vector<float>>> tails;
    for (const Block& block : m_blocks) {
        if (block.start < end && block.end > end) {
            const std::int64_t from = std::max(block.start, m_bufferStart);
            tails.push_back({Block{end, block.end},
                             std::vector<float>(At(from), At(from + (block.end - end)))});
        }
    }
    std::copy(samples, samples + frames * Engine::kChannels, At(frame));
    for (const auto& [tail, copy] : tails) std::copy(copy.begin(), copy.end(), At(tail.start));

    std::vector<Block> kept;
    for (const Block& block : m_blocks) {
        // Older blocks are cut around the new write, which becomes a block of its own.
        if (block.start < frame) kept.push_back({block.start, std::min(block.end, frame)});
        if (block.end > end) kept.push_back({std::max(block.start, end), block.end});
    }
    kept.push_back({frame, end});
    m_blocks = std::move(kept);
    // A write ending before an earlier one pulls the write index back, so what lies beyond it
    // plays as silence.
    m_writeIndex = end;
    m_writtenEnd = std::max(m_writtenEnd, end);
    m_writtenFrames += frames;
}

std::vector<float> OfflineDevice::Render(std::int64_t frames)
{
    std::vector<float> out(
        static_cast<std::size_t>(std::max<std::int64_t>(frames, 0)) * Engine::kChannels, 0.0f);
    for (std::int64_t done = 0; done < frames;) {
        if (m_wall >= m_nextServe) {
            Serve(true);
            m_nextServe = m_wall + m_period;
        }
        // Period 512, Render(1000) from 0: serve, step 512, serve, step 488.
        const std::int64_t step = std::min(frames - done, m_nextServe - m_wall);
        if (m_open && !m_stalled) {
            // Heard: what the buffer holds up to the write index; past it the server has
            // nothing to play.
            if (m_read + step > m_writeIndex) ++m_underruns;
            const std::int64_t have = std::clamp<std::int64_t>(m_writeIndex - m_read, 0, step);
            std::copy(At(m_read), At(m_read + have), out.begin() + done * Engine::kChannels);
            // The read moves a full step even past the write index.
            m_read += step;
            // Frames heard are gone from the server's buffer.
            std::erase_if(m_blocks, [this](const Block& block) { return block.end <= m_read; });
            std::int64_t keep = std::min(m_read, m_writeIndex);
            for (const Block& block : m_blocks) keep = std::min(keep, block.start);
            // Frames are trimmed only once over 65536 can go, which avoids shifting the vector at
            // every step.
            if (keep - m_bufferStart > 1 << 16) {
                m_buffer.erase(m_buffer.begin(),
                               m_buffer.begin() + (keep - m_bufferStart) * Engine::kChannels);
                m_bufferStart = keep;
            }
        }
        // Wall time runs on while closed or stalled.
        m_wall += step;
        done += step;
    }
    return out;
}

}  // namespace platform::audio
