/*
 * Drives the shared practice-timer window through the headless UI fixture and reads back its
 * readout, captions and timer state. Each test starts with the window hidden and at zero. Start
 * shows the window first, because a hidden window takes no clicks. Count(n) advances n × 1000 ms,
 * and sectimer's period is 1000 ms, so it yields n firings.
 */
#include <gtest/gtest.h>

#include <string>

#include "menubar/menubar1.h"
#include "tools/ptimer.h"
#include "toolstest.h"

namespace brevola::test {
namespace {

class PtimerTest : public ToolsTest {
protected:
    // Seconds of practice, the timer running.
    void Count(int seconds) { ui.Advance(seconds * 1000.0); }
    // The caption check makes the test fail at once if Start is called while already running. An
    // ASSERT in a void helper only leaves the helper.
    void Start()
    {
        window->Show();
        ASSERT_EQ(window->ssbutton->Caption(), "Start");
        ui.Click(*window->ssbutton);
    }
    // The caption must read Stop, which means the timer is running, before the same button is
    // clicked to halt it.
    void Stop()
    {
        ASSERT_EQ(window->ssbutton->Caption(), "Stop");
        ui.Click(*window->ssbutton);
    }

    // The accessor returns the same window on every call, so the helpers and any later
    // instance::ptimer() calls act on this one object.
    std::shared_ptr<brevola::ptimer> window = instance::ptimer();
};

TEST_F(PtimerTest, CreatedHiddenStoppedAtZero)
{
    EXPECT_FALSE(window->Visible());
    EXPECT_FALSE(ui.Click(*window->ssbutton)) << "a hidden window takes no clicks";
    EXPECT_EQ(window->Title(), "Practice Timer");
    EXPECT_EQ(window->MenuBar(), instance::MenuBar1()) << "the one shared menu bar";
    EXPECT_EQ(window->Width(), 250);
    EXPECT_EQ(window->Height(), 117);
    EXPECT_FALSE(window->Resizeable());
    EXPECT_FALSE(window->MaximizeButton());
    EXPECT_EQ(window->SecondsElapsed, 0);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 00");
    EXPECT_EQ(window->readout->TextSize(), 24);
    EXPECT_TRUE(window->readout->Bold());
    EXPECT_EQ(window->readout->TextAlign(), 1);
    EXPECT_EQ(window->ssbutton->Caption(), "Start");
    EXPECT_EQ(window->rbutton->Caption(), "Reset");
    EXPECT_FALSE(window->ssbutton->AcceptFocus());
    EXPECT_EQ(window->sectimer->Mode(), 0);
    EXPECT_EQ(window->sectimer->Period(), 1000);
    EXPECT_EQ(instance::ptimer(), window) << "one instance";

    // Five seconds pass before any Start, and the readout must stay at zero.
    ui.Advance(5000);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 00") << "nothing counts before Start";
}

TEST_F(PtimerTest, ControlsStandWhereTheLayoutPutsThem)
{
    struct Place {
        const char* name;
        int left, top, width, height, tabIndex;
    };
    // Each control is looked up by name, so a renamed control fails the non-null assertion.
    const Place places[] = {
        {"ssbutton", 93, 75, 60, 22, 0},
        {"rbutton", 167, 75, 60, 22, 1},
        {"readout", 20, 23, 207, 40, 2},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.name);
        auto control = window->Find<platform::RectControl>(p.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Left(), p.left);
        EXPECT_EQ(control->Top(), p.top);
        EXPECT_EQ(control->Width(), p.width);
        EXPECT_EQ(control->Height(), p.height);
        EXPECT_EQ(control->TabIndex(), p.tabIndex);
        EXPECT_TRUE(control->LockLeft() && control->LockTop());
        EXPECT_FALSE(control->LockRight() || control->LockBottom());
    }
    EXPECT_EQ(window->Find<platform::Timer>("sectimer"), window->sectimer);
}

struct Readout {
    int firings;
    const char* text;
};

class PtimerReadoutTest : public PtimerTest, public ::testing::WithParamInterface<Readout> {};

// The long counts are reached by setting the count just short of them; the last second is
// a real firing of the running timer.
TEST_P(PtimerReadoutTest, ShowsHoursMinutesAndSeconds)
{
    Start();
    window->SecondsElapsed = GetParam().firings - 1;
    Count(1);
    // The raw count and its formatting are both checked. For example, 3661 is 3600 (one hour) plus
    // 61 seconds, which is one minute and one second, so the text is 01 : 01 : 01.
    EXPECT_EQ(window->SecondsElapsed, GetParam().firings);
    EXPECT_EQ(window->readout->Text(), GetParam().text);
}

// The last case is the largest int. 2147483647 seconds is 596523 hours (2147482800 s) with 847 s
// left, which is 14 minutes and 7 seconds. The hours field widens past two digits. Each case is
// named by its count, so counts must stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Counts, PtimerReadoutTest,
    ::testing::Values(Readout{1, "00 : 00 : 01"}, Readout{59, "00 : 00 : 59"},
                      Readout{60, "00 : 01 : 00"}, Readout{3599, "00 : 59 : 59"},
                      Readout{3600, "01 : 00 : 00"}, Readout{3661, "01 : 01 : 01"},
                      Readout{10 * 3600, "10 : 00 : 00"}, Readout{100 * 3600, "100 : 00 : 00"},
                      Readout{2147483647, "596523 : 14 : 07"}),
    [](const auto& info) { return std::to_string(info.param.firings); });

