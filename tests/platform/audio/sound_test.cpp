/*
 * Tests that Sound opens only readable sound files and refuses the rest, reports its frames and a
 * default volume of 100, converts a 44.1 kHz file to the engine's 48 kHz, and plays a stereo file
 * as the mean of its channels. Sounds play through the fixture's offline device, and the checks
 * read the rendered frames. A last test reads the two shipped beat clicks with libsndfile to check
 * their format, length, level and brightness.
 */
#include "platform/audio/sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "audiotest.h"

namespace platform::audio::test {
namespace {

using SoundTest = OfflineEngineTest;

// A tone at `level` that starts at phase zero; 1000 Hz at 44100 Hz gives about 44.1 samples a
// cycle.
std::vector<float> Sine(double hz, int frames, int sampleRate, float level = 0.5f)
{
    std::vector<float> out(frames);
    for (int i = 0; i < frames; ++i)
        out[i] = level * float(std::sin(2.0 * std::numbers::pi * hz * i / sampleRate));
    return out;
}

TEST_F(SoundTest, WhatIsNotASoundFileGivesNothing)
{
    const auto dir = TempDir();
    std::ofstream(dir / "notes.txt") << "This is not audio, just some text.\n";
    std::ofstream(dir / "empty.wav");
    std::ofstream(dir / "fake.wav") << "RIFF\x10\0\0\0WAVEfmt garbage";
    // A folder named like a sound file must be refused like any file that cannot be read.
    std::filesystem::create_directory(dir / "folder.wav");
    for (const char* name : {"missing.wav", "notes.txt", "empty.wav", "fake.wav", "folder.wav"}) {
        EXPECT_EQ(Sound::Open(dir / name), nullptr) << name;
        EXPECT_EQ(OpenAsSound(FolderItem(dir / name)), nullptr) << name;
    }
    EXPECT_EQ(Sound::Open(""), nullptr);
}

TEST_F(SoundTest, OpenAsSoundOpensTheItemsFile)
{
    WriteWav(TempDir() / "beep.wav", Sine(1000, 480, kRate), kRate);
    auto sound = OpenAsSound(FolderItem(TempDir() / "beep.wav"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Frames(), 480);
    EXPECT_EQ(sound->Volume(), 100);
}

TEST_F(SoundTest, A44100HzFileIsResampledTo48000Hz)
{
    // One second of a 1 kHz tone at 44.1 kHz: one second, still 1 kHz, at 48 kHz.
    WriteWav(TempDir() / "tone.wav", Sine(1000, 44100, 44100), 44100);
    auto sound = Sound::Open(TempDir() / "tone.wav");
    ASSERT_NE(sound, nullptr);
    // 44100 frames at 44.1 kHz become 44100 × 48000 / 44100 = 48000 frames, give or take one at
    // the edges.
    EXPECT_NEAR(sound->Frames(), 48000, 1);

    sound->Play();
    const auto out = RenderLeft(49000);
    // The first and last 1000 frames are left out, so the edges of the conversion do not skew
    // pitch or level.
    const std::vector<float> middle(out.begin() + 1000, out.begin() + 47000);
    EXPECT_NEAR(PitchByZeroCrossings(middle, kRate), 1000.0, 0.5);
    // A sine peaking at 0.5 has an RMS of 0.5/√2, about 0.354.
    EXPECT_NEAR(Rms(out, 1000, 47000), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_LT(Rms(out, 48100, 49000), 1e-4);
}

TEST_F(SoundTest, AStereoFileIsMixedToBothChannels)
{
    // Left 0.4, right 0.2: the voice plays their mean on both sides.
    std::vector<float> stereo;
    for (int i = 0; i < 100; ++i) stereo.insert(stereo.end(), {0.4f, 0.2f});
    WriteWav(TempDir() / "stereo.wav", stereo, kRate, 2);
    auto sound = Sound::Open(TempDir() / "stereo.wav");
    ASSERT_NE(sound, nullptr);
    sound->Play();
    // The output is interleaved, so samples 100 and 101 are frame 50's left and right: (0.4 + 0.2)
    // / 2 = 0.3.
    const auto out = offline->Render(100);
    EXPECT_NEAR(out[100], 0.3f, 1e-3);
    EXPECT_NEAR(out[101], 0.3f, 1e-3);
}

// The beat sounds as shipped: short 48 kHz mono clicks, the accent the brighter one.
TEST_F(SoundTest, BeatSoundsAreShortClicksAndTheAccentIsBrighter)
{
    const std::filesystem::path dir = BREVOLA_SOURCE_RESOURCES;
    double crossingRate[2] = {};
    const char* names[2] = {"freshtick.wav", "freshtock.wav"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        SF_INFO info{};
        SNDFILE* file = sf_open((dir / names[i]).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> samples(info.frames);
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        EXPECT_LT(info.frames, 48000 / 20);  // under 50 ms
        EXPECT_GT(Peak(samples), 0.5f);
        int crossings = 0;
        // Sign changes per sample stand in for brightness, so the tick must change sign over 1.5
        // times as often as the tock.
        for (std::size_t k = 1; k < samples.size(); ++k)
            crossings += (samples[k - 1] < 0) != (samples[k] < 0);
        crossingRate[i] = double(crossings) / samples.size();
        EXPECT_NE(Sound::Open(dir / names[i]), nullptr);
    }
    EXPECT_GT(crossingRate[0], 1.5 * crossingRate[1]);
}

}  // namespace
}  // namespace platform::audio::test
