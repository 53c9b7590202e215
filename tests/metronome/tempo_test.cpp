/*
 * Exercises the tempo controls of the main window: the tempo slider, the step buttons and their
 * keys, traditional-tempo snapping, the tempo name and tap tempo. Every test starts from one
 * settled window, moves a control through the fixture or the simulated UI, and reads back the
 * window's fields. ExpectTempo checks the three things a tempo change writes: the setting, the
 * timer period and the label. Snapping is switched on before the slider moves because it only
 * takes effect at the next move. Tap tests move the simulated clock with Advance, so the measured
 * intervals are exact.
 */
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "mainwindow_test.h"

namespace brevola::test {
namespace {

// Text color of the beat display while it is held down; kWhite is its color once released.
constexpr platform::Color kPressed{0xCCFF66};
constexpr platform::Color kWhite{0xFFFFFF};

class TempoTest : public MainWindowTest {
protected:
    // Every test starts from the settled window: tempo 120, 4 beats, stopped, no tap recorded.
    void SetUp() override { OpenAndSettle(); }

    // Everything the tempo change event writes, read back after it.
    void ExpectTempo(int tempo) const
    {
        EXPECT_EQ(w->bpm_setting, tempo);
        // Integer division drops the fraction, e.g. 60000 / 70 = 857.14 gives 857 ms.
        EXPECT_EQ(w->Timer1->Period(), 60000 / tempo);
        // Only a tempo of exactly 1 takes the singular label.
        EXPECT_EQ(w->StaticText2->Text(),
                  tempo == 1 ? "1 Beat Per Minute" : std::to_string(tempo) + " Beats Per Minute");
    }

