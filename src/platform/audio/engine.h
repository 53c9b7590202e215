#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "platform/audio/command.h"
#include "platform/audio/frameclock.h"
#include "platform/audio/iaudiodevice.h"
#include "platform/audio/mixer.h"
#include "platform/audio/spscqueue.h"
#include "platform/audio/timeline.h"
#include "platform/audio/timingreport.h"

namespace platform::audio {

struct Clip;
class Fluid;

// A synth's place in the engine: a MIDI channel of a SoundFont synth, or an owner id of the
// sine voice when font is -1.
struct SynthChannel {
    int font = -1;
    int channel = 0;
};

// The process's audio output: one stream into the sound server's buffer, written far ahead of
// what is heard (so a stalled process does not starve it) and written again where it changes.
// A play is placed at a frame; a cancelled play is taken out again as long as the server has
// not taken its frames. Nothing sounding and no stream held: the stream closes.
//
// Frames count on the steady clock. A stream is placed on that count when it starts, and placed
// again when two of the server's reports in a row find it out of step with it (the server stood
// still, or came back; one report alone may be off by a server cycle): what is held for frames
// that passed meanwhile is dropped, never played late, and the timers that count on the frames
// keep their grid. While no stream can run (no server, no output), the count goes on with the
// steady clock, and a stream is asked for again whenever the device says one may start.
//
// Threads:
// - The engine's thread (the GUI thread; a test's thread): every method except Service. It may
//   allocate (clips, SoundFonts); it never waits for the server: commands go to the service
//   thread through a lock-free single-producer queue, and Wake only signals the device.
// - The service thread (libpulse's loop thread for the real device; the offline device serves
//   on the test's thread inside Wake and Render): Service, and from it the device's Write,
//   OpenStream and CloseStream, under the device's own lock (libpulse's loop lock). It owns
//   the voices, the synth and the buffer written; Service allocates nothing of its own (the
//   device's calls into libpulse may).
// - Any thread: the frame and clock readers, the counts, SteadyMicroseconds.
class Engine {
public:
    static constexpr int kChannels = 2;
    static constexpr std::int64_t kNow = Command::kNow;

    // How long before a frame is heard the GUI is woken to place a play at it: the slack a busy
    // or loaded event loop has (a GUI resizing a large view woke 77 ms late). Cancelling takes
    // out what a firing placed early.
    static constexpr double kWakeLeadUs = 150'000;
    // Written ahead of what is heard, and topped up in pieces of kTopUpUs; a service for another
    // reason tops it up too once kTopUpUs / 4 are missing, saving a wake-up of its own.
    static constexpr double kDepthUs = 1'200'000;
    static constexpr double kTopUpUs = 500'000;
    // While a note sounds, the synth is rendered this far past the first writable frame, every
    // kSynthServiceUs: a note starts within about that much of being asked for.
    static constexpr double kSynthLeadUs = 50'000;
    static constexpr double kSynthServiceUs = 20'000;
    static constexpr double kSynthTailUs = 500'000;  // a quiet synth's reverb still rings
    // While a note sounds, each of its services writes from the synth's new frames to the end,
    // so no more than this is kept written ahead: a tenth of the data, and still more than a
    // loaded machine holds the service up.
    static constexpr double kSynthDepthUs = 250'000;
    // Nothing sounding and no stream held for this long: the stream closes.
    static constexpr double kRestAfterUs = 1'000'000;

    // A null device replaces a missing device or one that does not start, with one line on
    // stderr. A device without a server is no such case: it finds the server later. steadyUs: the
    // steady clock in microseconds (a test gives a clock of its own).
    explicit Engine(std::unique_ptr<IAudioDevice> device, std::function<double()> steadyUs = {});
    ~Engine();

    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that Sound and Synth use; installed by main() or a test fixture. Not owned.
    static Engine* Current();
    static void SetCurrent(Engine* engine);

    // Expires when the engine is destroyed, for objects that may outlive it.
    std::weak_ptr<const void> Lifetime() const { return m_lifetime; }

    IAudioDevice& Device() { return *m_device; }
    int SampleRate() const { return m_sampleRate; }
    bool Plays() const { return m_device->Plays(); }

