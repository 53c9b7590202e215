#include <array>
#include <string>
#include <vector>

#include "metronome/fswindow.h"
#include "metronome/sounds.h"
#include "metronome/window1.h"
#include "platform/ui/firingjournal.h"
#include "support/brevolatest.h"

namespace brevola::test {
namespace {

const std::string kTick = "freshtick.wav";
const std::string kTock = "freshtock.wav";
constexpr platform::Color kRed{0xFF0000};
constexpr platform::Color kBlack{0x000000};

// The program started and settled, the metronome stopped, with the cycle and pattern a case
// asks for.
class BeatTest : public BrevolaTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Start(), 0);
        w = instance::Window1();
        w->Timer1->SetEnabled(false);
        Advance(w->setvol->Period());  // the stored volume has arrived
        ForgetPlays();
    }

    void Prepare(int cycleLength, const std::vector<int>& pattern)
    {
        w->cycle_length = cycleLength;
        w->beat_array.fill(0);
        for (std::size_t i = 0; i < pattern.size(); ++i) w->beat_array[i] = pattern[i];
    }

    // Advances one beat period and returns the sounds it played.
    std::vector<std::string> Beat()
    {
        ForgetPlays();
        Advance(w->Timer1->Period());
        return SoundsPlayed();
    }

    std::shared_ptr<Window1> w;
};

struct BeatCase {
    const char* name;
    int cycleLength;
    std::vector<int> pattern;  // beat_array from entry 0
    int beats;
    std::vector<std::string> sounds;  // one per beat
    std::string lastNumber;
    int totalCycles;
};

class BeatSequence : public BeatTest, public ::testing::WithParamInterface<BeatCase> {};

TEST_P(BeatSequence, PlaysColoursShowsAndCountsEachBeat)
{
    const BeatCase& c = GetParam();
    Prepare(c.cycleLength, c.pattern);
    w->PushButton1->Push();

    for (int beat = 0; beat < c.beats; ++beat) {
        const auto played = Beat();
        ASSERT_EQ(played, std::vector<std::string>{c.sounds[beat]}) << "beat " << beat + 1;
        const int number = beat % c.cycleLength + 1;
        EXPECT_EQ(w->Rectangle1->FillColor(), c.sounds[beat] == kTick ? kRed : kBlack);
        EXPECT_EQ(w->StaticText1->Text(), std::to_string(number));
        EXPECT_EQ(w->ProgressBar1->Value(), number);
        // The counter wraps on the last beat of the cycle, the display keeps that beat.
        EXPECT_EQ(w->BeatCounter, number == c.cycleLength ? 0 : number);
    }
    EXPECT_EQ(w->StaticText1->Text(), c.lastNumber);
    EXPECT_EQ(w->total_cycles, c.totalCycles);
    EXPECT_EQ(w->BevelButton1->Caption(), std::to_string(c.totalCycles));
}

std::vector<std::string> Repeat(const std::vector<std::string>& cycle, int times)
{
    std::vector<std::string> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), cycle.begin(), cycle.end());
    return all;
}

std::vector<int> OnlyLastOf64()
{
    std::vector<int> pattern(64, 0);
    pattern[63] = 1;
    return pattern;
}

