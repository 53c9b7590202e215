#include <ostream>
#include <string>
#include <vector>

#include "mainwindow_test.h"
#include "menubar/menubar1.h"
#include "metronome/accent_cont.h"
#include "metronome/fswindow.h"
#include "metronome/sounds.h"

namespace brevola::test {
namespace {

constexpr platform::Color kDarkRed{0x800000};
const std::string kTick = "freshtick.wav";
const std::string kTock = "freshtock.wav";
const std::string kAccentOne = "1" + std::string(63, '0');

std::string Message5(const std::string& key)
{
    return "Preferences Error!\n\nThis Key does not match the assigned Type!\nKey: " + key;
}

class OpenTest : public MainWindowTest {
protected:
    // Beats 1 to 64 that the pattern accents.
    std::vector<int> AccentedBeats() const
    {
        std::vector<int> beats;
        for (int k = 0; k < 64; ++k)
            if (w->beat_array[k] == 1) beats.push_back(k + 1);
        return beats;
    }

    std::vector<int> Volumes() const
    {
        std::vector<int> volumes;
        for (const auto& play : Plays()) volumes.push_back(play.event.volume);
        return volumes;
    }

    // Forgets what a run keeps at module level and its windows, so that the next Open, under
    // a backend of its own, is a fresh start on the same settings folder.
    void ForgetRun()
    {
        w.reset();
        platform::WindowRegistry::Clear();
        XMLPreferences::prefs.reset();
        XMLPreferences::prefFile.reset();
        instance::ResetMenuBar1();
        ResetBeatSounds();
    }

    // Reads the settings file as the next start would.
    template <class F>
    void ReadBack(F read)
    {
        XMLPreferences::prefs.reset();
        XMLPreferences::prefFile.reset();
        InitPrefFile("bv-settings.xml");
        read();
    }
};

TEST_F(OpenTest, WithoutASettingsFileEverySettingHasItsDefault)
{
    Open();
    EXPECT_EQ(w->Title(), "Brevola Vanto");
    EXPECT_EQ(w->Slider1->Value(), 120);
    EXPECT_EQ(w->bpm_setting, 120);
    EXPECT_EQ(w->Timer1->Period(), 500);
    EXPECT_EQ(w->StaticText2->Text(), "120 Beats Per Minute");
    EXPECT_EQ(w->StaticText3->Text(), "Moderato");
    EXPECT_EQ(w->cycle_length, 4);
    EXPECT_EQ(w->StaticText4->Text(), "4 Beats Per Cycle");
    EXPECT_EQ(AccentedBeats(), std::vector<int>{1});
    EXPECT_TRUE(w->accent_cont1->bb[0]->Value());
    EXPECT_EQ(w->accent_cont1->bb[0]->TextColor(), kDarkRed);
    EXPECT_FALSE(w->accent_cont1->bb[1]->Value());
    EXPECT_EQ(w->Height(), 581);
    EXPECT_EQ(w->StaticText6->Text(), "Volume");
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_EQ(w->PushButton1->Caption(), "Start");
    EXPECT_TRUE(ui.MessageBoxes().empty());
    // Both sounds primed at volume 1, the accent first; then no beat until Start.
    EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{kTick, kTock}));
    EXPECT_EQ(Volumes(), (std::vector<int>{1, 1}));
    Advance(5000);
    EXPECT_EQ(SoundsPlayed().size(), 2u);
}

