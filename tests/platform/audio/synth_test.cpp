/*
 * Checks Synth as it renders offline through the fixture's engine, once with the General MIDI
 * SoundFont and once with the sine voice it falls back to when the SoundFont path does not exist.
 * Each test makes a synth with MakeSynth, sends PlayNote and SetInstrument, and then renders the
 * left channel to measure its level or pitch. The order matters, since a note sounds only in
 * frames rendered after it is played. Further cases check that notes are logged as AudioEvents at
 * their frame, that a synth outlives its engine, that instruments are clamped, and that the sine
 * voice ramps in and out without a click.
 */
#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audiotest.h"

namespace platform::audio::test {
namespace {

// A path that never exists, so the Synth falls back to its sine voice; MakeSynth confirms this
// through UsesSoundFont.
constexpr const char* kNoSoundFont = "/nonexistent/brevola/none.sf2";

// Each case runs on the SoundFont and on the sine voice that replaces it.
class SynthTest : public OfflineEngineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // Only the SoundFont variant needs the font on disk, so the sine variant still runs on
        // machines that lack it.
        if (GetParam() && !std::filesystem::exists(Synth::kDefaultSoundFont))
            GTEST_SKIP() << "no General MIDI SoundFont installed";
    }
    std::unique_ptr<Synth> MakeSynth()
    {
        // The parameter picks the font path: true gives the default SoundFont, false gives the
        // missing path.
        auto synth = std::make_unique<Synth>(engine.get(),
                                             GetParam() ? Synth::kDefaultSoundFont : kNoSoundFont);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; a wrong voice is reported, but the synth is still handed back.
        EXPECT_EQ(synth->UsesSoundFont(), GetParam());
        return synth;
    }
    // Level of the tail of a stretch long enough for every release and reverb to die away.
    double TailAfter(double seconds)
    {
        const auto out = RenderLeft(std::int64_t(seconds * kRate));
        // RMS over the last kRate / 4 frames, a quarter second; for 3.0 seconds that is the
        // stretch from 2.75 s to 3 s.
        return Rms(out, out.size() - kRate / 4, out.size());
    }
};

