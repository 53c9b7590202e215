#pragma once

#include <cstdint>
#include <limits>
#include <ostream>

namespace platform::audio {

// What the beat's timing came to in a run, for the benchmark: from each wake-up to its click
// being heard, from the click to the display showing it, and the engine's own figures. The
// lines are "brevola timing: key: value" and stay stable: the benchmark prints them. GUI thread.
class TimingReport {
public:
    struct EngineFigures {
        double wakeLeadUs = 0;
        std::int64_t latePlays = 0;
        std::int64_t droppedPlays = 0;  // their time passed before a stream could take them
        std::int64_t underruns = 0;
        std::int64_t streamsOpened = 0;  // streams that started, not those asked for
        std::int64_t writes = 0;
        std::int64_t services = 0;  // times the stream was served: wake-ups of its thread or calls
        std::int64_t stops = 0;
        double latestAfterStopUs = 0;  // latest click start after a stop's handler ran
        std::int64_t restarts = 0;
        // Clicks of a restarted grid heard after the restart; a firing that ran ahead and moved to
        // the new grid's first frame is not one.
        std::int64_t oldGridHeard = 0;
        double latestOldGridUs = 0;  // the latest of them, after the restart's handler ran
        std::int64_t noteStarts = 0;
        double latestNoteUs = 0;  // latest from asking for a note to its start being heard
    };

    // A handler on the frame clock woke this long before its click is heard.
    void AddWakeUp(double leadUs) { m_lead.Add(leadUs); }
    // A handler's display changes reached the screen this long after its click (negative: before).
    void AddShown(double afterClickUs);

    void Print(std::ostream& out, const EngineFigures& engine) const;

private:
    struct Figures {
        std::int64_t count = 0;
        double sum = 0;
        double min = std::numeric_limits<double>::infinity();
        double max = -std::numeric_limits<double>::infinity();
        void Add(double us);
    };
    Figures m_lead;
    Figures m_shown;
    std::int64_t m_outOfStep = 0;
};

}  // namespace platform::audio
