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
        schedule.AfterFiring(*stream->engine, wokeUs, stream->nowUs);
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
    ASSERT_TRUE(schedule.Restart(*stream->engine, periodMs));
    const std::int64_t a0 = stream->engine->Clock().FrameAt(stream->nowUs + Engine::kWakeLeadUs);
    // WHEN 500 firings each play a sound, woken when the schedule says
    std::vector<std::int64_t> expected;
    for (long long n = 1; n <= 500; ++n) {
        const double wake = schedule.NextWakeUs(*stream->engine);
        ASSERT_GE(wake, stream->nowUs);
        expected.push_back(GridFrame(a0, n, periodMs, rate));
        Fire(schedule, wake);
        // The buffer holding the frame is still to come: the play is in time.
        ASSERT_LT(stream->engine->FramesRendered(), expected.back());
    }
    stream->Run(kZero, stream->nowUs + kSecond);
    // THEN every play lands on its exact frame, none late, and the first is woken one period
    // after the start
    EXPECT_EQ(PlayedFrames(), expected);
    EXPECT_EQ(stream->engine->LatePlays(), 0);
}

// 618 ms is 97 BPM; at 44.1 kHz it is 27253.8 frames, so intervals of 27253 and 27254 frames
// take turns and the sum never strays.
INSTANTIATE_TEST_SUITE_P(Rates, StreamGridTest,
                         ::testing::Values(GridCase{48000, 618}, GridCase{44100, 618},
                                           GridCase{48000, 250}, GridCase{44100, 7}));

TEST_F(StreamScheduleTest, TheFirstFiringIsWokenOnePeriodAfterTheStart)
{
    Settle(48000);
    StreamSchedule schedule;
    const double start = stream->nowUs;
    ASSERT_TRUE(schedule.Restart(*stream->engine, 250));
    // Within a frame of the wake-up time of one period from now.
    EXPECT_NEAR(schedule.NextWakeUs(*stream->engine), start + 250'000, 21.0);
}

TEST_F(StreamScheduleTest, AWakeUpThatCameTooLateIsCountedAndTheGridGoesOnWithoutABurst)
{
    Settle(48000);
    StreamSchedule schedule;
    ASSERT_TRUE(schedule.Restart(*stream->engine, 250));
    const std::int64_t a0 = stream->engine->Clock().FrameAt(stream->nowUs + Engine::kWakeLeadUs);
    // GIVEN the loop held up 300 ms past the first wake-up, so the first frame has been played
    Fire(schedule, schedule.NextWakeUs(*stream->engine) + 300'000);
    // THEN the next firing is the first grid point still ahead, on the grid again
    EXPECT_EQ(schedule.DueFrame(), GridFrame(a0, 3, 250, 48000));
    Fire(schedule, schedule.NextWakeUs(*stream->engine));
    stream->Run(kZero, stream->nowUs + kSecond);
    EXPECT_EQ(PlayedFrames(), (std::vector<std::int64_t>{GridFrame(a0, 1, 250, 48000),
                                                         GridFrame(a0, 3, 250, 48000)}));
    EXPECT_EQ(stream->engine->LatePlays(), 1);
}

TEST_F(StreamScheduleTest, NoCountingOnFramesBeforeTheStreamsClockHasSettled)
{
    ClockedStream fresh;
    fresh.Run(ClockedStream::kStartUs, ClockedStream::kStartUs + 0.3 * kSecond);
    StreamSchedule schedule;
    EXPECT_FALSE(schedule.Restart(*fresh.engine, 250));
}

TEST_F(StreamScheduleTest, APlayOutsideAFiringStartsAtTheNextBuffer)
{
    Settle(48000);
    sound->Play();
    EXPECT_EQ(PlayedFrames(), std::vector<std::int64_t>{stream->engine->FramesRendered()});
}

}  // namespace
}  // namespace platform