std::vector<std::string> TocksThenTick(int tocks)
{
    std::vector<std::string> sounds(tocks, kTock);
    sounds.push_back(kTick);
    return sounds;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BeatSequence,
    ::testing::Values(
        BeatCase{"OneBeatAccented", 1, {1}, 3, {kTick, kTick, kTick}, "1", 3},
        BeatCase{"OneBeatNormal", 1, {0, 1}, 3, {kTock, kTock, kTock}, "1", 3},
        BeatCase{
            "FourBeatsFirstAccented", 4, {1}, 10, Repeat({kTick, kTock, kTock, kTock}, 3), "2", 2},
        BeatCase{
            "DigitsTwoToNineAreNormal", 8, {2, 3, 4, 5, 6, 7, 8, 9}, 8, Repeat({kTock}, 8), "8", 1},
        BeatCase{"SixtyFourBeatsLastAccented", 64, OnlyLastOf64(), 64, TocksThenTick(63), "64", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BeatTest, LastBeatOfSixtyFourIsRedThenCountsOneCycle)
{
    Prepare(64, OnlyLastOf64());
    w->PushButton1->Push();
    Advance(w->Timer1->Period() * 64.0);
    EXPECT_EQ(w->Rectangle1->FillColor(), kRed);
    EXPECT_EQ(w->ProgressBar1->Value(), 64);
    EXPECT_EQ(w->BevelButton1->Caption(), "1");
}

// The timer is the only clock: every firing plays one beat, the first one period after Start.
TEST_F(BeatTest, BeatsComeOnePeriodApartFromStart)
{
    Prepare(4, {1});
    const double period = w->Timer1->Period();
    const double start = ui.Now();
    w->PushButton1->Push();
    Advance(period * 8 + period / 2);
    ASSERT_EQ(Plays().size(), 8u);
    for (std::size_t i = 0; i < Plays().size(); ++i)
        EXPECT_DOUBLE_EQ(Plays()[i].timeUs, start + (i + 1) * period * 1000.0) << "beat " << i + 1;
}

TEST_F(BeatTest, StartAndStopToggleTimerCaptionAndCycle)
{
    Prepare(4, {1});
    // GIVEN stopped: the layout's caption, no beat
    EXPECT_EQ(w->PushButton1->Caption(), "Start");
    Advance(5000);
    EXPECT_TRUE(SoundsPlayed().empty());

    // WHEN started: no beat at once, the first one period later
    w->PushButton1->Push();
    EXPECT_TRUE(w->Timer1->Enabled());
    EXPECT_EQ(w->PushButton1->Caption(), "Stop");
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_EQ(Beat(), std::vector<std::string>{kTick});
    EXPECT_EQ(Beat(), std::vector<std::string>{kTock});

    // WHEN stopped mid-cycle: the display keeps beat 2, the cut cycle is not counted
    w->PushButton1->Push();
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_EQ(w->PushButton1->Caption(), "Start");
    EXPECT_EQ(w->BeatCounter, 0);
    ForgetPlays();
    Advance(5000);
    EXPECT_TRUE(SoundsPlayed().empty());
    EXPECT_EQ(w->StaticText1->Text(), "2");
    EXPECT_EQ(w->ProgressBar1->Value(), 2);

    // THEN the first beat after Start is beat 1 again
    w->PushButton1->Push();
    EXPECT_EQ(Beat(), std::vector<std::string>{kTick});
    EXPECT_EQ(w->StaticText1->Text(), "1");
    EXPECT_EQ(w->total_cycles, 0);
}

TEST_F(BeatTest, EveryPressGivesBothSoundsTheVolumeSlidersValue)
{
    Prepare(2, {1});
    w->volslider->SetValue(37);
    for (int press = 0; press < 2; ++press) {
        freshtick()->SetVolume(1);
        freshtock()->SetVolume(1);
        w->PushButton1->Push();
        EXPECT_EQ(freshtick()->Volume(), 37) << "press " << press + 1;
        EXPECT_EQ(freshtock()->Volume(), 37) << "press " << press + 1;
    }
    w->PushButton1->Push();
    ForgetPlays();
    Advance(w->Timer1->Period() * 2.0);
    ASSERT_EQ(Plays().size(), 2u);
    for (const auto& play : Plays()) EXPECT_EQ(play.event.volume, 37);
}

TEST_F(BeatTest, CounterResetMidCycleShowsZeroThenOneAtTheCyclesEnd)
{
    Prepare(3, {1});
    w->PushButton1->Push();
    Advance(w->Timer1->Period() * 4.0);  // one cycle and one beat
    ASSERT_EQ(w->BevelButton1->Caption(), "1");

    ui.Click(*w->BevelButton1);
    EXPECT_EQ(w->total_cycles, 0);
    EXPECT_EQ(w->BevelButton1->Caption(), "0");
    EXPECT_EQ(w->BeatCounter, 1);
    EXPECT_TRUE(w->Timer1->Enabled());

    Advance(w->Timer1->Period() * 2.0);
    EXPECT_EQ(w->BevelButton1->Caption(), "1");
}

TEST_F(BeatTest, ABeatCreatesTheViewHiddenAndWritesItOnlyWhileVisible)
{
    Prepare(4, {1});
    if (auto old = platform::WindowRegistry::Find(typeid(fswindow))) old->Close();
    ASSERT_EQ(platform::WindowRegistry::Find(typeid(fswindow)), nullptr);
    w->PushButton1->Push();

    // A beat while there is no view makes one, hidden, and leaves its layout values.
    Beat();
    auto view =
        std::static_pointer_cast<fswindow>(platform::WindowRegistry::Find(typeid(fswindow)));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Visible());
    EXPECT_EQ(view->Rectangle1->FillColor(), kBlack);
    EXPECT_EQ(view->StaticText1->Text(), "0");
    EXPECT_EQ(view->ProgressBar1->Value(), 0);

    // Shown mid-cycle: it keeps its content until the next beat, then mirrors the window.
    view->Show();
    EXPECT_EQ(view->StaticText1->Text(), "0");
    for (int beat = 2; beat <= 5; ++beat) {
        Beat();
        EXPECT_EQ(view->Rectangle1->FillColor(), w->Rectangle1->FillColor()) << beat;
        EXPECT_EQ(view->StaticText1->Text(), w->StaticText1->Text()) << beat;
        EXPECT_EQ(view->ProgressBar1->Value(), w->ProgressBar1->Value()) << beat;
    }
    EXPECT_EQ(view->Rectangle1->FillColor(), kRed);

    // Closed while running: the next beat makes a fresh hidden view in its layout state.
    ui.CloseBox(*view);
    Beat();
    auto fresh =
        std::static_pointer_cast<fswindow>(platform::WindowRegistry::Find(typeid(fswindow)));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, view);
    EXPECT_FALSE(fresh->Visible());
    EXPECT_EQ(fresh->StaticText1->Text(), "0");
    EXPECT_EQ(fresh->Rectangle1->FillColor(), kBlack);
}