TEST_F(PtimerTest, CountsEverySecondWhileRunning)
{
    Start();
    EXPECT_EQ(window->ssbutton->Caption(), "Stop");
    EXPECT_TRUE(window->sectimer->Running());
    Count(3661);
    EXPECT_EQ(window->SecondsElapsed, 3661);
    EXPECT_EQ(window->readout->Text(), "01 : 01 : 01");
}

TEST_F(PtimerTest, StopHoldsTheCountAndStartResumesIt)
{
    Start();
    Count(5);
    Stop();
    EXPECT_EQ(window->ssbutton->Caption(), "Start");
    // The timer stays disabled while stopped, so the thirty seconds that follow leave the held 5
    // unchanged.
    EXPECT_EQ(window->sectimer->Mode(), 0);
    EXPECT_FALSE(window->sectimer->Enabled());
    Count(30);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 05");

    Start();
    Count(1);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 06");
}

TEST_F(PtimerTest, ResetWhileRunningCountsOnFromZero)
{
    Start();
    Count(42);
    // Reset zeroes the count but leaves the timer running, so the next firing shows one second.
    ui.Click(*window->rbutton);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 00");
    EXPECT_EQ(window->ssbutton->Caption(), "Stop");
    Count(1);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 01");
}

TEST_F(PtimerTest, ResetWhileStoppedStartsTheNextRunFromZero)
{
    Start();
    Count(42);
    Stop();
    ui.Click(*window->rbutton);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 00");
    EXPECT_EQ(window->ssbutton->Caption(), "Start");
    Start();
    Count(2);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 02");
}

TEST_F(PtimerTest, ResetBeforeTheFirstStartChangesNothing)
{
    window->Show();
    ui.Click(*window->rbutton);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 00");
    EXPECT_EQ(window->ssbutton->Caption(), "Start");
    EXPECT_EQ(window->SecondsElapsed, 0);
    EXPECT_FALSE(window->sectimer->Running());
}

TEST_F(PtimerTest, ShowingAgainKeepsTheRunningCount)
{
    window->Show();
    Start();
    Count(7);
    // Showing the window again through the accessor neither replaces it nor restarts the count: 7
    // seconds plus 1 gives 8.
    instance::ptimer()->Show();
    Count(1);
    EXPECT_EQ(instance::ptimer(), window);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 08");
}

TEST_F(PtimerTest, KeysInTheWindowNeitherStartNorResetIt)
{
    window->Show();
    // Space, n, x and Return must each go unhandled.
    for (const char* key : {" ", "n", "x", "\r"}) EXPECT_FALSE(ui.PressKey(*window, key));
    EXPECT_EQ(window->ssbutton->Caption(), "Start");
    Count(3);
    EXPECT_EQ(window->readout->Text(), "00 : 00 : 00");
}

}  // namespace
}  // namespace brevola::test
