/*
 * Drives the audio engine over an offline device that renders on demand, so sample positions can
 * be checked exactly. Test sounds are written as WAV files into the fixture's temporary folder and
 * opened as Sound objects. The tests cover sample-exact PlayAt, Play at the next buffer, late
 * plays, voices adding up, volume, voices outliving their Sound, and the voice limit. The rest
 * check an engine with no device or a null device, and how Engine::Current is kept.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

#include "audiotest.h"
#include "platform/audio/nulldevice.h"
#include "platform/audio/sound.h"
#include "platform/audio/synth.h"

namespace platform::audio::test {
namespace {

// Index of the first sample that is not silent, or -1.
std::int64_t FirstSound(const std::vector<float>& samples)
{
    auto it = std::find_if(samples.begin(), samples.end(), [](float s) { return s != 0.0f; });
    // Returns -1 when the whole buffer is silent.
    return it == samples.end() ? -1 : it - samples.begin();
}

class EngineTest : public OfflineEngineTest {
protected:
    // A sound of one full-scale-ish sample and then silence, so its start is exact to the frame.
    std::shared_ptr<Sound> Impulse()
    {
        std::vector<float> samples(64, 0.0f);
        // The single 0.5 sample marks the start; the peak of two voices stacked on it is 1.0.
        samples[0] = 0.5f;
        WriteWav(TempDir() / "impulse.wav", samples, kRate);
        return Sound::Open(TempDir() / "impulse.wav");
    }
    // A steady level, to see voices add up.
    std::shared_ptr<Sound> Block(int frames)
    {
        WriteWav(TempDir() / "block.wav", std::vector<float>(frames, 0.25f), kRate);
        return Sound::Open(TempDir() / "block.wav");
    }
};

TEST_F(EngineTest, PlayAtLandsOnTheExactFrame)
{
    auto sound = Impulse();
    ASSERT_NE(sound, nullptr);
    // Inside a buffer, on its edges, and in a later buffer than the next one.
    for (std::int64_t frame : {0, 1, 511, 512, 513, 1000, 48007}) {
        SCOPED_TRACE(frame);
        // Each round renders and so advances the read position; the target is taken relative to
        // it.
        const std::int64_t start = offline->ReadFrame();
        sound->PlayAt(start + frame);
        // Rendering 600 frames past the target covers the whole 64-frame impulse.
        EXPECT_EQ(FirstSound(RenderLeft(frame + 600)), frame);
        EXPECT_EQ(offline->Events().back().frame, start + frame);
    }
    EXPECT_EQ(engine->LatePlays(), 0);
}

TEST_F(EngineTest, PlayStartsAtTheNextBuffer)
{
    auto sound = Impulse();
    RenderLeft(1000);
    // After 1000 rendered frames, Play starts at frame 1000, the first frame of the next render.
    sound->Play();
    EXPECT_EQ(FirstSound(RenderLeft(512)), 0);
    ASSERT_EQ(offline->Events().size(), 1u);
    EXPECT_EQ(offline->Events()[0].frame, 1000);
    EXPECT_EQ(offline->Events()[0].name, "impulse.wav");
    EXPECT_EQ(engine->LatePlays(), 0);
}

TEST_F(EngineTest, APlayWhoseFrameHasPassedStartsAtTheNextBufferAndIsCounted)
{
    auto sound = Impulse();
    RenderLeft(2048);
    // Frame 100 has already passed at read position 2048, so it is late and moves to 2048. Both
    // voices then sum to 0.5 + 0.5 = 1.0.
    sound->PlayAt(100);
    sound->PlayAt(2048);  // exactly now: on time
    const auto out = RenderLeft(512);
    EXPECT_EQ(FirstSound(out), 0);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // both voices start on the buffer's first frame
    EXPECT_EQ(engine->LatePlays(), 1);
}

TEST_F(EngineTest, PlayingAgainWhileSoundingAddsAVoiceOverTheFirst)
{
    auto sound = Block(100);
    // Voices at 0..99 and 50..149: frame 60 has both (0.5), frame 120 only the second (0.25),
    // frame 160 neither.
    sound->PlayAt(0);
    sound->PlayAt(50);
    const auto out = RenderLeft(200);
    EXPECT_FLOAT_EQ(out[10], 0.25f);
    EXPECT_FLOAT_EQ(out[60], 0.5f);  // the first voice goes on under the second
    EXPECT_FLOAT_EQ(out[120], 0.25f);
    EXPECT_FLOAT_EQ(out[160], 0.0f);
}

TEST_F(EngineTest, VolumeScalesTheLevelAndZeroIsSilent)
{
    auto sound = Block(100);
    // Each call renders 200 frames, longer than the 100-frame block, so no voice carries into the
    // next measurement.
    auto levelAt = [&](int volume) {
        sound->SetVolume(volume);
        sound->Play();
        return Peak(RenderLeft(200));
    };
    const float full = levelAt(100);
    const float half = levelAt(50);
    EXPECT_FLOAT_EQ(full, 0.25f);
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, full);
    EXPECT_EQ(levelAt(0), 0.0f);
    EXPECT_EQ(offline->Events().back().volume, 0);
}

TEST_F(EngineTest, VolumeIsClampedTo0Through100)
{
    auto sound = Block(10);
    struct Case {
        int set, kept;
    } cases[] = {{-5, 0}, {0, 0}, {37, 37}, {100, 100}, {150, 100}};
    for (const auto& c : cases) {
        sound->SetVolume(c.set);
        EXPECT_EQ(sound->Volume(), c.kept) << c.set;
    }
}

TEST_F(EngineTest, ASoundOutlivesItsPlaysAndAPlayOutlivesItsSound)
{
    auto sound = Block(1000);
    sound->Play();
    // Dropping the last reference does not cut the playing voice. Its 1000 frames still sound and
    // end at frame 1000.
    sound.reset();  // the voice keeps its samples
    const auto out = RenderLeft(1500);
    EXPECT_FLOAT_EQ(out[999], 0.25f);
    EXPECT_FLOAT_EQ(out[1000], 0.0f);
}

TEST_F(EngineTest, PlaysBeyondTheVoicesGiveWayToTheNewest)
{
    auto sound = Impulse();
    // One play per frame for 3000 frames. The play at frame 2999 is still heard, so the older
    // plays give way and no command is dropped.
    for (int i = 0; i < 3000; ++i) sound->PlayAt(i);
    const auto out = RenderLeft(4000);
    EXPECT_EQ(out[2999], 0.5f);
    EXPECT_EQ(out[3000], 0.0f);
    EXPECT_EQ(engine->DroppedCommands(), 0);
}

TEST(NullDeviceTest, RunsSilentlyAndSaysSoOnce)
{
    std::ostringstream captured;
    // cerr is redirected so the engine's message can be counted.
    auto* old = std::cerr.rdbuf(captured.rdbuf());
    {
        // A device that failed to open: the engine still works, on no device.
        Engine engine(nullptr);
        // cerr is restored right after construction, so only what the constructor wrote is
        // captured; that must be exactly one line.
        std::cerr.rdbuf(old);
        Engine::SetCurrent(&engine);
        EXPECT_EQ(engine.SampleRate(), NullDevice::kDefaultRate);
        EXPECT_EQ(engine.Device().Name(), "none");

        // A font file that cannot be found, and notes on and off, must still leave the committed
        // frame at 0.
        Synth synth(&engine, "/nonexistent/font.sf2");
        synth.PlayNote(60, 100);
        synth.PlayNote(60, 0);
        EXPECT_EQ(engine.CommittedFrame(), 0);
        Engine::SetCurrent(nullptr);
    }
    std::cerr.rdbuf(old);
    const std::string text = captured.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST(NullDeviceTest, EngineOverANullDeviceTakesPlays)
{
    Engine engine(std::make_unique<NullDevice>());
    Engine::SetCurrent(&engine);
    const TempFolder temp;
    WriteWav(temp.Path() / "short.wav", {0.1f, 0.2f}, kRate);
    auto sound = Sound::Open(temp.Path() / "short.wav");
    ASSERT_NE(sound, nullptr);
    // 2000 plays on a null device are taken without advancing the committed frame.
    for (int i = 0; i < 2000; ++i) sound->Play();
    EXPECT_EQ(engine.CommittedFrame(), 0);
    Engine::SetCurrent(nullptr);
}

TEST(EngineCurrentTest, DestroyedEngineIsNoLongerCurrent)
{
    {
        Engine engine(std::make_unique<NullDevice>());
        Engine::SetCurrent(&engine);
        EXPECT_EQ(Engine::Current(), &engine);
    }
    // Destroying the engine clears Current without an explicit SetCurrent(nullptr).
    EXPECT_EQ(Engine::Current(), nullptr);
}

TEST(EngineCurrentTest, ASoundWithoutAnEngineDoesNothing)
{
    const TempFolder temp;
    WriteWav(temp.Path() / "short.wav", std::vector<float>(441, 0.1f), 44100);
    auto sound = Sound::Open(temp.Path() / "short.wav");
    ASSERT_NE(sound, nullptr);
    // 441 frames at 44100 Hz is 10 ms, which is 480 frames at 48000 Hz.
    EXPECT_NEAR(sound->Frames(), 480, 1);  // made ready for the default rate of 48 kHz
    // No engine is current here; the call must simply return.
    sound->Play();
}

}  // namespace
}  // namespace platform::audio::test
