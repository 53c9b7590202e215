#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <sstream>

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
    std::shared_ptr<platform::Sound> accentClick;  // played instead while accented
    std::shared_ptr<platform::PushButton> Accent;  // toggles the accent
    std::shared_ptr<platform::PushButton> Stop;
    std::shared_ptr<platform::PushButton> Start;  // as the space bar does
    bool accented = false;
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
            if (auto sound = accented && accentClick ? accentClick : click) sound->Play();
        };
        Beat->SaveState = [this] { return [this, kept = beats] { beats = kept; }; };
        Accent = std::make_shared<platform::PushButton>();
        AddControl("Accent", Accent);
        Accent->Action = [this] { accented = !accented; };
        Stop = std::make_shared<platform::PushButton>();
        AddControl("Stop", Stop);
        Stop->Action = [this] { Beat->SetMode(0); };
        Start = std::make_shared<platform::PushButton>();
        AddControl("Start", Start);
        Start->SetWidth(60);
        Start->SetHeight(20);
        Start->Action = [this] { Beat->SetMode(2); };
    }
    bool Event_KeyDown(const std::string& key) override
    {
        if (key == " ") Beat->SetMode(2);
        return true;
    }
};

// Whether the engine's timing report has counted a beat's display as shown.
bool ReportedShown(Engine& engine)
{
    std::ostringstream report;
    engine.Report().Print(report, {});
    return report.str().find("display after its click") != std::string::npos;
}

// Notes, at each paint of a widget, whether the report had already counted its beat shown.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, Engine& engine) : m_engine(engine)
    {
        widget->installEventFilter(this);
    }
    std::vector<std::pair<QString, bool>> paints;  // the text painted, reported shown by then

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            paints.emplace_back(static_cast<QLabel*>(watched)->text(), ReportedShown(m_engine));
        return false;
    }

private:
    Engine& m_engine;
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(label->window()));
    PaintWatch watch(label, *stream.engine);
    stream.Run(zero, stream.engine->Clock().TimeOfFrame(first));
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString("1"), 5000);
    EXPECT_EQ(window->beats, 1);
    // AND it was painted before the report counted it shown: the report's figure includes
    // the paint, and nothing else the loop had queued came between
    QTRY_VERIFY_WITH_TIMEOUT(ReportedShown(*stream.engine), 5000);
    ASSERT_FALSE(watch.paints.empty());
    EXPECT_EQ(watch.paints.front(), std::make_pair(QString("1"), false));
}

// A beat of 250 ms whose first firing has run, a wake lead before its click is heard.
struct FiredAhead {
    ClockedStream stream;
    std::unique_ptr<platform::qt::QtBackend> backend;
    std::shared_ptr<BeatWindow> window;
    QLabel* label = nullptr;
    std::int64_t first = 0;  // the frame its click was placed at

    FiredAhead()
    {
        static int argc = 1;
        static char arg0[] = "platform_qt_tests";
        static char* argv[] = {arg0, nullptr};
        stream.Run(ClockedStream::kStartUs, ClockedStream::kStartUs + 2e6);
        backend = std::make_unique<platform::qt::QtBackend>(argc, argv);
        const std::int64_t a0 = stream.engine->Clock().FrameAt(stream.nowUs);
        window = platform::Accessor<BeatWindow>();
        window->click = platform::Sound::Open(BREVOLA_SOURCE_RESOURCES "/freshtick.wav");
        label = qobject_cast<QLabel*>(backend->WidgetOf(*window->Count));
        first = a0 + 250 * 48;
        RunTo(TimeOf(first) - Engine::kWakeLeadUs);
    }
    ~FiredAhead() { platform::WindowRegistry::Clear(); }
    double TimeOf(std::int64_t frame) const { return stream.engine->Clock().TimeOfFrame(frame); }
    void RunTo(double us) { stream.Run(ClockedStream::kStartUs, us); }
};