    // Any thread: the frame heard now, and the first one a play can still go to, as of the last
    // service. While no stream runs they follow the steady clock once it has a count, and stand
    // still before.
    std::int64_t HeardFrame() const { return m_heard.load(std::memory_order_acquire); }
    std::int64_t CommittedFrame() const { return m_committed.load(std::memory_order_acquire); }
    // Any thread: plays placed at a frame the server had taken; they started at the first free one.
    std::int64_t LatePlays() const { return m_late.load(std::memory_order_relaxed); }
    // Any thread: plays dropped because their time passed before a stream could take them.
    std::int64_t DroppedPlays() const { return m_droppedPlays.load(std::memory_order_relaxed); }
    // Commands lost because the queue was full.
    std::int64_t DroppedCommands() const { return m_dropped; }
    // Any thread: streams that ran so far (asked for and started), and writes into them.
    std::int64_t StreamsOpened() const { return m_streams.load(std::memory_order_relaxed); }
    std::int64_t Writes() const { return m_writes.load(std::memory_order_relaxed); }

    // The frames against the steady clock: settled once a stream has run, or once none can start
    // while one is wanted; unsettled again at rest.
    const FrameClock& Clock() const { return m_clock; }
    double SteadyMicroseconds() const { return m_steadyUs(); }
    // Figures printed at exit when BREVOLA_TIMING_REPORT is set: the GUI's, and the engine's own.
    TimingReport& Report() { return m_report; }
    TimingReport::EngineFigures Figures() const;

    // While one lives, Sound::Play() places its voice at `frame` (kNow: the first free one) for
    // `tag` (a timer): a timer firing on the frame clock makes its click heard exactly there.
    class FiringScope {
    public:
        FiringScope(Engine& engine, std::int64_t frame, std::uintptr_t tag = 0);
        ~FiringScope();
        FiringScope(const FiringScope&) = delete;
        FiringScope& operator=(const FiringScope&) = delete;
        // Plays made inside it.
        int Plays() const { return m_engine.m_scopePlays - m_playsBefore; }

    private:
        Engine& m_engine;
        std::int64_t m_previous;
        std::uintptr_t m_previousTag;
        int m_playsBefore;
    };
    std::int64_t FiringFrame() const { return m_firingFrame; }

    // Starts the clip at `frame` (kNow: at the first free frame). The device observes `event`,
    // given the frame the play is placed at.
    void Play(const std::shared_ptr<const Clip>& clip, float gain, std::int64_t frame,
              AudioEvent event);
    // Takes out the plays of `tag` that the server has not taken yet: a timer stopped, or its
    // countdown restarted on another grid.
    // On a restart, the plays at `keepFrame` (a firing that ran ahead, kNow: none) go to `keepTo`
    // instead, the new grid's first frame, unless the server has taken them already.
    void CancelPlays(std::uintptr_t tag, Command::Reason reason, std::int64_t keepFrame = kNow,
                     std::int64_t keepTo = kNow);
    // Takes out the plays of `tag` at `frame` (one firing that ran ahead) to be played again,
    // unless the server has taken that frame: then they stay, and the plays of `tag` at `frame`
    // that follow are dropped, so the firing is heard once either way.
    void CancelFiring(std::uintptr_t tag, std::int64_t frame);
    // A stream is kept running while held (a timer counts on its frames), even in silence.
    void HoldStream();
    void ReleaseStream();

    // A channel on the SoundFont at that path, or a sine voice when it does not load.
    SynthChannel OpenSynthChannel(const std::filesystem::path& soundFont);
    void CloseSynthChannel(SynthChannel channel);
    void SetProgram(SynthChannel channel, int program);
    // askedUs: when the note was asked for, on the steady clock (the report measures from there);
    // negative: now.
    void SendNote(SynthChannel channel, int note, int velocity, int instrument,
                  double askedUs = -1);
    // Starts loading the SoundFont in the background, so the first note need not wait for it.
    void PreloadFont(const std::filesystem::path& soundFont);

    // How late a play that comes while no stream runs may be and still start at the first frame
    // of the stream it asks for; one later is dropped. (While a stream runs, a late play starts
    // at the first free frame; a play placed in time whose frame passes before a stream takes it
    // is dropped.)
    static constexpr double kLatestPlayUs = 50'000;
    // A stream this far out of step with the count, on two of the server's reports in a row (or
    // on one in the first kStartingUs it runs), is placed on it again.
    static constexpr double kOutOfStepUs = 20'000;
    // A sink still starting (resuming from suspend) reports frames heard before they are.
    static constexpr double kStartingUs = 400'000;

    // Service thread: serves the stream at `position` (nullptr: none runs or it stands still).
    // Returns how many microseconds later it wants serving again, or a negative number for "not
    // until woken". Takes no lock and never waits; allocates nothing of its own.
    double Service(const StreamPosition* position) noexcept;

private:
    struct LoadedFont;

