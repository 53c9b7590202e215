// Sounds and notes in virtual time: what the headless backend records of the audio.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>
#include <vector>

#include "platform/audio/engine.h"
#include "platform/audio/sound.h"
#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

using platform::headless::HeadlessBackend;
using Kind = platform::audio::AudioEvent::Kind;

// A short 16-bit mono click, written as a plain WAV file.
std::filesystem::path WriteClick(const std::filesystem::path& path)
{
    // 441 samples at 44100 Hz make 10 ms of constant level; the RIFF size is the 36 header bytes
    // after it plus the data.
    const std::uint32_t rate = 44100;
    std::vector<std::int16_t> samples(441, 8000);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Byte rate is rate × 2 for mono 16-bit samples; then come a block align of 2 bytes and 16
    // bits per sample.
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    return path;
}

class HeadlessAudioTest : public ::testing::Test {
protected:
    HeadlessAudioTest()
    {
        // The folder name holds the process id and test name, so parallel runs and separate tests
        // never share it.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("brevola-headless-audio-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::create_directories(m_dir);
    }
    ~HeadlessAudioTest() override { std::filesystem::remove_all(m_dir); }

    double Ms(double timeUs) const
    {
        // Turns a virtual time into milliseconds since the backend's start, so an event 250 ms in
        // reads as 250.
        return (timeUs - HeadlessBackend::kStartMicroseconds) / 1000.0;
    }

    // The backend is built before each test body and installs its audio engine as the current one,
    // as the last test checks.
    HeadlessBackend backend;
    std::filesystem::path m_dir;
};

TEST_F(HeadlessAudioTest, EveryPlayIsRecordedAtTheVirtualTimeOfItsHandler)
{
    auto sound = platform::Sound::Open(WriteClick(m_dir / "click.wav"));
    ASSERT_NE(sound, nullptr);
    platform::Timer beat;
    beat.SetPeriod(250);
    int beats = 0;
    beat.Action = [&] {
        sound->SetVolume(++beats * 10);
        sound->Play();
    };
    // Advancing 1000 ms fires the 250 ms timer four times, and each handler raises the volume by
    // 10.
    backend.Advance(1000);

    const auto& events = backend.AudioEvents();
    ASSERT_EQ(events.size(), 4u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].event.kind, Kind::Sound);
        EXPECT_EQ(Ms(events[i].timeUs), 250.0 * (i + 1));
        EXPECT_EQ(events[i].event.volume, static_cast<int>(i + 1) * 10);
        // 12000 frames per 250 ms means 48000 frames per second, so the audio stream is rendered
        // in step with virtual time.
        EXPECT_EQ(events[i].event.frame, 12000 * static_cast<std::int64_t>(i + 1))
            << "stream in step";
    }
    EXPECT_EQ(backend.AudioFrames(), 48000);
}

TEST_F(HeadlessAudioTest, NotePlayerNotesAreRecordedWithInstrumentAndVelocity)
{
    auto player = std::make_shared<platform::NotePlayer>();
    player->SetInstrument(80);
    // A note takes the virtual time of its PlayNote call: 10 ms, then 10 + 490 = 500 ms.
    backend.Advance(10);
    player->PlayNote(69, 127);
    backend.Advance(490);
    player->PlayNote(69, 0);

    const auto& events = backend.AudioEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event.kind, Kind::Note);
    EXPECT_EQ(events[0].event.note, 69);
    EXPECT_EQ(events[0].event.velocity, 127);
    EXPECT_EQ(events[0].event.instrument, 80);
    EXPECT_EQ(Ms(events[0].timeUs), 10);
    EXPECT_EQ(events[1].event.velocity, 0);
    EXPECT_EQ(Ms(events[1].timeUs), 500);
}

TEST_F(HeadlessAudioTest, BackendInstallsItsEngineAndRestoresThePreviousOne)
{
    auto* outer = platform::audio::Engine::Current();
    EXPECT_EQ(outer, &backend.AudioEngine());
    {
        // While the inner backend lives, its engine is current; its destruction puts the outer
        // engine back.
        HeadlessBackend inner;
        EXPECT_EQ(platform::audio::Engine::Current(), &inner.AudioEngine());
    }
    EXPECT_EQ(platform::audio::Engine::Current(), outer);
}

}  // namespace
