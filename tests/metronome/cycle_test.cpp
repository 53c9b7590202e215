#include <string>
#include <vector>

#include "mainwindow_test.h"
#include "metronome/accent_cont.h"
#include "metronome/fswindow.h"

namespace brevola::test {
namespace {

constexpr platform::Color kDarkRed{0x800000};
constexpr platform::Color kBlack{0x000000};
const std::string kTick = "freshtick.wav";
const std::string kTock = "freshtock.wav";

// The class of the accent buttons; its name is hidden by the control array of the same name.
using AccentButton = class accent_cont::bb;

class CycleTest : public MainWindowTest {
protected:
    void SetUp() override { OpenAndSettle(); }

    AccentButton& Button(int beat) const { return *w->accent_cont1->bb.at(beat - 1); }

    int VisibleButtons() const
    {
        int count = 0;
        for (const auto& button : w->accent_cont1->bb) count += button->Visible();
        return count;
    }

    // Plays n beats from a stopped metronome and gives their sounds.
    std::vector<std::string> Play(int n)
    {
        ForgetPlays();
        ui.Click(*w->PushButton1);
        Advance(w->Timer1->Period() * double(n));
        ui.Click(*w->PushButton1);
        return SoundsPlayed();
    }
};

// 64 toggles, eight to a row, captions "1" to "64"; found by name and index in the container.
TEST_F(CycleTest, SixtyFourAccentButtonsEightToARow)
{
    ASSERT_EQ(w->accent_cont1->bb.size(), 64u);
    for (int k = 0; k < 64; ++k) {
        const auto& button = w->accent_cont1->bb[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(w->accent_cont1->Find<AccentButton>("bb", k), button);
        EXPECT_EQ(button->Index(), k);
        EXPECT_EQ(button->Caption(), std::to_string(k + 1));
        EXPECT_EQ(button->Left(), 22 * (k % 8));
        EXPECT_EQ(button->Top(), 16 * (k / 8));
        EXPECT_EQ(button->Width(), 22);
        EXPECT_EQ(button->Height(), 16);
        EXPECT_EQ(button->ButtonType(), 1);
        EXPECT_FALSE(button->AcceptFocus());
    }
    EXPECT_EQ(w->accent_cont1->Width(), 176);
    EXPECT_EQ(w->accent_cont1->Height(), 128);
}

// Each started row of eight beats adds 16 pixels; the volume controls follow the bottom.
TEST_F(CycleTest, WindowGrowsByOneRowPerStartedGroupOfEight)
{
    const struct {
        int beats, height, labelTop, sliderTop;
        const char* label;
    } cases[] = {
        {1, 581, 516, 539, "1 Beat Per Cycle"},    {2, 581, 516, 539, "2 Beats Per Cycle"},
        {8, 581, 516, 539, "8 Beats Per Cycle"},   {9, 597, 532, 555, "9 Beats Per Cycle"},
        {16, 597, 532, 555, "16 Beats Per Cycle"}, {17, 613, 548, 571, "17 Beats Per Cycle"},
        {33, 645, 580, 603, "33 Beats Per Cycle"}, {57, 693, 628, 651, "57 Beats Per Cycle"},
        {64, 693, 628, 651, "64 Beats Per Cycle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beats);
        ASSERT_TRUE(ui.MoveSlider(*w->Slider3, c.beats));
        EXPECT_EQ(w->cycle_length, c.beats);
        EXPECT_EQ(w->StaticText4->Text(), c.label);
        EXPECT_EQ(w->ProgressBar1->Maximum(), c.beats);
        EXPECT_EQ(w->Height(), c.height);
        EXPECT_EQ(w->StaticText6->Top(), c.labelTop);
        EXPECT_EQ(w->volslider->Top(), c.sliderTop);
        EXPECT_EQ(VisibleButtons(), c.beats);
        EXPECT_TRUE(Button(c.beats).Visible());
        if (c.beats < 64) {
            EXPECT_FALSE(Button(c.beats + 1).Visible());
        }
    }
}

TEST_F(CycleTest, NineBeatsPutTheNinthAloneOnTheSecondRow)
{
    ui.MoveSlider(*w->Slider3, 9);
    EXPECT_EQ(Button(9).Left(), 0);
    EXPECT_EQ(Button(9).Top(), 16);
    EXPECT_TRUE(Button(9).Visible());
    EXPECT_FALSE(Button(10).Visible());
}

TEST_F(CycleTest, AccentButtonWritesThePatternAndItsCaptionColour)
{
    ASSERT_TRUE(ui.Click(Button(3)));
    EXPECT_TRUE(Button(3).Value());
    EXPECT_EQ(w->beat_array[2], 1);
    EXPECT_EQ(Button(3).TextColor(), kDarkRed);
    EXPECT_EQ(Play(4), (std::vector<std::string>{kTick, kTock, kTick, kTock}));

    ASSERT_TRUE(ui.Click(Button(3)));
    EXPECT_FALSE(Button(3).Value());
    EXPECT_EQ(w->beat_array[2], 0);
    EXPECT_EQ(Button(3).TextColor(), kBlack);
    EXPECT_EQ(Play(4), (std::vector<std::string>{kTick, kTock, kTock, kTock}));
}

// Beat 1 can be switched off too, and the last button reaches the last entry.
TEST_F(CycleTest, FirstAndLastButtonsReachTheEndsOfThePattern)
{
    ui.MoveSlider(*w->Slider3, 64);
    ui.Click(Button(1));
    ui.Click(Button(64));
    EXPECT_EQ(w->beat_array[0], 0);
    EXPECT_EQ(w->beat_array[63], 1);
    EXPECT_EQ(w->beat_array[64], 0);
}

TEST_F(CycleTest, HiddenButtonsKeepTheirState)
{
    ui.MoveSlider(*w->Slider3, 8);
    ui.Click(Button(6));
    ui.MoveSlider(*w->Slider3, 4);
    EXPECT_FALSE(Button(6).Visible());
    EXPECT_TRUE(Button(6).Value());
    EXPECT_EQ(w->beat_array[5], 1);
    ui.MoveSlider(*w->Slider3, 8);
    EXPECT_TRUE(Button(6).Visible());
    EXPECT_TRUE(Button(6).Value());
    EXPECT_EQ(Button(6).TextColor(), kDarkRed);
}

// GIVEN three beats of a four-beat cycle played, WHEN the cycle changes to 3, THEN the next
// beat is beat 1 and the interrupted cycle is not counted.
TEST_F(CycleTest, ChangeWhileRunningStartsTheCycleAgain)
{
    ui.Click(*w->PushButton1);
    Advance(w->Timer1->Period() * 3.0);
    ASSERT_EQ(w->BeatCounter, 3);
    ui.PressKey(*w, "g");
    EXPECT_EQ(w->BeatCounter, 0);
    EXPECT_EQ(w->StaticText1->Text(), "3");
    ForgetPlays();
    Advance(w->Timer1->Period());
    EXPECT_EQ(w->StaticText1->Text(), "1");
    EXPECT_EQ(SoundsPlayed(), std::vector<std::string>{kTick});
    EXPECT_EQ(w->total_cycles, 0);
    Advance(w->Timer1->Period() * 2.0);
    EXPECT_EQ(w->total_cycles, 1);
}

TEST_F(CycleTest, KeysStopAtTheEndsOfTheRange)
{
    ui.MoveSlider(*w->Slider3, 1);
    ui.PressKey(*w, "g");
    EXPECT_EQ(w->cycle_length, 1);
    ui.MoveSlider(*w->Slider3, 64);
    ui.PressKey(*w, "h");
    EXPECT_EQ(w->cycle_length, 64);
}

// The view's bar follows too, and a change creates the view, hidden, when there is none.
TEST_F(CycleTest, ChangeReachesTheFullScreenViewAndCreatesItHidden)
{
    ASSERT_EQ(platform::WindowRegistry::Find(typeid(fswindow)), nullptr);
    ui.PressKey(*w, "h");
    auto view = platform::WindowRegistry::Find(typeid(fswindow));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Visible());
    EXPECT_EQ(instance::fswindow()->ProgressBar1->Maximum(), 5);
}

}  // namespace
}  // namespace brevola::test
