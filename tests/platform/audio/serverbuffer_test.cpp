// The engine against a sound server's buffer in virtual time: written far ahead, written again
// where a play or a cancel changes it, never where the server has taken it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audiotest.h"
#include "platform/audio/sound.h"
#include "platform/audio/synth.h"

namespace platform::audio::test {
namespace {

constexpr double kZero = 5e9;
constexpr std::uintptr_t kBeat = 7;  // the tag of a timer's plays
constexpr std::int64_t kMs = kRate / 1000;

// Frames whose left sample is an impulse's (every other one is silent).
std::vector<std::int64_t> Impulses(const std::vector<float>& stereo, std::int64_t from)
{
    std::vector<std::int64_t> at;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        if (stereo[i] != 0.0f) at.push_back(from + static_cast<std::int64_t>(i / 2));
    return at;
}

// A server taking `margin` frames past its read position; the steady clock is the read position.
class ServerBuffer {
public:
    explicit ServerBuffer(int margin = 0, int period = 512)
    {
        auto device = std::make_unique<OfflineDevice>(kRate, period, margin);
        offline = device.get();
        engine = std::make_unique<Engine>(
            std::move(device), [this] { return kZero + offline->ReadFrame() * 1e6 / kRate; });
        Engine::SetCurrent(engine.get());
        std::vector<float> samples(64, 0.0f);
        samples[0] = 0.5f;
        WriteWav(m_temp.Path() / "impulse.wav", samples, kRate);
        impulse = Sound::Open(m_temp.Path() / "impulse.wav");
    }
    ~ServerBuffer() { Engine::SetCurrent(nullptr); }

    // Plays as a timer's firing at `frame` does.
    void Click(std::int64_t frame)
    {
        const Engine::FiringScope firing(*engine, frame, kBeat);
        impulse->Play();
    }
    // Impulses heard over the next `frames`.
    std::vector<std::int64_t> Hear(std::int64_t frames)
    {
        const std::int64_t from = offline->ReadFrame();
        return Impulses(offline->Render(frames), from);
    }