// Stop, or a new tempo, after a firing placed its click ahead: the click is not heard on the
// old grid. Stop shows the firing's display changes at once; a new tempo keeps them for the
// click on the new grid.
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GIVEN the first firing has placed its click, a lead before it is heard
        FiredAhead beat;
        QTRY_COMPARE_WITH_TIMEOUT(beat.window->beats, 1, 5000);
        ASSERT_EQ(beat.stream.device->Events().size(), 1u);
        ASSERT_EQ(beat.label->text(), QString("0"));
        // WHEN the beat stops or changes tempo before the click is heard
        c.change(*beat.window->Beat);
        // THEN a stopped beat shows its count at once; a new tempo waits for the moved click
        EXPECT_EQ(beat.label->text(), QString(c.stops ? "1" : "0"));
        beat.RunTo(beat.TimeOf(beat.first) + 100'000);
        // AND no click is heard, and the report counts the change
        EXPECT_EQ(beat.stream.loudSamples, 0);
        const auto figures = beat.stream.engine->Figures();
        EXPECT_EQ(figures.stops, c.stops ? 1 : 0);
        EXPECT_EQ(figures.restarts, c.stops ? 0 : 1);
        EXPECT_EQ(figures.latestAfterStopUs, 0.0);
        EXPECT_EQ(figures.oldGridHeard, 0);
        if (c.stops) {
            // AND nothing sounds or counts later
            beat.RunTo(beat.TimeOf(beat.first) + 1e6);
            QTest::qWait(100);
            EXPECT_EQ(beat.stream.loudSamples, 0);
            EXPECT_EQ(beat.window->beats, 1);
            EXPECT_EQ(beat.label->text(), QString("1"));
        }
    }
}

