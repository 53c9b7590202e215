#include "platform/ui/streamschedule.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../audio/clockedstream.h"
#include "platform/audio/sound.h"

namespace platform {
namespace {

using audio::Engine;
using audio::test::ClockedStream;

constexpr double kSecond = 1e6;

// The grid a timer started at frame a0 keeps: firing n at a0 + n x period, each rounded from
// the start.
std::int64_t GridFrame(std::int64_t a0, long long n, int periodMs, int rate)
{
    return a0 + (n * periodMs * rate + 500) / 1000;
}

// A stream that has run steadily long enough for its frame clock to settle, and a beat sound.
class StreamScheduleTest : public ::testing::Test {
protected:
    void Settle(int rate)
    {
        stream = std::make_unique<ClockedStream>(rate);
        stream->Run(kZero, kZero + 2 * kSecond);
        ASSERT_TRUE(stream->engine->Clock().Settled());
        sound = Sound::Open(BREVOLA_SOURCE_RESOURCES "/freshtick.wav");
        ASSERT_NE(sound, nullptr);
    }
    // The loop wakes at wokeUs (the stream runs up to it), the handler plays the beat and
    // returns handlerUs later.
    void Fire(StreamSchedule& schedule, double wokeUs, double handlerUs = 2000)
    {
        stream->Run(kZero, wokeUs);
        {
            const Engine::FiringScope firing(*stream->engine, schedule.DueFrame());
            sound->Play();
        }
        stream->Run(kZero, wokeUs + handlerUs);
        schedule.AfterFiring(*stream->engine, wokeUs, stream->nowUs, wokeUs, stream->nowUs);
    }
    std::vector<std::int64_t> PlayedFrames() const
    {
        std::vector<std::int64_t> frames;
        for (const auto& event : stream->device->Events()) frames.push_back(event.frame);
        return frames;
    }