    OfflineDevice* offline = nullptr;
    std::unique_ptr<Engine> engine;
    std::shared_ptr<Sound> impulse;

private:
    TempFolder m_temp;
};

struct CancelCase {
    const char* name;
    int margin;
    Command::Reason reason;
};

class CancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelTest, TakesOutEveryClickTheServerHasNotTaken)
{
    const CancelCase& c = GetParam();
    ServerBuffer server(c.margin);
    server.engine->HoldStream();
    server.Hear(100 * kMs);
    // GIVEN clicks placed ahead, every 100 ms, and two either side of where the server will be
    const std::int64_t cancelAt = server.offline->ReadFrame() + 250 * kMs;
    const std::int64_t border = cancelAt + c.margin;
    for (std::int64_t f : {100 * kMs, 200 * kMs, 300 * kMs, 400 * kMs, 900 * kMs})
        server.Click(server.offline->ReadFrame() + f);
    server.Click(border - 1);
    server.Click(border);
    // WHEN they are cancelled 250 ms on
    std::vector<std::int64_t> heard = server.Hear(250 * kMs);
    server.engine->CancelPlays(kBeat, c.reason);
    const auto after = server.Hear(1000 * kMs);
    heard.insert(heard.end(), after.begin(), after.end());
    // THEN those the server had taken are heard, none after them
    const std::int64_t placed = cancelAt - 250 * kMs;
    EXPECT_EQ(heard,
              (std::vector<std::int64_t>{placed + 100 * kMs, placed + 200 * kMs, border - 1}));
    EXPECT_EQ(server.offline->LostFrames(), 0);
    // AND the report tells how late the last one came after the cancel, or that it came at all
    const TimingReport::EngineFigures figures = server.engine->Figures();
    const double keptAfterUs = c.margin > 0 ? (c.margin - 1) * 1e6 / kRate : 0.0;
    if (c.reason == Command::Reason::Stop) {
        EXPECT_EQ(figures.stops, 1);
        EXPECT_NEAR(figures.latestAfterStopUs, keptAfterUs, 1.0);
    } else {
        EXPECT_EQ(figures.restarts, 1);
        EXPECT_EQ(figures.oldGridHeard, c.margin > 0 ? 1 : 0);
        EXPECT_NEAR(figures.latestOldGridUs, keptAfterUs, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cancels, CancelTest,
    ::testing::Values(CancelCase{"StopAtTheReadPosition", 0, Command::Reason::Stop},
                      CancelCase{"StopWithATakenMargin", 20 * kMs, Command::Reason::Stop},
                      CancelCase{"NewTempoWithATakenMargin", 20 * kMs, Command::Reason::Restart}),
    [](const auto& info) { return std::string(info.param.name); });

// A restart that keeps a firing which ran ahead: its click moves to the new grid's first frame,
// unless the server has taken it already; the rest of the old grid is taken out.
TEST(ServerBufferTest, ARestartMovesTheKeptFiringsClickUnlessTheServerTookIt)
{
    struct Case {
        const char* name;
        std::int64_t keptAfterCancel;  // the kept firing's frame, from the cancel's read position
        std::vector<std::int64_t> heard;  // from the cancel's read position
        int oldGridHeard;
    };
    const Case cases[] = {
        {"not taken: moved", 50 * kMs, {400 * kMs}, 0},
        {"taken: heard where it was", 20 * kMs - 1, {20 * kMs - 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerBuffer server(20 * kMs);
        server.engine->HoldStream();
        server.Hear(100 * kMs);
        // GIVEN the kept firing's click and a later one of the old grid, placed ahead
        const std::int64_t cancelAt = server.offline->ReadFrame() + 100 * kMs;
        server.Click(cancelAt + c.keptAfterCancel);
        server.Click(cancelAt + 150 * kMs);
        server.Hear(100 * kMs);
        // WHEN the countdown restarts, keeping that firing for a new grid starting 400 ms on
        server.engine->CancelPlays(kBeat, Command::Reason::Restart, cancelAt + c.keptAfterCancel,
                                   cancelAt + 400 * kMs);
        std::vector<std::int64_t> heard;
        for (std::int64_t f : server.Hear(1000 * kMs)) heard.push_back(f - cancelAt);
        // THEN only the kept click is heard, moved or where the server had it
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(server.offline->LostFrames(), 0);
        EXPECT_EQ(server.engine->Figures().oldGridHeard, c.oldGridHeard);
    }
}

TEST(ServerBufferTest, AClickPlacedIntoWrittenAudioLandsOnItsFrameAndAPassedOneIsLate)
{
    ServerBuffer server(10 * kMs);
    server.engine->HoldStream();
    server.Hear(500 * kMs);
    const std::int64_t read = server.offline->ReadFrame();
    // The buffer is written far ahead already.
    EXPECT_GE(
        server.offline->WrittenEnd(),
        read + static_cast<std::int64_t>((Engine::kDepthUs - Engine::kTopUpUs / 4) * kRate / 1e6) -
            512);
    server.Click(read + 30 * kMs);
    server.Click(read + 5 * kMs);  // the server has taken it: it starts at the first free frame
    EXPECT_EQ(server.Hear(100 * kMs),
              (std::vector<std::int64_t>{read + 10 * kMs, read + 30 * kMs}));
    EXPECT_EQ(server.engine->LatePlays(), 1);
    EXPECT_EQ(server.offline->LostFrames(), 0);
}

struct StallCase {
    double stallSeconds;
    bool underruns;
};

class StallTest : public ::testing::TestWithParam<StallCase> {};

// The thread serving the stream may stand still (a loaded machine): the buffer lasts.
TEST_P(StallTest, AStallShorterThanTheDepthStarvesNothing)
{
    const StallCase& c = GetParam();
    ServerBuffer server(0, static_cast<int>(c.stallSeconds * kRate));
    server.engine->HoldStream();
    server.Hear(10 * kRate);
    EXPECT_EQ(server.offline->Underruns() > 0, c.underruns);
}

INSTANTIATE_TEST_SUITE_P(Stalls, StallTest,
                         ::testing::Values(StallCase{0.2, false}, StallCase{1.0, false},
                                           StallCase{1.5, true}));

TEST(ServerBufferTest, AtRestTheStreamClosesAndNothingIsWritten)
{
    ServerBuffer server;
    server.impulse->Play();
    EXPECT_TRUE(server.offline->StreamOpen());
    const auto first = server.Hear(3 * kRate);
    EXPECT_EQ(first.size(), 1u);
    // GIVEN nothing sounding for a while, THEN no stream runs and nothing more is written
    EXPECT_FALSE(server.offline->StreamOpen());
    const std::int64_t written = server.offline->WrittenFrames();
    server.Hear(10 * kRate);
    EXPECT_EQ(server.offline->WrittenFrames(), written);
    EXPECT_EQ(server.engine->StreamsOpened(), 1);
    // WHEN a sound plays again, a stream opens for it and it is heard at once
    const std::int64_t read = server.offline->ReadFrame();
    server.impulse->Play();
    EXPECT_EQ(server.Hear(kRate), std::vector<std::int64_t>{read});
    EXPECT_EQ(server.engine->StreamsOpened(), 2);
}

// The server plays up to the end of the last write only: a click placed into written audio must
// leave the write index at the end, or what was written past it goes unheard.
TEST(ServerBufferTest, AClickPlacedIntoWrittenAudioLeavesWhatFollowsItAudible)
{
    // GIVEN a stream served once a second, written far ahead
    ServerBuffer server(0, kRate);
    server.engine->HoldStream();
    // WHEN a click goes into the written audio, and then another one before it
    server.Click(700 * kMs);
    server.Click(500 * kMs);
    // THEN both are heard, and the server never runs out
    EXPECT_EQ(server.Hear(1000 * kMs), (std::vector<std::int64_t>{500 * kMs, 700 * kMs}));
    EXPECT_EQ(server.offline->Underruns(), 0);
}

// A server may keep the tail of a block that a write splits holding that block's first frames.
// A click moved twice (a new tempo sets the period, then restarts the countdown) must still be
// heard once.
TEST(ServerBufferTest, AClickMovedTwiceIsHeardOnceWhateverTheServerKeepsOfASplitBlock)
{
    ServerBuffer server(0);
    server.engine->HoldStream();
    server.Hear(100 * kMs);
    // GIVEN a click placed ahead, moved 2,000 frames earlier: a block may now begin with it
    const std::int64_t placed = 500 * kMs;
    server.Click(placed);
    server.engine->CancelPlays(kBeat, Command::Reason::Restart, placed, placed - 2000);
    // WHEN it is moved again, 10 frames on
    server.engine->CancelPlays(kBeat, Command::Reason::Restart, placed - 2000, placed - 1990);
    // THEN it is heard once, where it went last
    EXPECT_EQ(server.Hear(1000 * kMs), std::vector<std::int64_t>{placed - 1990});
}

// A play that came late while the server stood still waits for the stream to be placed again; a
// Stop meanwhile takes it out as it takes out the placed ones.
TEST(ServerBufferTest, AStopTakesOutAPlayThatWaitsForTheStream)
{
    ServerBuffer server(10 * kMs);
    server.engine->HoldStream();
    server.Hear(100 * kMs);
    server.offline->SetStalled(true);
    server.Hear(20 * kMs);
    server.Click(server.offline->ReadFrame() - 10 * kMs);
    server.engine->CancelPlays(kBeat, Command::Reason::Stop);
    server.offline->SetStalled(false);
    EXPECT_TRUE(server.Hear(500 * kMs).empty());
}

// A beat that runs while the server goes away, its stream is killed, or the server stands still:
// every click it hears is on the beat's grid on the steady clock, none twice or stacked, and the
// beat is back soon after the server.
struct OutageCase {
    const char* name;
    void (*begin)(OfflineDevice&);
    void (*end)(OfflineDevice&);
    double outageSeconds;
    int droppedAtLeast;  // plays whose time passed meanwhile
};

class OutageTest : public ::testing::TestWithParam<OutageCase> {};

// A timer's beat every 250 ms on the steady clock, from frame 0, heard through the server.
class Beat {
public:
    explicit Beat(ServerBuffer& server) : m_server(server) {}

    // Runs the beat for `frames`: the firing for a grid point runs the lead before it; one whose
    // time passed meanwhile is made up for once, as a timer does.
    void Play(std::int64_t frames)
    {
        for (std::int64_t done = 0; done < frames; done += 512) {
            const std::int64_t now = m_server.offline->ReadFrame();
            if (m_next - kLead <= now) {
                m_server.Click(m_next);
                while (m_next - kLead <= now) m_next += kPeriod;
            }
            const std::int64_t from = m_server.offline->ReadFrame();
            const std::vector<float> out = m_server.offline->Render(512);
            for (const std::int64_t f : Impulses(out, from)) heard.push_back(f);
            loudest = std::max(loudest, Peak(out));
        }
    }

    static constexpr std::int64_t kPeriod = 250 * kMs;
    static constexpr std::int64_t kLead = 150 * kMs;
    std::vector<std::int64_t> heard;
    float loudest = 0.0f;

private:
    ServerBuffer& m_server;
    std::int64_t m_next = kPeriod;
};

TEST_P(OutageTest, TheBeatComesBackOnItsGridWithEveryClickOnce)
{
    const OutageCase& c = GetParam();
    ServerBuffer server(10 * kMs);
    Beat beat(server);
    if (std::string(c.name) == "NoServerAtStart") c.begin(*server.offline);
    server.engine->HoldStream();
    beat.Play(2 * kRate);
    const std::int64_t outageAt = server.offline->ReadFrame();
    c.begin(*server.offline);
    beat.Play(static_cast<std::int64_t>(c.outageSeconds * kRate));
    const std::int64_t backAt = server.offline->ReadFrame();
    c.end(*server.offline);
    beat.Play(3 * kRate);

    const std::int64_t period = Beat::kPeriod;
    const std::vector<std::int64_t>& heard = beat.heard;
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i] % period, 0) << "off the grid: " << heard[i];
        if (i > 0) {
            EXPECT_GT(heard[i], heard[i - 1]) << "heard twice";
        }
    }
    EXPECT_FLOAT_EQ(beat.loudest, 0.5f) << "clicks stacked";
    const auto after =
        std::find_if(heard.begin(), heard.end(), [&](std::int64_t f) { return f >= backAt; });
    ASSERT_NE(after, heard.end()) << "the beat did not come back";
    EXPECT_LE(*after - backAt, period + 50 * kMs);
    // Every grid point from then on is heard.
    EXPECT_EQ(heard.end() - after, (heard.back() - *after) / period + 1);
    if (std::string(c.name) != "NoServerAtStart") {
        EXPECT_TRUE(std::find_if(heard.begin(), heard.end(), [&](std::int64_t f) {
                        return f >= outageAt - period;
                    }) != heard.end());
    }
    EXPECT_GE(server.engine->DroppedPlays(), c.droppedAtLeast);
    EXPECT_EQ(server.engine->LatePlays(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outages, OutageTest,
    ::testing::Values(OutageCase{"ServerRestarted",
                                 [](OfflineDevice& d) { d.SetServerRunning(false); },
                                 [](OfflineDevice& d) { d.SetServerRunning(true); }, 3.0, 10},
                      OutageCase{"NoServerAtStart",
                                 [](OfflineDevice& d) { d.SetServerRunning(false); },
                                 [](OfflineDevice& d) { d.SetServerRunning(true); }, 2.0, 8},
                      OutageCase{"StreamKilled", [](OfflineDevice& d) { d.KillStream(); },
                                 [](OfflineDevice&) {}, 0.0, 0},
                      OutageCase{"ServerStalled", [](OfflineDevice& d) { d.SetStalled(true); },
                                 [](OfflineDevice& d) { d.SetStalled(false); }, 2.0, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's reports on where it plays jitter: PipeWire's fall a graph cycle (1024 frames)
// apart, now and then on the far side of it. One such report moves no click; a stream that the
// reports keep finding out of step is placed again once, and its beat keeps a grid from there.
struct MisreportCase {
    const char* name;
    std::int64_t frames;  // how far off the reports are
    int reports;          // how many in a row
    int moves;            // intervals of the beat heard off its period
};

class MisreportTest : public ::testing::TestWithParam<MisreportCase> {};

TEST_P(MisreportTest, OnlyAStreamThatStaysOutOfStepIsPlacedAgain)
{
    const MisreportCase& c = GetParam();
    ServerBuffer server(10 * kMs);
    server.offline->SetReportEvery(kRate / 512);  // about once a second, as asked of a server
    server.engine->HoldStream();
    Beat beat(server);
    beat.Play(2 * kRate);
    server.offline->Misreport(c.frames, c.reports);
    beat.Play(3 * kRate);

    int moves = 0;
    for (std::size_t i = 1; i < beat.heard.size(); ++i) {
        const std::int64_t interval = beat.heard[i] - beat.heard[i - 1];
        if (interval == Beat::kPeriod) continue;
        ++moves;
        EXPECT_EQ(interval, Beat::kPeriod + c.frames) << "at " << beat.heard[i];
    }
    EXPECT_EQ(moves, c.moves);
    EXPECT_EQ(server.engine->DroppedPlays(), 0);
    EXPECT_FLOAT_EQ(beat.loudest, 0.5f) << "clicks stacked";
}

INSTANTIATE_TEST_SUITE_P(Reports, MisreportTest,
                         ::testing::Values(MisreportCase{"OneACycleAhead", 1024, 1, 0},
                                           MisreportCase{"OneACycleBehind", -1024, 1, 0},
                                           MisreportCase{"OneTwoCyclesAhead", 2048, 1, 0},
                                           MisreportCase{"EveryOneFromNowOn", 40 * kMs, 1'000'000,
                                                         1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ServerBufferTest, OnlyStreamsThatStartedAreCounted)
{
    ServerBuffer server;
    // GIVEN no server: a stream is asked for again and again, and none starts
    server.offline->SetServerRunning(false);
    server.engine->HoldStream();
    server.impulse->Play();
    server.Hear(kRate);
    server.impulse->Play();
    EXPECT_EQ(server.engine->StreamsOpened(), 0);
    // WHEN the server comes, THEN one starts
    server.offline->SetServerRunning(true);
    server.Hear(kRate);
    EXPECT_EQ(server.engine->StreamsOpened(), 1);
    EXPECT_EQ(server.offline->StreamsStarted(), 1);
}

TEST(ServerBufferTest, ANoteStartsWithinTheSynthsLeadOfBeingAsked)
{
    ServerBuffer server(10 * kMs);
    Synth synth(server.engine.get(), "/nonexistent/brevola/none.sf2");
    server.Hear(kRate);
    // From rest: at the first free frame.
    const std::int64_t asked = server.offline->ReadFrame();
    synth.PlayNote(69, 100);
    const auto first = server.offline->Render(kRate / 2);
    const auto start = std::find_if(first.begin(), first.end(), [](float s) { return s != 0.0f; });
    EXPECT_NEAR((start - first.begin()) / 2, 10 * kMs, 1);  // a sine starts at 0
    // While one sounds: within the lead.
    synth.PlayNote(72, 100);
    server.Hear(kRate);
    const TimingReport::EngineFigures figures = server.engine->Figures();
    EXPECT_EQ(figures.noteStarts, 2);
    EXPECT_LE(figures.latestNoteUs, Engine::kSynthLeadUs + 10'000 + 512 * 1e6 / kRate);
    EXPECT_EQ(asked + 10 * kMs, server.offline->Events()[0].frame);
}

}  // namespace
}  // namespace platform::audio::test