// A beat fired ahead of its click and taken back (the user acted before the click was heard)
// leaves the window as the beat before it left it, the last beat of a cycle included, so the
// input acts on that beat.
TEST_F(BeatTest, ABeatTakenBackLeavesTheCountersAndDisplayAsTheBeatBeforeIt)
{
    struct Case {
        const char* name;
        int beatsBefore;  // beats played before the one taken back, of 4 per cycle
    };
    const Case cases[] = {{"mid-cycle", 1}, {"last of the cycle", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GIVEN a running beat with beat 1 accented, some beats played
        w->BeatCounter = 0;
        Prepare(4, {1});
        w->PushButton1->Push();
        for (int i = 0; i < c.beatsBefore; ++i) Beat();
        const int cycles = w->total_cycles;
        const std::string number = w->StaticText1->Text();
        const std::string caption = w->BevelButton1->Caption();
        const platform::Color fill = w->Rectangle1->FillColor();
        // WHEN the next beat fires into a journal and is taken back
        platform::FiringJournal journal;
        ASSERT_TRUE(w->Timer1->Fire(&journal));
        ASSERT_NE(w->StaticText1->Text(), number);
        journal.Undo();
        // THEN the counters and the display are those of the beat before
        EXPECT_EQ(w->BeatCounter, c.beatsBefore);
        EXPECT_EQ(w->total_cycles, cycles);
        EXPECT_EQ(w->StaticText1->Text(), number);
        EXPECT_EQ(w->ProgressBar1->Value(), c.beatsBefore);
        EXPECT_EQ(w->BevelButton1->Caption(), caption);
        EXPECT_EQ(w->Rectangle1->FillColor(), fill);
        // AND the beat played again is that same beat
        ForgetPlays();
        ASSERT_TRUE(w->Timer1->Fire());
        EXPECT_EQ(w->StaticText1->Text(), std::to_string(c.beatsBefore + 1));
        w->PushButton1->Push();
    }
}

}  // namespace
}  // namespace brevola::test
