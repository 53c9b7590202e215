#pragma once

#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/ui/firingjournal.h"
#include "platform/ui/streamschedule.h"
#include "platform/ui/timerschedule.h"

namespace platform {
class Timer;
namespace audio {
class Engine;
}
}  // namespace platform

namespace platform::qt {

// Runs the model's timers on the Qt loop: one precise single-shot QTimer per running Timer,
// armed for the next point of its grid (start + n x period on the monotonic clock), so
// firings never drift. Where the engine plays, a repeating timer holds its stream open and
// counts on the stream's heard frames instead (StreamSchedule): its clicks are heard exactly on
// the grid. One whose firings play nothing lets the stream go and keeps to the steady clock.
// Stopping a timer or restarting its countdown takes out the clicks it placed ahead; but a
// firing that ran ahead of a restart, its click not yet taken by the server, becomes the new
// grid's first firing (its click moves there, its handler does not run again for that slot):
// as if the handler had run on time, after the restart.
// The user's input that comes before the click of a firing that ran ahead is heard acts on that
// firing: the firing is taken back (its click cancelled, its display changes dropped, what its
// handler changed put back through its FiringJournal), the input is handled, and the firing runs
// again at the same frame, unless the input stopped the timer or restarted its countdown.
// A firing that a modal box holds back waits; once the box has closed it fires once and the
// timer keeps to its grid. Event loop thread only.
class TimerDriver {
public:
    // Runs a firing on the frame clock: `fire` delivers it (false when a modal box held it
    // back); the display changes it makes are best shown at heardAtUs, the engine's steady
    // time at which its click is heard.
    using StreamFiring = std::function<bool(const Timer& timer, double heardAtUs,
                                            const std::function<bool()>& fire)>;
    // The click of the timer's firing that was to be heard at heardAtUs is now heard at
    // movedToUs; none: it was taken out (the timer stopped), its display changes are due now.
    using ClickMoved =
        std::function<void(const Timer& timer, double heardAtUs, std::optional<double> movedToUs)>;
    // The firing whose click was to be heard at heardAtUs was taken back: its display changes
    // are not to be shown.
    using TakenBack = std::function<void(const Timer& timer, double heardAtUs)>;

    // A firing is taken back only while its click lies this far past the first frame that the
    // server has yet to take, so that the cancel reaches the stream in time.
    static constexpr double kTakeBackMarginUs = 5'000;

    // clockUs: the backend's microsecond clock.
    explicit TimerDriver(std::function<double()> clockUs, StreamFiring streamFiring = {},
                         ClickMoved clickMoved = {}, TakenBack takenBack = {});
    ~TimerDriver();

    // The timer's running state or period changed (Backend::TimerChanged).
    void Changed(Timer& timer, bool restartCountdown);
    // A modal box has closed: the timers it held back fire now.
    void ReleaseHeld();
    // The user's input is about to be handled: firings whose clicks are still to be heard are
    // taken back. Returns how many.
    int TakeBack();
    // The input has been handled: the firings taken back run again on their frames.
    void FireTakenBack();
    // The input being handled happened at inputUs (clockUs), earlier than the loop got round
    // to it: a countdown it starts or restarts counts from then. nullopt once it is handled.
    void SetInputTime(std::optional<double> inputUs) { m_inputUs = inputUs; }

    // An input is trusted to have happened this long before it is handled at most: the loop
    // then still wakes a whole wake lead before the first beat at the fastest tempo (250 ms).
    // An older stamp is from another clock, or the input waited behind a modal box: now.
    static constexpr double kLatestInputUs = 100'000;
    // Running timers, for tests.
    std::size_t Count() const { return m_entries.size(); }

private:
    // A QTimer may go inside its own timeout (the handler stopped the timer): delete later.
    struct LaterDeleter {
        void operator()(QTimer* timer) const
        {
            timer->stop();
            timer->deleteLater();
        }
    };
    struct Entry {
        TimerSchedule schedule;  // on clockUs, when not onStream
        StreamSchedule stream;
        bool onStream = false;
        bool played = false;  // a firing played something: there may be clicks to take out
        int silentFirings = 0;
        int periodMs = 0;
        std::unique_ptr<QTimer, LaterDeleter> qtimer;
        // Changes when the countdown restarts, so a firing knows it is out of date.
        long long generation = 0;
        bool held = false;
        // The last firing on the frames whose handler ran, and when its click is heard.
        std::int64_t firedFrame = -1;  // Engine::kNow: none
        double firedHeardUs = 0;
        // What that firing changed, while it may be taken back.
        std::unique_ptr<FiringJournal> journal;
        bool takenBack = false;  // it was, and runs again once the input has been handled
    };
    void Restart(Entry& entry, const Timer& timer);
    // How long ago a countdown that starts now began: the input's age while one is handled.
    double SinceInputUs() const;
    // The timer stops or restarts its countdown: the clicks it placed ahead are taken out.
    void Cancel(Entry& entry, const Timer& timer, bool stopping);
    // The frame of the last firing if the server has yet to take it, else Engine::kNow.
    std::int64_t RanAhead(const Entry& entry) const;
    // Just restarted: the firing that ran ahead at `frame` becomes the new grid's first.
    void KeepForNewGrid(Entry& entry, const Timer& timer, std::int64_t frame);
    void LeaveStream(Entry& entry);
    void Arm(Entry& entry);
    void Due(Timer* timer);
    // Fires the timer at `frame` of the stream (Engine::kNow: off the grid), its click heard at
    // heardAtUs.
    bool FireOnStream(Entry& entry, Timer& timer, audio::Engine& engine, std::int64_t frame,
                      double heardAtUs);

    std::function<double()> m_clockUs;
    StreamFiring m_streamFiring;
    ClickMoved m_clickMoved;
    TakenBack m_takenBack;
    std::map<Timer*, Entry> m_entries;
    long long m_nextGeneration = 0;
    std::optional<double> m_inputUs;
};

}  // namespace platform::qt
