// Timers in virtual time: modes, Reset, Period, and when a window's timers may run.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/core/msgbox.h"
#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

using platform::headless::HeadlessBackend;

class TimerTest : public ::testing::Test {
protected:
    // Firing times, in ms after the start of virtual time.
    std::vector<double> Times(const platform::Timer& timer) const
    {
        std::vector<double> times;
        for (const auto& f : backend.Firings())
            if (f.timer == &timer)
                times.push_back((f.timeUs - HeadlessBackend::kStartMicroseconds) / 1000.0);
        return times;
    }
    HeadlessBackend backend;
};

TEST_F(TimerTest, ModesDecideHowOftenATimerFires)
{
    struct Case {
        int mode;
        bool enabled;
        std::vector<double> times;
    };
    const Case cases[] = {
        {0, true, {}},
        {1, true, {100}},
        {2, true, {100, 200, 300}},
        {2, false, {}},
    };
    for (const auto& c : cases) {
        HeadlessBackend local;
        platform::Timer timer;
        timer.SetPeriod(100);
        timer.SetEnabled(c.enabled);
        timer.SetMode(c.mode);
        int actions = 0;
        timer.Action = [&] { ++actions; };
        local.Advance(350);
        std::vector<double> times;
        for (const auto& f : local.Firings())
            times.push_back((f.timeUs - HeadlessBackend::kStartMicroseconds) / 1000.0);
        EXPECT_EQ(times, c.times) << "mode " << c.mode << " enabled " << c.enabled;
        EXPECT_EQ(actions, static_cast<int>(c.times.size()));
    }
}

TEST_F(TimerTest, OneShotTurnsItselfOffAndCanBeArmedAgain)
{
    platform::Timer timer;
    timer.SetPeriod(500);
    timer.SetMode(1);
    backend.Advance(2000);
    EXPECT_EQ(timer.Mode(), 0);
    EXPECT_FALSE(timer.Running());
    timer.SetMode(1);
    backend.Advance(2000);
    EXPECT_EQ(Times(timer), (std::vector<double>{500, 2500}));
}

TEST_F(TimerTest, ResetRestartsTheCountdownAndKeepsOnOrOff)
{
    platform::Timer timer;
    timer.SetPeriod(100);
    timer.SetMode(2);
    backend.Advance(250);
    timer.Reset();  // at 250: next at 350
    backend.Advance(150);
    EXPECT_EQ(Times(timer), (std::vector<double>{100, 200, 350}));

    timer.SetEnabled(false);
    timer.Reset();
    EXPECT_FALSE(timer.Running());
    backend.Advance(500);
    EXPECT_EQ(Times(timer).size(), 3u);
}

TEST_F(TimerTest, PeriodChangedInsideTheHandlerAppliesFromThatFiring)
{
    // What the tempo change does: new period, Reset; the next beat one full new period on.
    platform::Timer timer;
    timer.SetPeriod(1000);
    timer.SetMode(2);
    timer.Action = [&] {
        if (timer.Period() == 1000) {
            timer.SetPeriod(666);
            timer.Reset();
        }
    };
    backend.Advance(2400);
    EXPECT_EQ(Times(timer), (std::vector<double>{1000, 1666, 2332}));
}

TEST_F(TimerTest, RepeatingTimerKeepsToItsGridWithoutDrift)
{
    platform::Timer timer;
    timer.SetPeriod(666);
    timer.SetMode(2);
    std::vector<double> readings;
    timer.Action = [&] { readings.push_back(platform::Microseconds()); };
    for (int i = 0; i < 1000; ++i) backend.Advance(7);  // in small, uneven steps
    backend.Advance(666 * 100);
    ASSERT_EQ(readings.size(), static_cast<std::size_t>((7000 + 66600) / 666));
    for (std::size_t n = 0; n < readings.size(); ++n)
        ASSERT_EQ(readings[n], HeadlessBackend::kStartMicroseconds + (n + 1) * 666000.0) << n;
}