// A new tempo while a firing ran ahead: that firing is the new grid's first. Its click moves
// to one new period after the change, its count is shown then, and its handler does not run
// again for that slot: the beat counts on with no beat lost.
TEST(StreamTimerTest, AFiringThatRanAheadOfATempoChangeIsTheNewGridsFirst)
{
    // GIVEN the first firing has run and placed its click ahead
    FiredAhead beat;
    QTRY_COMPARE_WITH_TIMEOUT(beat.window->beats, 1, 5000);
    const Engine& engine = *beat.stream.engine;

    // WHEN the tempo changes to 600 ms a beat
    const std::int64_t changedAt = engine.Clock().FrameAt(beat.stream.nowUs);
    beat.window->Beat->SetPeriod(600);
    const std::int64_t newFirst = changedAt + 600 * 48;
    const std::int64_t newSecond = changedAt + 2 * 600 * 48;

    // THEN its count waits for the moved click
    beat.RunTo(beat.TimeOf(newFirst) - 10'000);
    QTest::qWait(700);
    EXPECT_EQ(beat.label->text(), QString("0"));
    EXPECT_TRUE(beat.stream.onsets.empty());
    beat.RunTo(beat.TimeOf(newFirst) + 10'000);
    QTRY_COMPARE_WITH_TIMEOUT(beat.label->text(), QString("1"), 5000);
    EXPECT_EQ(beat.window->beats, 1);
    ASSERT_EQ(beat.stream.onsets.size(), 1u);

    // AND the next firing is the new grid's second
    beat.RunTo(beat.TimeOf(newSecond) - Engine::kWakeLeadUs);
    QTRY_COMPARE_WITH_TIMEOUT(beat.window->beats, 2, 5000);
    ASSERT_EQ(beat.stream.device->Events().size(), 2u);
    EXPECT_EQ(beat.stream.device->Events()[1].frame, newSecond);
    beat.RunTo(beat.TimeOf(newSecond) + 100'000);
    QTRY_COMPARE_WITH_TIMEOUT(beat.label->text(), QString("2"), 5000);

    // AND the moved click is heard exactly one new period after the change, as the second
    // is two; none of the old grid is
    ASSERT_EQ(beat.stream.onsets.size(), 2u);
    const std::int64_t clipLead = beat.stream.onsets[1] - newSecond;
    EXPECT_EQ(beat.stream.onsets[0] - clipLead, newFirst);
    EXPECT_EQ(engine.Figures().oldGridHeard, 0);
    EXPECT_EQ(engine.Figures().restarts, 1);
}

// The user acts after a firing ran ahead but before its click is heard: the input acts on that
// beat. An accent toggled makes it the accent; a Stop leaves it unheard and unshown.
TEST(StreamTimerTest, InputBeforeAClickIsHeardActsOnThatBeat)
{
    struct Case {
        const char* name;
        bool stops;
    };
    for (const Case& c : {Case{"accent toggled", false}, Case{"stopped", true}}) {
        SCOPED_TRACE(c.name);
        // GIVEN the first firing has placed its plain click, a wake lead before it is heard
        FiredAhead beat;
        beat.window->accentClick = platform::Sound::Open(BREVOLA_SOURCE_RESOURCES "/freshtock.wav");
        QTRY_COMPARE_WITH_TIMEOUT(beat.window->beats, 1, 5000);
        ASSERT_EQ(beat.stream.device->Events().size(), 1u);
        // WHEN the user clicks a button 100 ms later, before the click is heard
        beat.RunTo(beat.TimeOf(beat.first) - Engine::kWakeLeadUs + 100'000);
        (c.stops ? beat.window->Stop : beat.window->Accent)->UserClick();
        beat.RunTo(beat.TimeOf(beat.first) + 100'000);
        QTest::qWait(50);
        const auto& events = beat.stream.device->Events();
        if (c.stops) {
            // THEN nothing is heard, the count is back where it was and so is the display
            EXPECT_EQ(beat.stream.loudSamples, 0);
            EXPECT_EQ(beat.window->beats, 0);
            EXPECT_EQ(beat.label->text(), QString("0"));
            continue;
        }
        // THEN the beat is played again, on its frame, with the accent, and heard once
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].frame, beat.first);
        EXPECT_EQ(events[1].name, "freshtock.wav");
        EXPECT_EQ(beat.stream.onsets.size(), 1u);
        EXPECT_EQ(beat.window->beats, 1);
        QTRY_COMPARE_WITH_TIMEOUT(beat.label->text(), QString("1"), 5000);
        EXPECT_EQ(beat.stream.engine->Figures().restarts, 0);
    }
}

// A key or click that the loop gets round to later than it happened, as under load: a beat it
// starts counts from the time the window system stamped on the event, when that is plausible.
TEST(StreamTimerTest, ABeatStartedByInputCountsFromWhenTheInputHappened)
{
    struct Case {
        const char* name;
        bool byKey;
        double stampAgeMs;    // how long before its delivery the event is stamped
        double countsFromMs;  // how long before the delivery the first period begins
    };
    const Case cases[] = {
        {"key handled 40 ms late", true, 40, 40},
        {"click handled 40 ms late", false, 40, 40},
        {"a stamp from another clock", true, 5000, 0},
        {"a stamp in the future", false, -300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GIVEN a beat stopped on a running stream
        FiredAhead beat;
        QTRY_COMPARE_WITH_TIMEOUT(beat.window->beats, 1, 5000);
        beat.window->Beat->SetMode(0);
        auto* button = qobject_cast<QPushButton*>(beat.backend->WidgetOf(*beat.window->Start));
        ASSERT_NE(button, nullptr);
        const Engine& engine = *beat.stream.engine;
        const std::int64_t deliveredAt = engine.Clock().FrameAt(beat.stream.nowUs);

        // WHEN the user starts it with an event stamped in monotonic milliseconds
        using namespace std::chrono;
        const auto sentAt = steady_clock::now();
        const auto stamp = static_cast<quint64>(
            duration<double, std::milli>(sentAt.time_since_epoch()).count() - c.stampAgeMs);
        if (c.byKey) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
            key.setTimestamp(stamp);
            QApplication::sendEvent(button, &key);
        } else {
            const QPointF at(10, 10);
            for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent mouse(type, at, button->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                mouse.setTimestamp(stamp);
                QApplication::sendEvent(button, &mouse);
            }
        }
        const double sendingMs = duration<double, std::milli>(steady_clock::now() - sentAt).count();
        ASSERT_TRUE(beat.window->Beat->Running());
        beat.RunTo(beat.TimeOf(deliveredAt + 250 * 48) - Engine::kWakeLeadUs + 1000);
        QTRY_COMPARE_WITH_TIMEOUT(beat.stream.device->Events().size(), 2u, 5000);

        // THEN its first click is one period after then; a stamp not to be trusted counts
        // from the delivery. A stamp is whole milliseconds, and the real clock it is read
        // against runs on while the event is sent: so much earlier at most.
        const auto frame = static_cast<double>(beat.stream.device->Events()[1].frame);
        const double latest = static_cast<double>(deliveredAt + 250 * 48) - c.countsFromMs * 48;
        const double slack = c.countsFromMs > 0 ? (1 + sendingMs) * 48 : 0;
        EXPECT_LE(frame, latest + 1);
        EXPECT_GE(frame, latest - slack - 1);
    }
}

}  // namespace
