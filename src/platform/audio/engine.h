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
// not taken its frames. Nothing sounding and no stream held: the stream closes. All methods
// except Service() and the clock readers belong to the thread that made the engine (the GUI
// thread); Service() belongs to the device.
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
    // Nothing sounding and no stream held for this long: the stream closes.
    static constexpr double kRestAfterUs = 1'000'000;

    // A null device replaces a missing device or one that does not start, with one line on
    // stderr. steadyUs: the steady clock in microseconds (a test gives a clock of its own).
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
    // service. Both stand still while no stream runs.
    std::int64_t HeardFrame() const { return m_heard.load(std::memory_order_acquire); }
    std::int64_t CommittedFrame() const { return m_committed.load(std::memory_order_acquire); }
    // Any thread: plays placed at a frame the server had taken; they started at the first free one.
    std::int64_t LatePlays() const { return m_late.load(std::memory_order_relaxed); }
    // Commands lost because the queue was full.
    std::int64_t DroppedCommands() const { return m_dropped; }
    // Streams opened so far, and writes into them.
    std::int64_t StreamsOpened() const { return m_streams.load(std::memory_order_relaxed); }
    std::int64_t Writes() const { return m_writes.load(std::memory_order_relaxed); }

    // The heard frames against the steady clock; settled while a stream runs.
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

    // Device: serves the stream at `position` (nullptr: no stream runs). Returns how many
    // microseconds later it wants serving again, or a negative number for "not until woken".
    // Never locks or waits; allocates nothing.
    double Service(const StreamPosition* position) noexcept;

private:
    struct LoadedFont;

    void Send(const Command& command);
    void ReleaseFinishedClips();
    int FindOrLoadFont(const std::filesystem::path& soundFont);
    std::int64_t Frames(double us) const;
    double Micros(std::int64_t frames) const;
    void Apply(const Command& command, std::int64_t committed, Span& changed);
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
    bool m_live = false;           // a stream runs and has been written to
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
    std::size_t m_unmeasured = 0;
    void MeasureNote(std::int64_t frame, double askedUs);
    std::vector<float> m_scratch;

    std::shared_ptr<const void> m_lifetime = std::make_shared<int>(0);
};

}  // namespace platform::audio
