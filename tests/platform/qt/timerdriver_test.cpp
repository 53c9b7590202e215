#include <gtest/gtest.h>

#include <QTest>

#include "platform/headless/headlessbackend.h"
#include "platform/qt/timerdriver.h"
#include "platform/ui/modalscope.h"
#include "platform/ui/timer.h"

namespace {

// The timer driver on a clock the test moves by hand: Qt's timers only wake the driver, the
// clock decides what is due, so every firing time is exact.
class ManualClockBackend : public platform::headless::HeadlessBackend {
public:
    double nowUs = kStartMicroseconds;
    platform::qt::TimerDriver driver{[this] { return nowUs; }};

    double Microseconds() override { return nowUs; }
    void TimerChanged(platform::Timer& timer, bool restart) override
    {
        driver.Changed(timer, restart);
    }
};

class TimerDriverTest : public ::testing::Test {
protected:
    TimerDriverTest()
    {
        timer->Action = [this] { firedAtMs.push_back((backend.nowUs - start) / 1000.0); };
    }
    void Start(int mode, int periodMs)
    {
        timer->SetPeriod(periodMs);
        timer->SetMode(mode);
    }
    void MoveClockTo(double ms) { backend.nowUs = start + ms * 1000.0; }
    // Lets the Qt loop run until the driver has fired `count` times in all.
    void WaitForFirings(std::size_t count)
    {
        QTRY_COMPARE_WITH_TIMEOUT(firedAtMs.size(), count, 5000);
    }

    ManualClockBackend backend;
    const double start = backend.nowUs;
    std::shared_ptr<platform::Timer> timer = std::make_shared<platform::Timer>();
    std::vector<double> firedAtMs;
};

TEST_F(TimerDriverTest, RepeatingTimerKeepsToItsGridWhenFiringsComeLate)
{
    Start(2, 100);
    // GIVEN firings that come 7 and 93 ms late, THEN the next ones are still due on the grid.
    MoveClockTo(107);
    WaitForFirings(1);
    MoveClockTo(293);
    WaitForFirings(2);
    MoveClockTo(300);
    WaitForFirings(3);
    EXPECT_EQ(firedAtMs, (std::vector<double>{107, 293, 300}));
    // Nothing fires before it is due, however long the loop runs.
    QTest::qWait(30);
    EXPECT_EQ(firedAtMs.size(), 3u);
}

TEST_F(TimerDriverTest, FiringHeldByModalBoxComesOnceAfterItAndThenKeepsToTheGrid)
{
    Start(2, 100);
    {
        platform::ModalScope box;
        MoveClockTo(350);
        QTest::qWait(150);
        EXPECT_TRUE(firedAtMs.empty());
    }
    backend.driver.ReleaseHeld();
    WaitForFirings(1);
    // Three firings fell due under the box: one comes, no burst follows.
    QTest::qWait(30);
    EXPECT_EQ(firedAtMs, (std::vector<double>{350}));
    MoveClockTo(400);
    WaitForFirings(2);
    EXPECT_EQ(firedAtMs, (std::vector<double>{350, 400}));
}

TEST_F(TimerDriverTest, TimerStoppedOrRestartedInItsHandler)
{
    struct Case {
        const char* name;
        int mode;
        std::function<void(platform::Timer&)> inHandler;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {"one-shot fires once", 1, nullptr, {10}},
        {"stopped in its handler", 2, [](platform::Timer& t) { t.SetMode(0); }, {10}},
        {"new period from the handler's time",
         2,
         [](platform::Timer& t) { t.SetPeriod(t.Period() == 10 ? 25 : t.Period()); },
         {10, 35}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        firedAtMs.clear();
        timer->SetMode(0);
        MoveClockTo(0);
        timer->SetPeriod(10);
        timer->Action = [&] {
            firedAtMs.push_back((backend.nowUs - start) / 1000.0);
            if (c.inHandler) c.inHandler(*timer);
        };
        timer->SetMode(c.mode);
        MoveClockTo(10);
        WaitForFirings(1);
        MoveClockTo(35);
        WaitForFirings(c.expected.size());
        QTest::qWait(30);
        EXPECT_EQ(firedAtMs, c.expected);
    }
}

}  // namespace
