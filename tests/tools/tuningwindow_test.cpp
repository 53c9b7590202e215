/*
 * Checks the tuning window, where each button toggles one sustained note. The first click sends
 * the button's note at velocity 127 and swaps the caption from Play to Stop. The second click
 * sends the same note at velocity 0 and restores the caption. The kButtons table drives both the
 * layout check and one parameterized toggle test per button. TakeNotes reads and then clears the
 * UI fixture's recorded audio events. TuningSoundTest installs its own offline engine, so the
 * rendered output can be measured for pitch and silence.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menubar/menubar1.h"
#include "platform/audio/audiotest.h"
#include "platform/audio/engine.h"
#include "platform/audio/offlinedevice.h"
#include "tools/tuningwindow.h"
#include "toolstest.h"

namespace brevola::test {
namespace {

using Kind = platform::audio::AudioEvent::Kind;

// Holds one button's expected name, bounds, tab index, caption and default flag, plus the note
// number its clicks send. Height is not stored because every button is 26 high.
struct TuningButton {
    const char* name;
    int left, top, width, tabIndex;
    const char* caption;
    bool isDefault;
    int note;
};

// Row by row, left to right.
const TuningButton kButtons[] = {
    {"PushButton4", 132, 14, 62, 4, "Play C3", true, 48},
    {"PushButton13", 206, 14, 62, 15, "Play G3", true, 55},
    {"PushButton8", 280, 14, 62, 8, "Play D4", true, 62},
    {"PushButton10", 354, 14, 116, 10, "Play A4 (440Hz)", false, 69},
    {"PushButton12", 482, 14, 62, 12, "Play E5", false, 76},
    {"PushButton2", 132, 49, 62, 2, "Play E2", true, 40},
    {"PushButton3", 206, 49, 62, 3, "Play A2", true, 45},
    {"PushButton5", 280, 49, 62, 5, "Play D3", true, 50},
    {"PushButton6", 354, 49, 62, 6, "Play G3", true, 55},
    {"PushButton7", 428, 49, 62, 7, "Play B3", true, 59},
    {"PushButton9", 502, 49, 62, 9, "Play E4", false, 64},
    {"PushButton11", 132, 87, 136, 11, "Play C4 (Middle C)", true, 60},
};

// "Play X" with its first word swapped.
std::string Sounding(const std::string& caption) { return "Stop" + caption.substr(4); }

class TuningWindowTest : public ToolsTest {
protected:
    platform::PushButton& Button(const std::string& name)
    {
        auto button = window->Find<platform::PushButton>(name);
        EXPECT_NE(button, nullptr) << name;
        return *button;
    }
    void Click(const std::string& name) { ASSERT_TRUE(ui.Click(Button(name))); }

    // The notes played since the last call, as (note, velocity).
    std::vector<std::pair<int, int>> TakeNotes()
    {
        std::vector<std::pair<int, int>> notes;
        for (const auto& record : ui.AudioEvents()) {
            // Other event kinds are skipped. Every note event must carry instrument 80, the value
            // NotePlayer1 is given when it opens.
            if (record.event.kind != Kind::Note) continue;
            notes.emplace_back(record.event.note, record.event.velocity);
            EXPECT_EQ(record.event.instrument, 80);
        }
        // Clearing means the next call reports only newer notes.
        ui.ClearAudioEvents();
        return notes;
    }

    std::shared_ptr<brevola::tuningWindow> window = instance::tuningWindow();
};

TEST_F(TuningWindowTest, CreatedVisibleWithEveryButtonSilent)
{
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Title(), "Tuning");
    EXPECT_EQ(window->Width(), 584);
    EXPECT_EQ(window->Height(), 133);
    EXPECT_FALSE(window->Resizeable());
    EXPECT_EQ(window->MenuBar(), instance::MenuBar1());
    // note starts at 0. After that it holds the note of the most recently clicked button, and it
    // keeps that value after the note has ended.
    EXPECT_EQ(window->note, 0);
    EXPECT_EQ(window->NotePlayer1->Instrument(), 80) << "set when the note player opens";
    EXPECT_EQ(instance::tuningWindow(), window);

    for (const auto& b : kButtons) {
        SCOPED_TRACE(b.name);
        auto& button = Button(b.name);
        EXPECT_EQ(button.Caption(), b.caption);
        EXPECT_EQ(button.Left(), b.left);
        EXPECT_EQ(button.Top(), b.top);
        EXPECT_EQ(button.Width(), b.width);
        EXPECT_EQ(button.Height(), 26);
        EXPECT_EQ(button.TabIndex(), b.tabIndex);
        EXPECT_EQ(button.Default(), b.isDefault);
    }
    EXPECT_EQ(window->StaticText3->Text(), "Violin + Viola");
    EXPECT_EQ(window->StaticText3->Top(), 17);
    EXPECT_EQ(window->StaticText1->Text(), "6-String Guitar");
    EXPECT_EQ(window->StaticText1->Top(), 52);
    EXPECT_TRUE(TakeNotes().empty());
}

class TuningButtonTest : public TuningWindowTest,
                         public ::testing::WithParamInterface<TuningButton> {};

TEST_P(TuningButtonTest, FirstClickStartsTheNoteSecondEndsIt)
{
    const auto& b = GetParam();
    Click(b.name);
    // A starting click sends exactly one event. The caption becomes Stop plus the rest of the
    // text, so Play A4 (440Hz) becomes Stop A4 (440Hz).
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{b.note, 127}}));
    EXPECT_EQ(Button(b.name).Caption(), Sounding(b.caption));
    EXPECT_EQ(window->note, b.note);

    Click(b.name);
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{b.note, 0}}));
    EXPECT_EQ(Button(b.name).Caption(), b.caption);
    EXPECT_EQ(window->note, b.note);
}

INSTANTIATE_TEST_SUITE_P(Buttons, TuningButtonTest, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TuningWindowTest, EndingOneNoteLeavesTheOthersSounding)
{
    Click("PushButton2");  // E2
    Click("PushButton3");  // A2
    // Drops the two starting events so that only the ending of E2 is checked.
    TakeNotes();
    Click("PushButton2");
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{40, 0}}));
    EXPECT_EQ(window->PushButton3->Caption(), "Stop A2");
    EXPECT_EQ(window->note, 40);
}

TEST_F(TuningWindowTest, TheTwoG3ButtonsKeepSeparateStates)
{
    Click("PushButton13");  // violin and viola
    Click("PushButton6");   // guitar
    // Both G3 buttons send note 55, yet each keeps its own caption and on/off state.
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{55, 127}, {55, 127}}));
    Click("PushButton6");
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{55, 0}}));
    EXPECT_EQ(window->PushButton6->Caption(), "Play G3");
    EXPECT_EQ(window->PushButton13->Caption(), "Stop G3");

    Click("PushButton13");
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<int, int>>{{55, 0}}));
    EXPECT_EQ(window->PushButton13->Caption(), "Play G3");
}

TEST_F(TuningWindowTest, ClosingEndsTheWindowAndPlaysNoNote)
{
    Click("PushButton2");
    TakeNotes();
    // After the fixture's reset only a weak reference remains, so expired() proves that nothing
    // else keeps the closed window alive.
    std::weak_ptr<brevola::tuningWindow> closed = window;
    window.reset();
    ASSERT_TRUE(ui.CloseBox(*closed.lock()));
    EXPECT_TRUE(closed.expired());
    // Closing sends no velocity-0 events for the note still sounding.
    // ClosingWithTwoNotesSoundingLeavesSilence checks that the output still goes quiet.
    EXPECT_TRUE(TakeNotes().empty()) << "no note is ended by a velocity of 0";

    // The accessor then builds a new window in its initial state.
    auto fresh = instance::tuningWindow();
    EXPECT_EQ(fresh->PushButton2->Caption(), "Play E2");
    EXPECT_EQ(fresh->note, 0);
}

// What the tuning buttons sound like, rendered by an offline engine of the test's own.
class TuningSoundTest : public TuningWindowTest {
protected:
    static constexpr int kRate = platform::audio::test::kRate;

    TuningSoundTest()
    {
        auto device = std::make_unique<platform::audio::OfflineDevice>(kRate, 512);
        // The raw pointer is taken before the device moves into the engine. The engine owns the
        // device for as long as m_engine lives. With this clock, a frame count equal to half the
        // rate reads as 500000 microseconds.
        m_device = device.get();
        // Its steady clock keeps to the frames rendered, as a real one keeps to the sink.
        m_engine = std::make_unique<platform::audio::Engine>(
            std::move(device), [this] { return m_device->ReadFrame() * 1e6 / kRate; });
        // Made current so that the buttons' notes are rendered here. The destructor puts the
        // fixture's engine back before m_engine is destroyed.
        platform::audio::Engine::SetCurrent(m_engine.get());
    }
    ~TuningSoundTest() override { platform::audio::Engine::SetCurrent(&ui.AudioEngine()); }

    std::vector<float> RenderLeft(double seconds)
    {
        // The output interleaves left and right samples. Even indices are the left channel, so
        // there are half as many left samples as values.
        const auto stereo = m_device->Render(static_cast<std::int64_t>(seconds * kRate));
        std::vector<float> left(stereo.size() / 2);
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
        return left;
    }
    // Level of the last quarter second of a stretch long enough for any release to end.
    double TailLevel(double seconds)
    {
        const auto out = RenderLeft(seconds);
        // Takes the RMS over the last kRate / 4 samples, which is a quarter second, so seconds
        // must be at least 0.25.
        return platform::audio::test::Rms(out, out.size() - kRate / 4, out.size());
    }

private:
    platform::audio::OfflineDevice* m_device;
    std::unique_ptr<platform::audio::Engine> m_engine;
};

TEST_F(TuningSoundTest, A4SoundsAt440HzUntilClickedAgain)
{
    Click("PushButton10");
    const auto out = RenderLeft(1.5);
    // Uses the one second from 0.25 s to 1.25 s of the 1.5 s render and skips the onset.
    const std::vector<float> steady(out.begin() + kRate / 4, out.begin() + kRate * 5 / 4);
    EXPECT_GT(platform::audio::test::Rms(steady, 0, steady.size()), 0.01);
    EXPECT_NEAR(platform::audio::test::PitchByZeroCrossings(steady, kRate), 440.0, 1.0);

    Click("PushButton10");
    // Three seconds leave time for the release to finish.
    EXPECT_LT(TailLevel(3.0), 1e-4);
}

TEST_F(TuningSoundTest, ClosingWithTwoNotesSoundingLeavesSilence)
{
    Click("PushButton2");
    Click("PushButton10");
    // Half a second in, both notes are still sounding.
    EXPECT_GT(TailLevel(0.5), 0.01);

    std::weak_ptr<brevola::tuningWindow> closed = window;
    window.reset();
    ASSERT_TRUE(ui.CloseBox(*closed.lock()));
    EXPECT_LT(TailLevel(3.0), 1e-4);
}

}  // namespace
}  // namespace brevola::test
