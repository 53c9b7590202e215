#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "clockedstream.h"

namespace platform::audio::test {
namespace {

constexpr double kSecond = 1e6;

// Callback delays as the PulseAudio backend gives them: up to 10 ms late, some on time, and
// pairs that come bunched (the second right after the first).
double Jitter(std::int64_t k) {
  if (k % 5 == 4) return 0.0;
  if (k % 7 == 3) return -12'000.0;  // due before the one before it: comes right after it
  return static_cast<double>((k * 7) % 11) * 1000.0;
}

// The earliest steady time at which a stream due to render frame 0 at zeroUs renders `frame`:
// with Jitter, a buffer early, when a bunched callback follows one on time.
double Envelope(const ClockedStream& stream, double zeroUs, std::int64_t frame, double ppm = 0) {
  return zeroUs + static_cast<double>(frame - 512) * stream.UsPerFrame() * (1.0 + ppm * 1e-6);
}

struct StartCase {
  const char* name;
  int burst;         // callbacks at once at the start, as the server fills its queue
  double steadyAtUs;  // when the steady callbacks begin, after the start
};

class FrameClockStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(FrameClockStartTest, SettlesOnTheSteadyCallbacksNotOnTheFirst) {
  const StartCase& c = GetParam();
  ClockedStream stream;
  // GIVEN a start that says nothing of the steady state
  for (int i = 0; i < c.burst; ++i) stream.CallbackAt(ClockedStream::kStartUs);
  const double zero = ClockedStream::kStartUs + c.steadyAtUs -
                      static_cast<double>(stream.engine->FramesRendered()) * stream.UsPerFrame();
  // WHEN the stream runs steadily, with jitter, for half a second
  stream.Run(zero, ClockedStream::kStartUs + c.steadyAtUs + 0.5 * kSecond, 0, Jitter);
  // THEN the mapping has not settled yet; a second later it has, on the earliest callbacks
  EXPECT_FALSE(stream.engine->Clock().Settled());
  stream.Run(zero, ClockedStream::kStartUs + c.steadyAtUs + 1.0 * kSecond, 0, Jitter);
  ASSERT_TRUE(stream.engine->Clock().Settled());
  const std::int64_t frame = stream.engine->FramesRendered() + 48'000;
  EXPECT_NEAR(stream.engine->Clock().TimeOfFrame(frame), Envelope(stream, zero, frame), 0.01);
  EXPECT_EQ(stream.engine->Clock().FrameAt(Envelope(stream, zero, frame) + 1.0), frame);
  EXPECT_EQ(stream.engine->Underruns(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, FrameClockStartTest,
    ::testing::Values(StartCase{"QueueFilledAtOnce", 4, 0.0},
                      StartCase{"FirstCallbackLate", 1, 40'000.0},
                      StartCase{"NothingPlayedForASecond", 4, 1.0 * kSecond}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameClockTest, NeverSettlesWithoutCallbacks) {
  ClockedStream stream;
  stream.nowUs += 10 * kSecond;
  EXPECT_FALSE(stream.engine->Clock().Settled());
}

class FrameClockDriftTest : public ::testing::TestWithParam<double> {};

TEST_P(FrameClockDriftTest, FollowsTheDriftBetweenTheClocksWithoutWakingLate) {
  const double ppm = GetParam();
  ClockedStream stream;
  const double zero = ClockedStream::kStartUs;
  // GIVEN a frame clock drifting by ppm against the steady clock, for a minute
  stream.Run(zero, zero + 60 * kSecond, ppm, Jitter);
  // THEN the mapping has followed it: late by no more than the drift between two of the
  // earliest callbacks, early by less than what a few seconds of drift come to
  const std::int64_t frame = stream.engine->FramesRendered();
  const double error =
      stream.engine->Clock().TimeOfFrame(frame) - Envelope(stream, zero, frame, ppm);
  EXPECT_LE(error, 100.0);
  EXPECT_GE(error, -1000.0);
  EXPECT_EQ(stream.engine->Underruns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ppm, FrameClockDriftTest, ::testing::Values(-200.0, 200.0));

struct StallCase {
  double stallUs;
  std::int64_t underruns;
};

class FrameClockStallTest : public ::testing::TestWithParam<StallCase> {};

TEST_P(FrameClockStallTest, AStallLongerThanTheQueueIsAnUnderrun) {
  const StallCase& c = GetParam();
  ClockedStream stream;  // 4 x 512 frames queued: 42.7 ms, and 10 ms of jitter
  const double zero = ClockedStream::kStartUs;
  stream.Run(zero, zero + 2 * kSecond, 0, Jitter);
  ASSERT_TRUE(stream.engine->Clock().Settled());
  // WHEN the callbacks stand still for a while, then go on from there
  const double later = zero + c.stallUs;
  stream.Run(later, zero + 4 * kSecond, 0, Jitter);
  // THEN it is counted only when the queue ran dry, and the mapping moves with the stream
  EXPECT_EQ(stream.engine->Underruns(), c.underruns);
  const std::int64_t frame = stream.engine->FramesRendered();
  EXPECT_NEAR(stream.engine->Clock().TimeOfFrame(frame),
              Envelope(stream, c.underruns > 0 ? later : zero, frame), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Stalls, FrameClockStallTest,
                         ::testing::Values(StallCase{10'000, 0}, StallCase{20'000, 0},
                                           StallCase{60'000, 1}, StallCase{300'000, 1}));

}  // namespace
}  // namespace platform::audio::test