    void Send(const Command& command);
    void ReleaseFinishedClips();
    int FindOrLoadFont(const std::filesystem::path& soundFont);
    std::int64_t Frames(double us) const;
    double Micros(std::int64_t frames) const;
    double ServeStream(const StreamPosition& position);
    double ServeWithoutStream();
    // Puts the stream on the frame count: its frame `heard` is heard at steadyUs.
    void Place(const StreamPosition& position, Span& changed);
    bool WantsStream() const;
    void Apply(const Command& command, std::int64_t committed, bool live, Span& changed);
    void AdvanceSynth(std::int64_t committed, Span& changed);
    void WriteSpan(std::int64_t from, std::int64_t to);

    std::unique_ptr<IAudioDevice> m_device;
    int m_sampleRate;
    std::function<double()> m_steadyUs;
    FrameClock m_clock;
    TimingReport m_report;
    std::int64_t m_firingFrame = kNow;
    std::uintptr_t m_firingTag = 0;
    int m_scopePlays = 0;
    SpscQueue<Command, 1024> m_commands;
    std::int64_t m_dropped = 0;
    int m_nextSineOwner = 0;
    std::vector<std::shared_ptr<const Clip>> m_clips;  // clips the service thread may read
    std::vector<LoadedFont> m_fonts;
    std::filesystem::path m_preloading;
    std::future<std::unique_ptr<Fluid>> m_preload;

    // Shared with the service thread.
    std::atomic<std::int64_t> m_heard{0};
    std::atomic<std::int64_t> m_committed{0};
    std::atomic<std::int64_t> m_late{0};
    std::atomic<std::int64_t> m_droppedPlays{0};
    std::atomic<int> m_holds{0};
    std::atomic<std::int64_t> m_streams{0};
    std::atomic<std::int64_t> m_writes{0};
    std::atomic<std::int64_t> m_services{0};
    std::atomic<std::int64_t> m_stops{0};
    std::atomic<double> m_latestAfterStopUs{0};
    std::atomic<std::int64_t> m_restarts{0};
    std::atomic<std::int64_t> m_oldGridHeard{0};
    std::atomic<double> m_latestOldGridUs{0};
    std::atomic<std::int64_t> m_noteStarts{0};
    std::atomic<double> m_latestNoteUs{0};

    // Service thread only.
    std::uintptr_t m_keptTag = 0;  // a firing that could not be taken back: its replays go
    std::int64_t m_keptFrame = kNow;
    Mixer m_mixer;
    Timeline m_timeline;
    bool m_live = false;         // a stream runs and has been placed on the count
    std::int64_t m_offset = 0;   // engine frame = stream frame + m_offset
    std::uint64_t m_stream = 0;  // the stream last served
    // The last report that found the stream out of step, not yet confirmed, and on which side
    // (1: the stream behind the count, -1: ahead, 0: none).
    std::uint64_t m_outOfStepReport = 0;
    int m_outOfStepSide = 0;
    double m_runningSinceUs = 0;   // when the stream was placed to run
    std::int64_t m_lastHeard = 0;  // heard at its last service: what begins before was heard
    std::int64_t m_written = 0;    // end of what has been written
    std::int64_t m_idleSince = 0;  // heard frame when the last sound or hold ended
    bool m_synthActive = false;
    std::int64_t m_synthPos = 0;  // the synth has been rendered up to here
    std::int64_t m_synthQuietSince = -1;
    std::vector<float> m_synthRing;  // the synth's last frames, at frame % ring size
    // Notes started before the stream said where it plays: measured once it has.
    struct NoteStart {
        std::int64_t frame;
        double askedUs;
    };
    std::array<NoteStart, 8> m_unmeasuredNotes{};
    // Plays that came while no stream ran, waiting for the one they ask for to place them:
    // those for the first free frame, late ones, and any before the frames have a count.
    struct Waiting {
        const Clip* clip;
        float gain;
        std::uintptr_t tag;
        std::int64_t frame;
    };
    std::array<Waiting, 8> m_waiting{};
    std::size_t m_waitingCount = 0;
    void DropWaiting();
    // A cancel reaches the plays that wait as it reaches the placed ones: those of `tag` go (at
    // `frame` only, unless it is kNow), except one at `keepFrame`, which moves to `keepTo`.
    void CancelWaiting(std::uintptr_t tag, std::int64_t frame, std::int64_t keepFrame = kNow,
                       std::int64_t keepTo = kNow);
    // Ends the voices placed for frames before `frame`, counting those that went unheard.
    void DropPassed(std::int64_t frame);
    std::size_t m_unmeasured = 0;
    void MeasureNote(std::int64_t frame, double askedUs);
    std::vector<float> m_scratch;

    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

}  // namespace platform::audio
