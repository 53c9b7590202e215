#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/engine.h"
#include "platform/audio/offlinedevice.h"

namespace platform::audio::test {

constexpr int kRate = 48000;

// A private folder, unique to this process and test, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        m_path = std::filesystem::temp_directory_path() /
                 ("brevola-audio-" + std::to_string(::getpid()) + "-" + test);
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// An engine over an offline device, installed as the current engine for the test.
class OfflineEngineTest : public ::testing::Test {
protected:
    OfflineEngineTest()
    {
        auto device = std::make_unique<OfflineDevice>(kRate, 512);
        offline = device.get();
        // The steady clock keeps to the frames rendered, as a real one keeps to the sink.
        engine = std::make_unique<Engine>(std::move(device),
                                          [this] { return offline->ReadFrame() * 1e6 / kRate; });
        Engine::SetCurrent(engine.get());
    }
    ~OfflineEngineTest() override { Engine::SetCurrent(nullptr); }

    // The left channel of the next `frames` frames.
    std::vector<float> RenderLeft(std::int64_t frames)
    {
        const std::vector<float> stereo = offline->Render(frames);
        std::vector<float> left(stereo.size() / 2);
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
        return left;
    }

    std::filesystem::path TempDir() const { return m_temp.Path(); }

    OfflineDevice* offline = nullptr;
    std::unique_ptr<Engine> engine;

private:
    TempFolder m_temp;
};

// Writes interleaved float samples as a 16-bit WAV.
inline void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples,
                     int sampleRate, int channels = 1)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
    sf_close(file);
}

inline double Rms(const std::vector<float>& samples, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

inline float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

// Frequency from the upward zero crossings, each placed between its two samples by linear
// interpolation: (crossings - 1) periods between the first and the last.
inline double PitchByZeroCrossings(const std::vector<float>& samples, int sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f) {
            const double at = double(i - 1) + samples[i - 1] / double(samples[i - 1] - samples[i]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * sampleRate / (last - first);
}

}  // namespace platform::audio::test
