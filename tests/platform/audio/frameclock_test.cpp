#include "platform/audio/frameclock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace platform::audio::test {
namespace {

constexpr int kRate = 48000;
constexpr double kUsPerFrame = 1e6 / kRate;
constexpr double kZero = 5e9;

// Reports as a server gives them, ten a second: each a little off, both ways.
double Noise(std::int64_t k) { return static_cast<double>((k * 7) % 11 - 5) * 300.0; }

// Feeds `clock` with the reports of a stream whose frame F is heard at zeroUs + F x (frame
// time, longer by ppm), from frame `from` for `seconds`.
std::int64_t Feed(FrameClock& clock, double zeroUs, double seconds, double ppm = 0,
                  std::int64_t from = 0)
{
    std::int64_t frame = from;
    for (std::int64_t k = 0; k < static_cast<std::int64_t>(seconds * 10); ++k, frame += kRate / 10)
        clock.Report(zeroUs + frame * kUsPerFrame * (1 + ppm * 1e-6) + Noise(k), frame);
    return frame;
}

TEST(FrameClockTest, SettlesOnTheFirstReportAndNotBefore)
{
    FrameClock clock(kRate);
    EXPECT_FALSE(clock.Settled());
    clock.Report(kZero + 1000 * kUsPerFrame, 1000);
    ASSERT_TRUE(clock.Settled());
    EXPECT_DOUBLE_EQ(clock.TimeOfFrame(49'000), kZero + 49'000 * kUsPerFrame);
    EXPECT_EQ(clock.FrameAt(kZero + 49'000 * kUsPerFrame + 1.0), 49'000);
    clock.Reset();  // a new stream
    EXPECT_FALSE(clock.Settled());
}

TEST(FrameClockTest, TakesTheNewestReportWhileTheStreamStarts)
{
    FrameClock clock(kRate);
    // GIVEN a stream whose first report tells of its frames heard 8 ms early (a sink still
    // resuming), less than a jump
    clock.Report(kZero - 8'000, 0);
    // WHEN true reports follow every 5 ms for 100 ms
    std::int64_t frame = 0;
    for (int k = 1; k <= 20; ++k) {
        frame = k * kRate / 200;
        clock.Report(kZero + frame * kUsPerFrame, frame);
    }
    // THEN the mapping is true before the first beat of a fast tempo is placed
    EXPECT_NEAR(clock.TimeOfFrame(frame), kZero + frame * kUsPerFrame, 50.0);
    EXPECT_EQ(clock.Jumps(), 0);
}

class FrameClockDriftTest : public ::testing::TestWithParam<double> {};

TEST_P(FrameClockDriftTest, FollowsNoisyReportsAndTheDriftBetweenTheClocks)
{
    const double ppm = GetParam();
    FrameClock clock(kRate);
    // GIVEN a minute of reports, noisy by up to 1.5 ms, of a clock drifting by ppm
    const std::int64_t last = Feed(clock, kZero, 60, ppm);
    // THEN the mapping is within a millisecond of the truth, and it never jumped
    const double truth = kZero + last * kUsPerFrame * (1 + ppm * 1e-6);
    EXPECT_NEAR(clock.TimeOfFrame(last), truth, 1000.0);
    EXPECT_EQ(clock.Jumps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ppm, FrameClockDriftTest, ::testing::Values(-200.0, 0.0, 200.0));

struct StallCase {
    double stallUs;
    std::int64_t jumps;
};

class FrameClockStallTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(FrameClockStallTest, AStreamThatStoodStillMovesTheMappingAtOnce)
{
    const StallCase& c = GetParam();
    FrameClock clock(kRate);
    const std::int64_t frame = Feed(clock, kZero, 2);
    // WHEN the stream stands still for a while and then goes on from there
    const std::int64_t last = Feed(clock, kZero + c.stallUs, 2, 0, frame);
    // THEN a stall beyond the reports' noise moves the mapping with it; a small one is followed
    EXPECT_EQ(clock.Jumps(), c.jumps);
    EXPECT_NEAR(clock.TimeOfFrame(last), kZero + c.stallUs + last * kUsPerFrame, 2500.0);
}

INSTANTIATE_TEST_SUITE_P(Stalls, FrameClockStallTest,
                         ::testing::Values(StallCase{5'000, 0}, StallCase{60'000, 1},
                                           StallCase{300'000, 1}));

}  // namespace
}  // namespace platform::audio::test
