#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/engine.h"
#include "platform/audio/offlinedevice.h"

namespace platform::audio::test {

// An engine over an offline device whose read position moves when the test says, on a steady
// clock of the test's own, installed as the current engine. The stream is held open, as a
// running timer holds it. Nothing sleeps.
class ClockedStream {
public:
    static constexpr double kStartUs = 5e9;

    explicit ClockedStream(int rate = 48000, int bufferFrames = 512, int marginFrames = 0,
                           bool hold = true)
        : m_bufferFrames(bufferFrames), m_usPerFrame(1e6 / rate)
    {
        auto device = std::make_unique<OfflineDevice>(rate, bufferFrames, marginFrames);
        this->device = device.get();
        m_engine = std::make_unique<Engine>(std::move(device), [this] { return nowUs; });
        engine = m_engine.get();
        Engine::SetCurrent(engine);
        if (hold) engine->HoldStream();
    }
    ~ClockedStream() { Engine::SetCurrent(nullptr); }

    double UsPerFrame() const { return m_usPerFrame; }

    // The server reads one buffer on at atUs.
    void CallbackAt(double atUs)
    {
        nowUs = atUs;
        const std::int64_t from = device->ReadFrame();
        const std::vector<float> heard = device->Render(m_bufferFrames);
        for (std::size_t i = 0; i < heard.size(); ++i) {
            if (heard[i] == 0.0f) continue;
            ++loudSamples;
            const std::int64_t frame = from + static_cast<std::int64_t>(i / 2);
            if (frame - m_lastLoud > kQuietFrames) onsets.push_back(frame);
            m_lastLoud = frame;
        }
    }

    // The reads of a stream whose frame F is heard at zeroUs + F x (frame time, longer by ppm),
    // each late by delayUs(read number), up to untilUs; the clock then reads untilUs.
    void Run(double zeroUs, double untilUs, double ppm = 0,
             const std::function<double(std::int64_t)>& delayUs = {})
    {
        for (std::int64_t k = 0;; ++k) {
            const double frame = static_cast<double>(device->ReadFrame());
            const double at =
                zeroUs + frame * m_usPerFrame * (1.0 + ppm * 1e-6) + (delayUs ? delayUs(k) : 0.0);
            if (at > untilUs) break;
            CallbackAt(std::max(at, nowUs));
        }
        nowUs = untilUs;
    }

    double nowUs = kStartUs;
    std::int64_t loudSamples = 0;  // heard so far
    // Frames where a sound began, after kQuietFrames of silence.
    static constexpr std::int64_t kQuietFrames = 2400;
    std::vector<std::int64_t> onsets;
    OfflineDevice* device = nullptr;
    Engine* engine = nullptr;

private:
    int m_bufferFrames;
    double m_usPerFrame;
    std::int64_t m_lastLoud = -kQuietFrames - 1;
    std::unique_ptr<Engine> m_engine;
};

}  // namespace platform::audio::test