    static constexpr double kZero = ClockedStream::kStartUs;
    std::unique_ptr<ClockedStream> stream;
    std::shared_ptr<Sound> sound;
};

struct GridCase {
    int rate;
    int periodMs;
};

class StreamGridTest : public StreamScheduleTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(StreamGridTest, APlayInsideEachFiringIsPlacedOnTheGridWithFractionsCarried)
{
    const auto [rate, periodMs] = GetParam();
    Settle(rate);
    // GIVEN a repeating timer started now on the frame clock
    StreamSchedule schedule;
    schedule.Restart(*stream->engine, periodMs, stream->nowUs);
    const std::int64_t a0 = stream->engine->Clock().FrameAt(stream->nowUs);
    // WHEN 500 firings each play a sound, woken when the schedule says
    std::vector<std::int64_t> expected;
    for (long long n = 1; n <= 500; ++n) {
        // A period shorter than the lead wakes the loop as soon as it can.
        ASSERT_TRUE(schedule.OnFrames(*stream->engine));
        const double wake = std::max(stream->nowUs, schedule.NextWakeUs(*stream->engine));
        expected.push_back(GridFrame(a0, n, periodMs, rate));
        Fire(schedule, wake);
        // The frame is still to be heard, and the server has not taken it: the play is in time.
        ASSERT_LT(stream->engine->CommittedFrame(), expected.back());
    }
    stream->Run(kZero, stream->nowUs + kSecond);
    // THEN every play lands on its exact frame, none late, the first heard one period after the
    // start
    EXPECT_EQ(PlayedFrames(), expected);
    EXPECT_EQ(stream->engine->LatePlays(), 0);
}

// 618 ms is 97 BPM; at 44.1 kHz it is 27253.8 frames, so intervals of 27253 and 27254 frames
// take turns and the sum never strays. 13 ms is shorter than the wake-up lead.
INSTANTIATE_TEST_SUITE_P(Rates, StreamGridTest,
                         ::testing::Values(GridCase{48000, 618}, GridCase{44100, 618},
                                           GridCase{48000, 250}, GridCase{44100, 13}));

TEST_F(StreamScheduleTest, TheFirstFiringIsHeardOnePeriodAfterTheStart)
{
    Settle(48000);
    StreamSchedule schedule;
    const double start = stream->nowUs;
    schedule.Restart(*stream->engine, 250, stream->nowUs);
    // Within a frame, woken the lead before.
    EXPECT_NEAR(stream->engine->Clock().TimeOfFrame(schedule.DueFrame()), start + 250'000, 21.0);
    EXPECT_NEAR(schedule.NextWakeUs(*stream->engine), start + 250'000 - Engine::kWakeLeadUs, 21.0);
}

TEST_F(StreamScheduleTest, AWakeUpThatCameTooLateIsCountedAndTheGridGoesOnWithoutABurst)
{
    Settle(48000);
    StreamSchedule schedule;
    schedule.Restart(*stream->engine, 250, stream->nowUs);
    const std::int64_t a0 = stream->engine->Clock().FrameAt(stream->nowUs);
    // GIVEN the loop held up 400 ms past the first wake-up, so the first two frames have been
    // heard
    ASSERT_TRUE(schedule.OnFrames(*stream->engine));
    Fire(schedule, schedule.NextWakeUs(*stream->engine) + 400'000);
    // THEN the next firing is the first grid point still ahead, on the grid again
    EXPECT_EQ(schedule.DueFrame(), GridFrame(a0, 3, 250, 48000));
    Fire(schedule, schedule.NextWakeUs(*stream->engine));
    stream->Run(kZero, stream->nowUs + kSecond);
    EXPECT_EQ(PlayedFrames(), (std::vector<std::int64_t>{GridFrame(a0, 1, 250, 48000),
                                                         GridFrame(a0, 3, 250, 48000)}));
    EXPECT_EQ(stream->engine->LatePlays(), 1);
}

struct StartCase {
    const char* name;
    double streamAfterUs;  // the stream's clock runs this long after the start
    int periodMs;
};

class StreamStartTest : public StreamScheduleTest,
                        public ::testing::WithParamInterface<StartCase> {};

// A beat started at rest: the engine opens the stream for it, and the grid is the one the start
// time gives, whenever the clock comes.
TEST_P(StreamStartTest, ACountdownStartedBeforeTheStreamRunsTakesItsGridFromTheStart)
{
    const StartCase& c = GetParam();
    stream = std::make_unique<ClockedStream>(48000, 512, 0, false);
    sound = Sound::Open(BREVOLA_SOURCE_RESOURCES "/freshtick.wav");
    stream->Run(kZero, kZero + 10 * kSecond);
    ASSERT_FALSE(stream->engine->Clock().Settled());
    // GIVEN a countdown started with no stream
    const double start = stream->nowUs;
    StreamSchedule schedule;
    schedule.Restart(*stream->engine, c.periodMs, stream->nowUs);
    // THEN it looks for the stream again soon, and counts on the steady clock meanwhile
    EXPECT_EQ(schedule.DueFrame(), Engine::kNow);
    EXPECT_LE(schedule.WaitUs(*stream->engine, start), 5'000);
    // WHEN the stream runs a while later (a timer holds it) and the beat fires 20 times
    stream->Run(kZero, start + c.streamAfterUs);
    stream->engine->HoldStream();
    stream->Run(kZero, start + c.streamAfterUs + 20'000);
    ASSERT_TRUE(stream->engine->Clock().Settled());
    for (int n = 0; n < 20; ++n) {
        ASSERT_TRUE(schedule.OnFrames(*stream->engine));
        Fire(schedule, std::max(stream->nowUs, schedule.NextWakeUs(*stream->engine)));
    }
    stream->Run(kZero, stream->nowUs + kSecond);
    // THEN every click is on the grid of the start, the first heard one period after it
    const std::int64_t a0 = stream->engine->Clock().FrameAt(start);
    const auto played = PlayedFrames();
    ASSERT_EQ(played.size(), 20u);
    for (long long n = 1; n <= 20; ++n)
        EXPECT_EQ(played[n - 1], GridFrame(a0, n, c.periodMs, 48000)) << n;
    EXPECT_EQ(stream->engine->LatePlays(), 0);
}

INSTANTIATE_TEST_SUITE_P(Starts, StreamStartTest,
                         ::testing::Values(StartCase{"StreamAtOnce", 0, 250},
                                           StartCase{"StreamAfter80Ms", 80'000, 250},
                                           StartCase{"StreamAfter50MsAt97Bpm", 50'000, 618}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ResumeCase {
    const char* name;
    double resumeUs;  // the sink stood still this long after its first reads
    int periodMs;
};

class StreamResumeTest : public StreamScheduleTest,
                         public ::testing::WithParamInterface<ResumeCase> {};

// A sink resumed from suspend for the beat: its first reads tell of frames that are only heard
// once it has resumed. The first beat still comes one period after the start.
TEST_P(StreamResumeTest, TheFirstFiringIsHeardOnePeriodAfterTheStartWhenTheSinkResumesLate)
{
    const ResumeCase& c = GetParam();
    stream = std::make_unique<ClockedStream>(48000, 512, 0, false);
    sound = Sound::Open(BREVOLA_SOURCE_RESOURCES "/freshtick.wav");
    stream->Run(kZero, kZero + 10 * kSecond);
    // GIVEN a countdown started at rest, its stream reading on at once, then standing still
    const double start = stream->nowUs;
    StreamSchedule schedule;
    schedule.Restart(*stream->engine, c.periodMs, start);
    stream->engine->HoldStream();
    const double zero =
        start - static_cast<double>(stream->device->ReadFrame()) * stream->UsPerFrame();
    stream->Run(zero, start + 10'000);
    ASSERT_TRUE(schedule.OnFrames(*stream->engine));
    // WHEN it resumes, every frame heard c.resumeUs later than its first reads said, and the
    // beat fires 3 times
    stream->Run(zero + c.resumeUs, start + c.resumeUs + 20'000);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(schedule.OnFrames(*stream->engine));
        Fire(schedule, std::max(stream->nowUs, schedule.NextWakeUs(*stream->engine)));
    }
    stream->Run(zero + c.resumeUs, stream->nowUs + kSecond);
    // THEN the first click is heard one period after the start, to the frame (counted in the
    // frames the sink read: the engine may have placed the stream anew on its own count)
    ASSERT_EQ(PlayedFrames().size(), 3u);
    ASSERT_EQ(stream->onsets.size(), 3u);
    const double heardUs =
        zero + c.resumeUs + static_cast<double>(stream->onsets[0]) * stream->UsPerFrame();
    EXPECT_NEAR(heardUs, start + c.periodMs * 1000.0, stream->UsPerFrame());
    EXPECT_EQ(stream->engine->LatePlays(), 0);
}

INSTANTIATE_TEST_SUITE_P(Resumes, StreamResumeTest,
                         ::testing::Values(ResumeCase{"Resume50MsAt120Bpm", 50'000, 500},
                                           ResumeCase{"Resume8MsAt120Bpm", 8'000, 500},
                                           ResumeCase{"Resume60MsAt240Bpm", 60'000, 250}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamScheduleTest, APlayOutsideAFiringStartsAtTheFirstFreeFrame)
{
    Settle(48000);
    sound->Play();
    EXPECT_EQ(PlayedFrames(), std::vector<std::int64_t>{stream->engine->CommittedFrame()});
}

}  // namespace
}  // namespace platform
