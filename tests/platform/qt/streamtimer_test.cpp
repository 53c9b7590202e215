#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "../audio/clockedstream.h"
#include "platform/audio/sound.h"
#include "platform/qt/qtbackend.h"
#include "platform/ui/ui.h"

namespace {

using platform::audio::Engine;
using platform::audio::test::ClockedStream;

// A beat: each firing counts, shows the count and plays a click.
class BeatWindow : public platform::Window {
public:
    std::shared_ptr<platform::StaticText> Count;
    std::shared_ptr<platform::Timer> Beat;
    std::shared_ptr<platform::Sound> click;
    int beats = 0;

    void Layout() override
    {
        SetTitle("Beat");
        SetWidth(100);
        SetHeight(60);
    }
    void CreateControls() override
    {
        Count = std::make_shared<platform::StaticText>();
        AddControl("Count", Count);
        Count->SetWidth(100);
        Count->SetHeight(60);
        Count->SetText("0");
        Beat = std::make_shared<platform::Timer>();
        AddControl("Beat", Beat);
        Beat->SetMode(2);
        Beat->SetPeriod(250);
        Beat->Action = [this] {
            ++beats;
            Count->SetText(std::to_string(beats));
            if (click) click->Play();
        };
    }
};

// The Qt timers only wake the driver; the stream's own clock, moved by the test, says what is
// due, so the outcome is exact.
TEST(StreamTimerTest, ABeatIsHeardOnItsFrameAndShownWhenItIsHeard)
{
    ClockedStream stream;
    const double zero = ClockedStream::kStartUs;
    stream.Run(zero, zero + 2e6);
    ASSERT_TRUE(stream.engine->Clock().Settled());
    static int argc = 1;
    static char arg0[] = "platform_qt_tests";
    static char* argv[] = {arg0, nullptr};
    platform::qt::QtBackend backend(argc, argv);

    // GIVEN a window whose beat starts as it opens, on the stream's frame clock
    const std::int64_t a0 = stream.engine->Clock().FrameAt(stream.nowUs);
    auto window = platform::Accessor<BeatWindow>();
    window->click = platform::Sound::Open(BREVOLA_SOURCE_RESOURCES "/freshtick.wav");
    ASSERT_NE(window->click, nullptr);
    auto* label = qobject_cast<QLabel*>(backend.WidgetOf(*window->Count));
    ASSERT_NE(label, nullptr);
    const std::int64_t first = a0 + 250 * 48;

    // WHEN the stream reaches the first wake-up
    stream.Run(zero, stream.engine->Clock().TimeOfFrame(first) - Engine::kWakeLeadUs);
    QTRY_COMPARE_WITH_TIMEOUT(window->beats, 1, 5000);
    // THEN its click is placed on the grid's frame, and the display waits for it to be heard
    ASSERT_EQ(stream.device->Events().size(), 1u);
    EXPECT_EQ(stream.device->Events()[0].frame, first);
    EXPECT_EQ(label->text(), QString("0"));

    // WHEN the click is heard, THEN it is shown
    stream.Run(zero, stream.engine->Clock().TimeOfFrame(first));
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("1"), 5000);
    EXPECT_EQ(window->beats, 1);
}

// Stop, or a new tempo, after a firing placed its click ahead: the click is taken out.
TEST(StreamTimerTest, AClickPlacedAheadIsTakenOutWhenTheBeatStopsOrChangesTempo)
{
    struct Case {
        const char* name;
        std::function<void(platform::Timer&)> change;
        bool stops;
    };
    const Case cases[] = {
        {"stop", [](platform::Timer& t) { t.SetMode(0); }, true},
        {"new tempo", [](platform::Timer& t) { t.SetPeriod(600); }, false},
    };
    static int argc = 1;
    static char arg0[] = "platform_qt_tests";
    static char* argv[] = {arg0, nullptr};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockedStream stream;
        const double zero = ClockedStream::kStartUs;
        stream.Run(zero, zero + 2e6);
        platform::qt::QtBackend backend(argc, argv);
        const std::int64_t a0 = stream.engine->Clock().FrameAt(stream.nowUs);
        auto window = platform::Accessor<BeatWindow>();
        window->click = platform::Sound::Open(BREVOLA_SOURCE_RESOURCES "/freshtick.wav");
        const std::int64_t first = a0 + 250 * 48;
        // GIVEN the first firing has placed its click, a lead before it is heard
        stream.Run(zero, stream.engine->Clock().TimeOfFrame(first) - Engine::kWakeLeadUs);
        QTRY_COMPARE_WITH_TIMEOUT(window->beats, 1, 5000);
        ASSERT_EQ(stream.device->Events().size(), 1u);
        // WHEN the beat stops or changes tempo before the click is heard
        c.change(*window->Beat);
        stream.Run(zero, stream.engine->Clock().TimeOfFrame(first) + 100'000);
        // THEN no click is heard, and the report counts the change
        EXPECT_EQ(stream.loudSamples, 0);
        const auto figures = stream.engine->Figures();
        EXPECT_EQ(figures.stops, c.stops ? 1 : 0);
        EXPECT_EQ(figures.restarts, c.stops ? 0 : 1);
        EXPECT_EQ(figures.latestAfterStopUs, 0.0);
        EXPECT_EQ(figures.oldGridHeard, 0);
        platform::WindowRegistry::Clear();
    }
}

}  // namespace