// Names the two instances SoundFont and Sine, so a failure shows which voice was under test.
INSTANTIATE_TEST_SUITE_P(Voices, SynthTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SoundFont" : "Sine"; });

TEST_P(SynthTest, Note69SoundsAt440Hz)
{
    auto synth = MakeSynth();
    synth->SetInstrument(80);
    synth->PlayNote(69, 127);
    const auto out = RenderLeft(kRate * 3 / 2);
    // Keeps the stretch from 0.25 s to 1.25 s, past the attack; MIDI note 69 is A at 440 Hz in
    // equal temperament.
    const std::vector<float> steady(out.begin() + kRate / 4, out.begin() + kRate * 5 / 4);
    EXPECT_GT(Rms(steady, 0, steady.size()), 0.01);
    EXPECT_NEAR(PitchByZeroCrossings(steady, kRate), 440.0, 1.0);
}

TEST_P(SynthTest, VelocityZeroEndsTheNote)
{
    auto synth = MakeSynth();
    synth->SetInstrument(80);
    synth->PlayNote(60, 127);
    // The note must be audible first, so that the silence after the velocity-zero message proves
    // that message stopped it.
    EXPECT_GT(TailAfter(0.5), 0.01);
    synth->PlayNote(60, 0);
    // Three seconds leave room for release and reverb, and only the final quarter second is
    // measured.
    EXPECT_LT(TailAfter(3.0), 1e-4);
}

TEST_P(SynthTest, DestroyingTheSynthEndsItsNotesOnly)
{
    auto keeper = MakeSynth();
    auto leaver = MakeSynth();
    keeper->SetInstrument(80);
    leaver->SetInstrument(80);
    leaver->PlayNote(64, 127);
    leaver->PlayNote(67, 127);
    EXPECT_GT(TailAfter(0.5), 0.01);
    leaver.reset();
    // Only the destroyed synth's notes were playing, so silence here shows its destruction stopped
    // them.
    EXPECT_LT(TailAfter(3.0), 1e-4);

    keeper->PlayNote(64, 127);
    auto other = MakeSynth();  // may take the channel the destroyed synth had
    other.reset();
    // The keeper's note must survive another synth being made and destroyed after it started.
    EXPECT_GT(TailAfter(3.0), 0.01);
}

TEST_P(SynthTest, NotesAreRecordedWithFrameAndInstrument)
{
    auto synth = MakeSynth();
    // Advances the stream 1000 frames, so the note is recorded at frame 1000 rather than 0.
    RenderLeft(1000);
    synth->SetInstrument(80);
    synth->PlayNote(40, 127);
    synth->PlayNote(40, 0);
    // Both the note-on and the velocity-zero note-off are recorded, in that order.
    ASSERT_EQ(offline->Events().size(), 2u);
    const AudioEvent& on = offline->Events()[0];
    EXPECT_EQ(on.kind, AudioEvent::Kind::Note);
    EXPECT_EQ(on.frame, 1000);
    EXPECT_EQ(on.note, 40);
    EXPECT_EQ(on.velocity, 127);
    EXPECT_EQ(on.instrument, 80);
    EXPECT_EQ(offline->Events()[1].velocity, 0);
}

TEST_P(SynthTest, SurvivesItsEngine)
{
    auto synth = MakeSynth();
    synth->PlayNote(60, 127);
    // The fixture's raw device pointer is cleared before the engine goes; the later calls on the
    // synth must then not crash.
    offline = nullptr;
    engine.reset();
    synth->PlayNote(60, 0);
    synth->SetInstrument(2);
}

TEST(SynthInstrumentTest, CountsFromOneAndIsClamped)
{
    // A null engine is enough here, because only the instrument number is checked, and it starts
    // at 1.
    Synth synth(nullptr);
    EXPECT_EQ(synth.Instrument(), 1);
    struct Case {
        int set, kept;
    } cases[] = {{80, 80}, {0, 1}, {-3, 1}, {128, 128}, {129, 128}};
    for (const auto& c : cases) {
        synth.SetInstrument(c.set);
        EXPECT_EQ(synth.Instrument(), c.kept) << c.set;
    }
}

// The sine voice fades in and out: no sample jumps further than the tone itself moves.
TEST(SineVoiceTest, StartsAndStopsWithoutAClick)
{
    auto device = std::make_unique<OfflineDevice>(kRate, 512);
    OfflineDevice* offline = device.get();
    // The clock gives microseconds from the frames rendered so far: frames × 1e6 / kRate.
    Engine engine(std::move(device), [offline] { return offline->ReadFrame() * 1e6 / kRate; });
    Synth synth(&engine, kNoSoundFont);
    std::vector<float> out;
    auto render = [&](int frames) {
        const auto block = offline->Render(frames);
        // The block interleaves two channels, and the even indices hold the left one.
        for (std::size_t i = 0; i < block.size(); i += 2) out.push_back(block[i]);
    };
    render(100);
    synth.PlayNote(81, 127);  // 880 Hz
    render(4814);             // ends near a crest, where a cut would jump the furthest
    synth.PlayNote(81, 0);
    render(9600);
    // A sine of amplitude A at f Hz changes by at most A·2πf/kRate per sample; the bound takes
    // 0.25 as the tone's amplitude.
    const double largestStep = 0.25 * 2.0 * 3.14159265 * 880.0 / kRate;
    float worst = 0.0f;
    for (std::size_t i = 1; i < out.size(); ++i)
        worst = std::max(worst, std::abs(out[i] - out[i - 1]));
    // The lower bound shows the tone really played near that amplitude, and the upper bound allows
    // only 1% over the sine's steepest step, so no fade may jump further.
    EXPECT_GT(worst, 0.5 * largestStep);
    EXPECT_LE(worst, largestStep * 1.01);
    // After the fade and 9600 further frames the output is exactly zero.
    EXPECT_EQ(out.back(), 0.0f);
}

}  // namespace
}  // namespace platform::audio::test