// A stored 60 and 4 match the layout, so neither slider raises its change event: a snap
// setting of another kind, which every tempo change reports, stays unread.
class StoredTempo : public OpenTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoredTempo, OnlyATempoOtherThanTheLayoutsRaisesTheChangeEvent)
{
    const int tempo = GetParam();
    WriteSettings([&] {
        SetPrefInteger("bpm_setting", tempo);
        SetPrefInteger("cycle_length", 4);
        SetPrefString("traditional_bpm", "on");
    });
    Open();
    EXPECT_EQ(ui.MessageBoxes().size(), tempo == 60 ? 0u : 1u);
    EXPECT_EQ(w->bpm_setting, tempo);
    EXPECT_EQ(w->Timer1->Period(), 60000 / tempo);
    EXPECT_EQ(platform::WindowRegistry::Find(typeid(fswindow)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(LayoutAndDefault, StoredTempo, ::testing::Values(60, 120));

struct RangeCase {
    int storedTempo, storedBeats;
    bool traditional;
    int tempoSlider, tempo, beats, height;
};

void PrintTo(const RangeCase& c, std::ostream* out)
{
    *out << "stored " << c.storedTempo << " BPM, " << c.storedBeats << " beats"
         << (c.traditional ? ", snapping" : "");
}

class StoredOutOfRange : public OpenTest, public ::testing::WithParamInterface<RangeCase> {};

// Out-of-range values end at the nearer end of their slider, snapped when snapping is on.
TEST_P(StoredOutOfRange, EndsAtTheNearerEndOfTheSlider)
{
    const RangeCase& c = GetParam();
    WriteSettings([&] {
        SetPrefInteger("bpm_setting", c.storedTempo);
        SetPrefInteger("cycle_length", c.storedBeats);
        SetPrefBoolean("traditional_bpm", c.traditional);
    });
    Open();
    EXPECT_EQ(w->Slider1->Value(), c.tempoSlider);
    EXPECT_EQ(w->bpm_setting, c.tempo);
    EXPECT_EQ(w->Slider3->Value(), c.beats);
    EXPECT_EQ(w->cycle_length, c.beats);
    EXPECT_EQ(w->Height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Values, StoredOutOfRange,
                         ::testing::Values(RangeCase{0, 0, false, 1, 1, 1, 581},
                                           RangeCase{-7, -2, false, 1, 1, 1, 581},
                                           RangeCase{1, 4, true, 1, 2, 4, 581},
                                           RangeCase{61, 9, true, 61, 60, 9, 597},
                                           RangeCase{300, 100, false, 240, 240, 64, 693},
                                           RangeCase{251, 65, true, 240, 240, 64, 693}));

struct PatternCase {
    const char* name;
    std::string stored;
    std::vector<int> accented;
};

void PrintTo(const PatternCase& c, std::ostream* out) { *out << c.name; }

std::vector<int> AllBeats()
{
    std::vector<int> beats;
    for (int beat = 1; beat <= 64; ++beat) beats.push_back(beat);
    return beats;
}

class StoredPattern : public OpenTest, public ::testing::WithParamInterface<PatternCase> {};

// One character per beat: what is not a digit counts as 0, a short text leaves the rest at 0,
// characters past the 64th are dropped. All 64 beats shown, so every button can be seen.
TEST_P(StoredPattern, FillsTheBeatsFromItsCharacters)
{
    WriteSettings([&] {
        SetPrefString("beat_array_str", GetParam().stored);
        SetPrefInteger("cycle_length", 64);
    });
    Open();
    EXPECT_EQ(AccentedBeats(), GetParam().accented);
    for (int k = 0; k < 64; ++k) {
        const bool on = w->beat_array[k] == 1;
        EXPECT_EQ(w->accent_cont1->bb[k]->Value(), on) << "beat " << k + 1;
        EXPECT_EQ(w->accent_cont1->bb[k]->TextColor(), platform::Color{on ? 0x800000u : 0u});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StoredPattern,
    ::testing::Values(PatternCase{"Short", "10", {1}}, PatternCase{"Letters", "abc1", {4}},
                      PatternCase{"TenthBeat", "0000000001", {10}},
                      PatternCase{"LettersOutsideAscii",
                                  "\xC3\xA4\xC3\xB6\xE2\x82\xAC"
                                  "1",
                                  {4}},
                      PatternCase{"SeventyDigits", std::string(63, '0') + "1111111", {64}},
                      PatternCase{"Empty", "", {}},
                      PatternCase{"Every", std::string(64, '1'), AllBeats()}),
    [](const auto& info) { return info.param.name; });

// A digit other than 0 and 1 leaves its button off and its beat normal, survives a close
// unchanged, and gives way to 1 and 0 once the button is used.
TEST_F(OpenTest, StoredDigitTwoStaysOffAndIsKeptUntilTheButtonIsUsed)
{
    WriteSettings([] { SetPrefString("beat_array_str", "12"); });
    Open();
    Advance(500);
    EXPECT_EQ(w->beat_array[1], 2);
    EXPECT_FALSE(w->accent_cont1->bb[1]->Value());
    ForgetPlays();
    ui.Click(*w->PushButton1);
    Advance(w->Timer1->Period() * 2.0);
    EXPECT_EQ(SoundsPlayed(), (std::vector<std::string>{kTick, kTock}));

    ui.CloseBox(*w);
    ReadBack([] { EXPECT_EQ(GetPrefString("beat_array_str", ""), "12" + std::string(62, '0')); });
}

TEST_F(OpenTest, StoredDigitTwoBecomesOneThenZeroThroughItsButton)
{
    WriteSettings([] { SetPrefString("beat_array_str", "12"); });
    Open();
    ui.Click(*w->accent_cont1->bb[1]);
    EXPECT_EQ(w->beat_array[1], 1);
    ui.Click(*w->accent_cont1->bb[1]);
    EXPECT_EQ(w->beat_array[1], 0);
}

TEST_F(OpenTest, AccentBeyondTheCycleShowsWhenTheCycleReachesIt)
{
    WriteSettings([] { SetPrefString("beat_array_str", "100001"); });
    Open();
    const auto& sixth = *w->accent_cont1->bb[5];
    EXPECT_FALSE(sixth.Visible());
    EXPECT_FALSE(sixth.Value());
    ui.PressKey(*w, "h");
    ui.PressKey(*w, "h");
    EXPECT_TRUE(sixth.Visible());
    EXPECT_TRUE(sixth.Value());
    EXPECT_EQ(sixth.TextColor(), kDarkRed);
}

// The stored volume arrives 500 ms after opening, whether or not the metronome was started
// before; a Start before it gives the beats the slider's volume meanwhile.
class VolumeRestore : public OpenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VolumeRestore, StoredVolumeArrivesHalfASecondAfterOpening)
{
    const bool startFirst = GetParam();
    WriteSettings([] {
        SetPrefInteger("volume", 40);
        SetPrefInteger("bpm_setting", 240);
    });
    Open();
    ForgetPlays();
    Advance(100);
    if (startFirst) ui.Click(*w->PushButton1);
    Advance(399);
    EXPECT_EQ(w->StaticText6->Text(), "Volume");
    EXPECT_EQ(freshtick()->Volume(), startFirst ? 100 : 1);
    Advance(1);
    EXPECT_EQ(w->volslider->Value(), 40);
    EXPECT_EQ(w->StaticText6->Text(), "Volume: 40%");
    EXPECT_EQ(freshtick()->Volume(), 40);
    EXPECT_EQ(freshtock()->Volume(), 40);
    Advance(250);
    // Beats at 350 and 600 ms after opening, the second after the restore.
    EXPECT_EQ(Volumes(), startFirst ? (std::vector<int>{100, 40}) : std::vector<int>{});
    Advance(5000);
    EXPECT_FALSE(w->setvol->Running());
}

INSTANTIATE_TEST_SUITE_P(StoppedOrStarted, VolumeRestore, ::testing::Bool());

// A stored 100 is the slider's own value: no change event, the sounds keep the priming volume
// until the first Start.
TEST_F(OpenTest, StoredVolumeOfOneHundredWaitsForTheFirstStart)
{
    Open();
    Advance(600);
    EXPECT_EQ(w->StaticText6->Text(), "Volume");
    EXPECT_EQ(freshtock()->Volume(), 1);
    ForgetPlays();
    ui.Click(*w->PushButton1);
    Advance(w->Timer1->Period());
    EXPECT_EQ(Volumes(), std::vector<int>{100});
}

struct VolumeCase {
    int stored;
    int moveTo;  // -1: the slider is left where the restore put it
    const char* label;
};

void PrintTo(const VolumeCase& c, std::ostream* out) { *out << c.label; }

class VolumeSlider : public OpenTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeSlider, SetsBothSoundsAndTheLabel)
{
    const VolumeCase& c = GetParam();
    WriteSettings([&] { SetPrefInteger("volume", c.stored); });
    Open();
    Advance(500);
    if (c.moveTo >= 0) ui.MoveSlider(*w->volslider, c.moveTo);
    EXPECT_EQ(w->StaticText6->Text(), c.label);
    ForgetPlays();
    ui.Click(*w->PushButton1);
    Advance(w->Timer1->Period() * 2.0);
    const int volume = c.moveTo >= 0 ? c.moveTo : c.stored;
    EXPECT_EQ(Volumes(), (std::vector<int>{volume, volume}));
}

INSTANTIATE_TEST_SUITE_P(Values, VolumeSlider,
                         ::testing::Values(VolumeCase{0, -1, "Volume: 0%"},
                                           VolumeCase{100, 37, "Volume: 37%"},
                                           VolumeCase{100, 0, "Volume: 0%"}));

TEST_F(OpenTest, FirstCloseStoresTheFullSixtyFourDigitPattern)
{
    Open();
    ASSERT_TRUE(ui.CloseBox(*w));
    EXPECT_EQ(ui.QuitCode(), 0);
    ReadBack([] {
        EXPECT_EQ(GetPrefString("beat_array_str", ""), kAccentOne);
        EXPECT_EQ(GetPrefInteger("bpm_setting", 0), 120);
        EXPECT_EQ(GetPrefInteger("cycle_length", 0), 4);
        EXPECT_EQ(GetPrefInteger("volume", 0), 100);
    });
}

// A volume stored as text is reported at the restore and again at the close, and stays text.
TEST_F(OpenTest, VolumeOfAnotherKindIsReportedAndKept)
{
    WriteSettings([] { SetPrefString("volume", "loud"); });
    Open();
    Advance(500);
    ASSERT_EQ(ui.MessageBoxes(), std::vector<std::string>{Message5("volume")});
    EXPECT_EQ(w->volslider->Value(), 100);
    ui.CloseBox(*w);
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.QuitCode(), 0);
    ReadBack([] { EXPECT_EQ(GetPrefString("volume", ""), "loud"); });
}

// GIVEN the metronome running after the user changed everything, WHEN the main window closes,
// THEN the four settings are in the file, the program quits with 0, and the next start comes
// back the same.
TEST_F(OpenTest, CloseWhileRunningSavesAndTheNextStartRestores)
{
    OpenAndSettle();
    ui.Click(*w->PushButton1);
    ui.MoveSlider(*w->Slider1, 97);
    ui.MoveSlider(*w->Slider3, 12);
    ui.Click(*w->accent_cont1->bb[2]);
    ui.Click(*w->accent_cont1->bb[10]);
    ui.MoveSlider(*w->volslider, 65);
    Advance(2000);
    ASSERT_TRUE(w->Timer1->Enabled());
    ASSERT_TRUE(ui.CloseBox(*w));
    EXPECT_EQ(ui.QuitCode(), 0);
    const std::string pattern = "101" + std::string(7, '0') + "1" + std::string(53, '0');
    ReadBack([&] {
        EXPECT_EQ(GetPrefInteger("bpm_setting", 0), 97);
        EXPECT_EQ(GetPrefInteger("cycle_length", 0), 12);
        EXPECT_EQ(GetPrefInteger("volume", 0), 65);
        EXPECT_EQ(GetPrefString("beat_array_str", ""), pattern);
    });

    ForgetRun();
    platform::headless::HeadlessBackend restart;
    Open();
    restart.Advance(500);
    EXPECT_EQ(w->Slider1->Value(), 97);
    EXPECT_EQ(w->StaticText2->Text(), "97 Beats Per Minute");
    EXPECT_EQ(w->Timer1->Period(), 618);
    EXPECT_EQ(w->cycle_length, 12);
    EXPECT_EQ(w->Height(), 597);
    EXPECT_EQ(AccentedBeats(), (std::vector<int>{1, 3, 11}));
    EXPECT_TRUE(w->accent_cont1->bb[10]->Value());
    EXPECT_EQ(w->volslider->Value(), 65);
    EXPECT_EQ(w->StaticText6->Text(), "Volume: 65%");
    EXPECT_FALSE(w->Timer1->Enabled());
    EXPECT_TRUE(restart.MessageBoxes().empty());
}

}  // namespace
}  // namespace brevola::test