    // A tap on the beat display, ms after the one before.
    void TapAfter(double ms)
    {
        // The clock moves first, so the click lands exactly ms after the previous tap.
        Advance(ms);
        ASSERT_TRUE(ui.ClickText(*w->StaticText1));
    }
};

// A raw slider position and the traditional tempo it must snap to.
struct SnapCase {
    int slider;
    int tempo;
};

// Names each parameterized case by its slider value in test output.
void PrintTo(const SnapCase& c, std::ostream* out) { *out << "slider " << c.slider; }

class Snapping : public TempoTest, public ::testing::WithParamInterface<SnapCase> {};

// Every band edge, with the slider left where it was put.
TEST_P(Snapping, TempoIsTheSnappedValueWhileTheSliderStays)
{
    // Snapping has to be on before the move, since it applies only when the slider moves.
    SetTraditional(true);
    SetTempoSlider(GetParam().slider);
    // The slider keeps the raw value; only the tempo is snapped.
    EXPECT_EQ(w->Slider1->Value(), GetParam().slider);
    ExpectTempo(GetParam().tempo);
}

// Each value snaps down to the nearest traditional tempo at or below it, e.g. 59 gives 58 and 125
// gives 120, except 1, which goes up to the lowest traditional tempo, 2.
INSTANTIATE_TEST_SUITE_P(
    BandEdges, Snapping,
    ::testing::Values(SnapCase{1, 2}, SnapCase{2, 2}, SnapCase{3, 2}, SnapCase{59, 58},
                      SnapCase{60, 60}, SnapCase{61, 60}, SnapCase{62, 60}, SnapCase{63, 63},
                      SnapCase{72, 72}, SnapCase{73, 72}, SnapCase{120, 120}, SnapCase{121, 120},
                      SnapCase{125, 120}, SnapCase{126, 126}, SnapCase{150, 150},
                      SnapCase{151, 150}, SnapCase{152, 150}, SnapCase{153, 152},
                      SnapCase{159, 152}, SnapCase{160, 160}, SnapCase{240, 240}));

// Across the whole range: 63 traditional tempos, never falling as the slider rises.
TEST_F(TempoTest, SnappedTemposRiseWithTheSliderAndNumberSixtyThree)
{
    SetTraditional(true);
    std::set<int> tempos;
    int previous = 0;
    // Sweeps every slider position from 1 to 240. The set collects the distinct tempos that
    // result.
    for (int v = 1; v <= 240; ++v) {
        SetTempoSlider(v);
        // previous starts at 0, so the first position always passes.
        EXPECT_GE(w->bpm_setting, previous) << "slider " << v;
        previous = w->bpm_setting;
        tempos.insert(w->bpm_setting);
    }
    EXPECT_EQ(tempos.size(), 63u);
}

TEST_F(TempoTest, PeriodDropsTheFractionOfSixtyThousandOverTheTempo)
{
    const struct {
        int tempo, period;
        const char* label;
    } cases[] = {{1, 60000, "1 Beat Per Minute"},    {2, 30000, "2 Beats Per Minute"},
                 {60, 1000, "60 Beats Per Minute"},  {70, 857, "70 Beats Per Minute"},
                 {90, 666, "90 Beats Per Minute"},   {120, 500, "120 Beats Per Minute"},
                 {152, 394, "152 Beats Per Minute"}, {240, 250, "240 Beats Per Minute"}};
    for (const auto& c : cases) {
        SetTempoSlider(c.tempo);
        EXPECT_EQ(w->Timer1->Period(), c.period) << c.tempo;
        EXPECT_EQ(w->StaticText2->Text(), c.label);
        EXPECT_EQ(w->bpm_setting, c.tempo);
    }
}

TEST_F(TempoTest, NameChangesJustAboveEachLimit)
{
    const struct {
        int tempo;
        const char* name;
    } cases[] = {{1, "Larghissimo"},   {20, "Larghissimo"}, {21, "Largamente"}, {40, "Largamente"},
                 {41, "Largo"},        {60, "Largo"},       {61, "Larghetto"},  {66, "Larghetto"},
                 {67, "Adagio"},       {76, "Adagio"},      {77, "Adagietto"},  {80, "Adagietto"},
                 {81, "Andante"},      {108, "Andante"},    {109, "Moderato"},  {120, "Moderato"},
                 {121, "Allegro"},     {168, "Allegro"},    {169, "Presto"},    {200, "Presto"},
                 {201, "Prestissimo"}, {240, "Prestissimo"}};
    for (const auto& c : cases) {
        SetTempoSlider(c.tempo);
        EXPECT_EQ(w->StaticText3->Text(), c.name) << c.tempo;
    }
}

TEST_F(TempoTest, NameFollowsTheSnappedTempo)
{
    SetTraditional(true);
    // Unsnapped, 61 would read Larghetto; snapped to 60 it is Largo.
    SetTempoSlider(61);  // snaps to 60
    EXPECT_EQ(w->StaticText3->Text(), "Largo");
    SetTempoSlider(153);  // snaps to 152
    EXPECT_EQ(w->StaticText3->Text(), "Allegro");
}

TEST_F(TempoTest, StepButtonsMoveTheSliderWithinItsRange)
{
    const struct {
        const char* caption;
        int from, to;
    } cases[] = {{">>", 100, 110}, {">>", 235, 240}, {"<<", 100, 90}, {"<<", 5, 1},
                 {">", 100, 101},  {">", 240, 240},  {"<", 100, 99},  {"<", 1, 1}};
    for (const auto& c : cases) {
        SetTempoSlider(c.from);
        auto button = c.caption == std::string(">>")   ? w->PushButton5
                      : c.caption == std::string("<<") ? w->PushButton4
                      : c.caption == std::string(">")  ? w->PushButton3
                                                       : w->PushButton2;
        ASSERT_EQ(button->Caption(), c.caption);
        ASSERT_TRUE(ui.Click(*button));
        EXPECT_EQ(w->Slider1->Value(), c.to) << c.caption << " at " << c.from;
        ExpectTempo(c.to);
    }
}

// A step works on the slider, not on the snapped tempo.
TEST_F(TempoTest, StepsWithSnappingMoveTheSliderNotTheTempo)
{
    SetTraditional(true);
    SetTempoSlider(61);
    // The slider goes from 61 to 62, which still snaps to 60. One more step reaches 63, which is a
    // traditional tempo of its own.
    ui.Click(*w->PushButton3);
    EXPECT_EQ(w->Slider1->Value(), 62);
    ExpectTempo(60);
    ui.Click(*w->PushButton3);
    EXPECT_EQ(w->Slider1->Value(), 63);
    ExpectTempo(63);
}

// Switching snapping on leaves the tempo in force until the slider moves next.
TEST_F(TempoTest, SnappingTakesEffectAtTheNextMoveOfTheSlider)
{
    SetTempoSlider(61);
    SetTraditional(true);
    // The tempo set before snapping was switched on is still unsnapped 61. The step to 62 then
    // snaps to 60.
    ExpectTempo(61);
    ui.Click(*w->PushButton3);
    ExpectTempo(60);
}

// GIVEN the metronome running at 120, WHEN the tempo changes 300 ms into a beat, THEN the
// next beat comes one full new period after the change.
TEST_F(TempoTest, ChangeWhileRunningRestartsTheCountdown)
{
    ui.Click(*w->PushButton1);
    // At 120 the period is 500 ms, so the first sound comes at 500 ms.
    Advance(500);
    ASSERT_EQ(SoundsPlayed().size(), 1u);
    Advance(300);
    // The tempo changes 300 ms into the beat, from a 500 ms period to a 1000 ms one. The next beat
    // comes 1000 ms after the change, not after the 700 ms left over from the old beat.
    ui.MoveSlider(*w->Slider1, 60);
    ForgetPlays();
    Advance(999);
    EXPECT_TRUE(SoundsPlayed().empty());
    Advance(1);
    EXPECT_EQ(SoundsPlayed().size(), 1u);
    EXPECT_EQ(w->BeatCounter, 2);
}

TEST_F(TempoTest, ChangeWhileStoppedStaysStopped)
{
    ui.MoveSlider(*w->Slider1, 200);
    // Moving the slider while stopped must not enable the timer.
    EXPECT_FALSE(w->Timer1->Enabled());
    Advance(5000);
    EXPECT_TRUE(SoundsPlayed().empty());
}

// A snap setting of another kind is reported at every change and leaves snapping off.
TEST_F(TempoTest, SnapSettingOfAnotherKindIsReportedAtEveryChange)
{
    // Stores a string where the snap setting is read as another type. Snapping stays off, so 61 is
    // kept as it is.
    SetPrefString("traditional_bpm", "yes");
    const std::string message =
        "Preferences Error!\n\nThis Key does not match the assigned Type!\nKey: traditional_bpm";
    SetTempoSlider(61);
    ExpectTempo(61);
    ui.Click(*w->PushButton3);
    ASSERT_EQ(ui.MessageBoxes().size(), 3u);
    for (const auto& shown : ui.MessageBoxes()) EXPECT_EQ(shown, message);
}

struct TapCase {
    // Interval between the two taps, whether snapping is on, and the expected slider, tempo and
    // name.
    double ms;
    bool traditional;
    int slider;
    int tempo;
    const char* name;
};

void PrintTo(const TapCase& c, std::ostream* out)
{
    *out << c.ms << " ms" << (c.traditional ? ", snapping" : "");
}

class TapTempo : public TempoTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapTempo, SecondTapSetsTheTempoOfTheInterval)
{
    const TapCase& c = GetParam();
    SetTraditional(c.traditional);
    // The first tap only records the time; the second, c.ms later, sets the tempo.
    TapAfter(1000);
    TapAfter(c.ms);
    EXPECT_EQ(w->Slider1->Value(), c.slider);
    EXPECT_EQ(w->bpm_setting, c.tempo);
    EXPECT_EQ(w->StaticText3->Text(), c.name);
}

// 1600 ms asks for 37.5 and 960 ms for 62.5: an exact half rounds away from zero.
INSTANTIATE_TEST_SUITE_P(Intervals, TapTempo,
                         ::testing::Values(TapCase{500, false, 120, 120, "Moderato"},
                                           TapCase{800, false, 75, 75, "Adagio"},
                                           TapCase{3000, false, 20, 20, "Larghissimo"},
                                           TapCase{40001, false, 1, 1, "Larghissimo"},
                                           TapCase{40001, true, 1, 2, "Larghissimo"},
                                           TapCase{249, false, 240, 240, "Prestissimo"},
                                           TapCase{1600, false, 38, 38, "Largamente"},
                                           TapCase{960, false, 63, 63, "Larghetto"}));

TEST_F(TempoTest, FirstTapOnlyRecordsTheTime)
{
    // micros_mark reads 0 until a tap has been recorded.
    ASSERT_EQ(w->micros_mark, 0.0);
    // The first tap returns true and leaves the tempo and slider at 120; the tap 500 ms later
    // returns false.
    EXPECT_TRUE(w->tap_in_bpm());
    EXPECT_EQ(w->micros_mark, ui.Now());
    ExpectTempo(120);
    EXPECT_EQ(w->Slider1->Value(), 120);
    Advance(500);
    EXPECT_FALSE(w->tap_in_bpm());
}

// Each tap measures from the one before it, however long ago: no averaging, no time-out.
TEST_F(TempoTest, EveryTapPairsWithTheTapBeforeIt)
{
    TapAfter(0);
    // A 10 s gap still counts: 60000 / 10000 = 6. The next tap pairs only with this one: 60000 /
    // 400 = 150.
    TapAfter(10000);
    ExpectTempo(6);
    TapAfter(400);
    ExpectTempo(150);
}

// Two taps at one clock reading ask for the fastest tempo instead of an infinite one.
TEST_F(TempoTest, TwoTapsAtOneInstantGiveTheFastestTempo)
{
    TapAfter(0);
    // A zero interval clamps to the top of the range, 240.
    TapAfter(0);
    EXPECT_EQ(w->Slider1->Value(), 240);
    ExpectTempo(240);
}

TEST_F(TempoTest, PressLightsTheBeatNumberUntilTheRelease)
{
    // A press both lights the display and records a tap; the release only restores the color.
    ASSERT_TRUE(ui.Press(*w->StaticText1, 130, 100));
    EXPECT_EQ(w->StaticText1->TextColor(), kPressed);
    EXPECT_NE(w->micros_mark, 0.0);
    ASSERT_TRUE(ui.Release(*w->StaticText1, 130, 100));
    EXPECT_EQ(w->StaticText1->TextColor(), kWhite);

    Advance(400);
    // The x key taps without lighting the display. 400 ms after the press it gives 60000 / 400 =
    // 150 and moves the mark to now.
    ui.PressKey(*w, "x");
    EXPECT_EQ(w->StaticText1->TextColor(), kWhite);
    ExpectTempo(150);
    EXPECT_EQ(w->micros_mark, ui.Now());
}

// What one key press changed, told apart from everything else a key could change.
struct KeyState {
    // The tempo slider, the cycle slider, whether the timer runs, and the last tap mark.
    int tempoSlider, cycleSlider;
    bool running;
    double tapMark;
    // The defaulted comparison lets one EXPECT_EQ check all four fields at once.
    bool operator==(const KeyState&) const = default;
};

struct KeyCase {
    const char* key;
    KeyState after;  // from tempo 120, 4 beats, stopped, no tap
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << "key \"" << c.key << '"'; }

class Keys : public TempoTest, public ::testing::WithParamInterface<KeyCase> {
protected:
    KeyState State() const
    {
        return {w->Slider1->Value(), w->Slider3->Value(), w->Timer1->Enabled(), w->micros_mark};
    }
};

TEST_P(Keys, EachKeyDoesItsOneActionAndIsNotConsumed)
{
    KeyState expected = GetParam().after;
    if (expected.tapMark != 0.0) expected.tapMark = ui.Now();
    // False means the key is passed on to the window, not consumed.
    EXPECT_FALSE(w->Event_KeyDown(GetParam().key));
    EXPECT_EQ(State(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    AllKeys, Keys,
    ::testing::Values(KeyCase{" ", {120, 4, true, 0}}, KeyCase{"n", {121, 4, false, 0}},
                      KeyCase{"m", {130, 4, false, 0}}, KeyCase{"b", {119, 4, false, 0}},
                      KeyCase{"v", {110, 4, false, 0}}, KeyCase{"g", {120, 3, false, 0}},
                      KeyCase{"h", {120, 5, false, 0}}, KeyCase{"x", {120, 4, false, 1}},
                      KeyCase{"N", {121, 4, false, 0}}, KeyCase{"H", {120, 5, false, 0}},
                      KeyCase{"X", {120, 4, false, 1}}, KeyCase{"q", {120, 4, false, 0}},
                      KeyCase{"nm", {120, 4, false, 0}}, KeyCase{"", {120, 4, false, 0}}));

// Keys reach the buttons as clicks would: space starts and stops, the steps move the tempo.
TEST_F(TempoTest, KeysPushTheButtons)
{
    // A key press goes through the window's key handling, so the button captions change as they
    // would on a click.
    ui.PressKey(*w, " ");
    EXPECT_EQ(w->PushButton1->Caption(), "Stop");
    ui.PressKey(*w, "m");
    ExpectTempo(130);
    ui.PressKey(*w, " ");
    EXPECT_EQ(w->PushButton1->Caption(), "Start");
    EXPECT_FALSE(w->Timer1->Enabled());
}

}  // namespace
}  // namespace brevola::test