TEST_F(TimerTest, TimersDueTogetherFireInCreationOrder)
{
    std::vector<int> order;
    platform::Timer a, b, c;
    for (auto* t : {&c, &a, &b}) {  // started in another order than created
        t->SetPeriod(100);
        t->SetMode(2);
    }
    a.Action = [&] { order.push_back(1); };
    b.Action = [&] { order.push_back(2); };
    c.Action = [&] { order.push_back(3); };
    backend.Advance(200);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(TimerTest, StoppingAnotherTimerInAHandlerKeepsItFromFiring)
{
    platform::Timer first, second;
    for (auto* t : {&first, &second}) {
        t->SetPeriod(100);
        t->SetMode(2);
    }
    first.Action = [&] { second.SetEnabled(false); };
    backend.Advance(300);
    EXPECT_EQ(Times(first).size(), 3u);
    EXPECT_TRUE(Times(second).empty());
}

class TimedWindow : public platform::Window {
public:
    std::shared_ptr<platform::Timer> Timer1;
    std::function<void()> onOpen;
    void CreateControls() override
    {
        Timer1 = std::make_shared<platform::Timer>();
        AddControl("Timer1", Timer1);
        Timer1->SetMode(2);
        Timer1->SetPeriod(100);
        Timer1->Action = [this] { ++firings; };
    }
    void Event_Open() override
    {
        if (onOpen) onOpen();
    }
    int firings = 0;
};

TEST_F(TimerTest, WindowTimersStartAfterOpenAndStopAtClose)
{
    // A message box in the window's Open that stays up for 5 s lets no beat through.
    backend.HoldNextMessageBox(5000);
    class OpensWithABox : public TimedWindow {
    public:
        OpensWithABox()
        {
            onOpen = [] { platform::MsgBox("settings unreadable"); };
        }
    };
    auto window = platform::Accessor<OpensWithABox>();
    EXPECT_EQ(window->firings, 0);
    EXPECT_EQ(backend.Now(), HeadlessBackend::kStartMicroseconds + 5'000'000);
    backend.Advance(250);  // counted from the end of the opening
    EXPECT_EQ(window->firings, 2);
    backend.CloseBox(*window);
    backend.Advance(1000);
    EXPECT_EQ(window->firings, 2);
}

TEST_F(TimerTest, RepeatingTimerHeldByAModalBoxFiresOnceThenKeepsToItsGrid)
{
    platform::Timer beat;
    beat.SetPeriod(100);
    beat.SetMode(2);
    std::vector<double> times;
    bool shown = false;
    beat.Action = [&] {
        times.push_back((platform::Microseconds() - HeadlessBackend::kStartMicroseconds) / 1000.0);
        if (!shown) {
            shown = true;
            backend.HoldNextMessageBox(350);
            platform::MsgBox("wait");
        }
    };
    backend.Advance(700);
    // Box from 100 to 450: the firings due at 200, 300 and 400 come as one at 450; then 500.
    EXPECT_EQ(times, (std::vector<double>{100, 450, 500, 600, 700}));
}

TEST_F(TimerTest, NoControlEventOrOtherTimerReachesTheCodeWhileABoxIsOpen)
{
    platform::PushButton button;
    platform::Timer other;
    other.SetPeriod(50);
    other.SetMode(1);
    int clicks = 0;
    int others = 0;
    bool clickReached = true;
    button.Action = [&] { ++clicks; };
    other.Action = [&] { ++others; };
    backend.HoldNextMessageBox(200, [&] {
        clickReached = backend.Click(button);
        EXPECT_EQ(others, 0) << "the timer fired under the box";
    });
    platform::MsgBox("modal");
    EXPECT_FALSE(clickReached);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(others, 0);
    backend.Advance(0);  // the loop runs again: the held one-shot fires now
    EXPECT_EQ(others, 1);
    EXPECT_EQ(backend.MessageBoxes(), (std::vector<std::string>{"modal"}));
}

// A handler that sets a new period and then resets the timer (a tempo change) starts one
// countdown: a second restart a moment later would move a beat that the backend has placed.
TEST(TimerRestartTest, OneEventRestartsACountdownOnceForEachPeriodItSets)
{
    class CountingBackend : public HeadlessBackend {
    public:
        void TimerChanged(platform::Timer& timer, bool restartCountdown) override
        {
            restarts += restartCountdown ? 1 : 0;
            HeadlessBackend::TimerChanged(timer, restartCountdown);
        }
        int restarts = 0;
    };
    struct Case {
        const char* name;
        std::function<void(platform::Timer&)> handler;
        int restarts;
        double firstFiringMs;  // after the event
    };
    const Case cases[] = {
        {"period then reset",
         [](platform::Timer& t) {
             t.SetPeriod(300);
             t.Reset();
         },
         1, 300},
        {"reset twice",
         [](platform::Timer& t) {
             t.Reset();
             t.Reset();
         },
         1, 100},
        {"two periods",
         [](platform::Timer& t) {
             t.SetPeriod(300);
             t.SetPeriod(200);
         },
         2, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingBackend backend;
        platform::Timer timer;
        timer.SetPeriod(100);
        platform::PushButton button;
        button.Action = [&] { c.handler(timer); };
        backend.Advance(50);
        backend.restarts = 0;
        const double at = backend.Now();
        // WHEN one event runs the handler
        ASSERT_TRUE(backend.Click(button));
        // THEN the countdown restarted as often as the period changed (once at least), and the
        // first firing comes one period after the event
        EXPECT_EQ(backend.restarts, c.restarts);
        backend.Advance(400);
        ASSERT_FALSE(backend.Firings().empty());
        EXPECT_DOUBLE_EQ((backend.Firings().front().timeUs - at) / 1000.0, c.firstFiringMs);
        // AND a later event restarts it again
        backend.restarts = 0;
        ASSERT_TRUE(backend.Click(button));
        EXPECT_EQ(backend.restarts, c.restarts);
    }
}

}  // namespace
