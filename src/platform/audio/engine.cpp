#include "platform/audio/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "platform/audio/clip.h"
#include "platform/audio/fluid.h"
#include "platform/audio/nulldevice.h"

namespace platform::audio {

namespace {
Engine* g_current = nullptr;
// Channel 10 (index 9) is the General MIDI percussion channel; a melodic synth never takes it.
constexpr int kPercussionChannel = 9;
constexpr int kMidiChannels = 16;
constexpr std::int64_t kSynthRingFrames = 1 << 16;  // well past the synth's lead
constexpr double kShortestWaitUs = 1000;

double SteadyClockUs()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

// Only the service thread writes these figures; the GUI thread reads them at exit.
void KeepLargest(std::atomic<double>& kept, double value)
{
    if (value > kept.load(std::memory_order_relaxed)) kept.store(value, std::memory_order_relaxed);
}
}  // namespace

struct Engine::LoadedFont {
    std::filesystem::path path;
    std::unique_ptr<Fluid> fluid;
    std::uint32_t channelsInUse = 0;
};

Engine::Engine(std::unique_ptr<IAudioDevice> device, std::function<double()> steadyUs)
    : m_device(std::move(device)),
      m_sampleRate(m_device ? m_device->SampleRate() : NullDevice::kDefaultRate),
      m_steadyUs(steadyUs ? std::move(steadyUs) : std::function<double()>(&SteadyClockUs)),
      m_clock(m_sampleRate), m_mixer(m_sampleRate),
      m_synthRing(static_cast<std::size_t>(kSynthRingFrames) * kChannels, 0.0f),
      m_scratch(static_cast<std::size_t>(Frames(kDepthUs) + Mixer::kMaxBlock) * kChannels, 0.0f)
{
    if (!m_device)
        std::cerr << "brevola: no audio output could be opened; running silent\n";
    else if (!m_device->Start(*this))
        std::cerr << "brevola: audio output \"" << m_device->Name()
                  << "\" did not start; running silent\n";
    else
        return;
    m_device = std::make_unique<NullDevice>(m_sampleRate);
}

Engine::~Engine()
{
    // Stop first: the service must be over before the voices' clips and fonts are freed.
    m_device->Stop();
    if (g_current == this) g_current = nullptr;
    if (std::getenv("BREVOLA_TIMING_REPORT")) m_report.Print(std::cerr, Figures());
}

TimingReport::EngineFigures Engine::Figures() const
{
    TimingReport::EngineFigures figures;
    figures.wakeLeadUs = kWakeLeadUs;
    figures.latePlays = LatePlays();
    figures.droppedPlays = DroppedPlays();
    figures.underruns = m_device->Underruns();
    figures.streamsOpened = StreamsOpened();
    figures.writes = Writes();
    figures.services = m_services.load();
    figures.stops = m_stops.load();
    figures.latestAfterStopUs = m_latestAfterStopUs.load();
    figures.restarts = m_restarts.load();
    figures.oldGridHeard = m_oldGridHeard.load();
    figures.latestOldGridUs = m_latestOldGridUs.load();
    figures.noteStarts = m_noteStarts.load();
    figures.latestNoteUs = m_latestNoteUs.load();
    return figures;
}

std::int64_t Engine::Frames(double us) const
{
    return static_cast<std::int64_t>(std::llround(us * m_sampleRate / 1e6));
}

double Engine::Micros(std::int64_t frames) const
{
    return static_cast<double>(frames) * 1e6 / m_sampleRate;
}

Engine::FiringScope::FiringScope(Engine& engine, std::int64_t frame, std::uintptr_t tag)
    : m_engine(engine), m_previous(engine.m_firingFrame), m_previousTag(engine.m_firingTag),
      m_playsBefore(engine.m_scopePlays)
{
    engine.m_firingFrame = frame;
    engine.m_firingTag = tag;
}

Engine::FiringScope::~FiringScope()
{
    m_engine.m_firingFrame = m_previous;
    m_engine.m_firingTag = m_previousTag;
}

Engine* Engine::Current() { return g_current; }

void Engine::SetCurrent(Engine* engine) { g_current = engine; }

void Engine::Send(const Command& command)
{
    if (!m_device->Plays()) return;
    if (!m_commands.Push(command)) ++m_dropped;
    m_device->Wake();
}

void Engine::Play(const std::shared_ptr<const Clip>& clip, float gain, std::int64_t frame,
                  AudioEvent event)
{
    ++m_scopePlays;
    // Observed once served: a play at the first free frame knows that frame only then.
    struct Observed {
        Engine& engine;
        std::int64_t frame;
        AudioEvent& event;
        ~Observed()
        {
            event.frame = frame == kNow ? engine.CommittedFrame() : frame;
            engine.m_device->Observe(event);
        }
    } observed{*this, frame, event};
    if (!m_device->Plays()) return;
    ReleaseFinishedClips();
    if (std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end()) m_clips.push_back(clip);

    const Command command{
        .kind = Command::Kind::Play,
        .clip = clip.get(),
        .gain = gain,
        .frame = frame,
        .tag = m_firingTag,
    };
    // Counted before it is queued, so the clip cannot be freed while the command is in flight.
    clip->voices.fetch_add(1, std::memory_order_relaxed);
    if (!m_commands.Push(command)) {
        clip->voices.fetch_sub(1, std::memory_order_relaxed);
        ++m_dropped;
    }
    m_device->Wake();
}

void Engine::CancelPlays(std::uintptr_t tag, Command::Reason reason, std::int64_t keepFrame,
                         std::int64_t keepTo)
{
    const Command command{
        .kind = Command::Kind::Cancel,
        .frame = keepFrame,
        .to = keepTo,
        .tag = tag,
        .reason = reason,
        .steadyUs = SteadyMicroseconds(),
    };
    Send(command);
}

void Engine::CancelFiring(std::uintptr_t tag, std::int64_t frame)
{
    const Command command{
        .kind = Command::Kind::Cancel,
        .frame = frame,
        .tag = tag,
        .reason = Command::Reason::TakeBack,
        .steadyUs = SteadyMicroseconds(),
    };
    Send(command);
}

void Engine::HoldStream()
{
    m_holds.fetch_add(1, std::memory_order_relaxed);
    if (m_device->Plays()) m_device->Wake();
}

void Engine::ReleaseStream() { m_holds.fetch_sub(1, std::memory_order_relaxed); }

void Engine::ReleaseFinishedClips()
{
    // A clip no Sound holds any more, with no voice left on it, can go. Acquire pairs with the
    // service thread's release when a voice ends.
    std::erase_if(m_clips, [](const std::shared_ptr<const Clip>& clip) {
        return clip.use_count() == 1 && clip->voices.load(std::memory_order_acquire) == 0;
    });
}

void Engine::PreloadFont(const std::filesystem::path& soundFont)
{
    if (m_preload.valid() || !m_device->Plays()) return;
    for (const LoadedFont& font : m_fonts)
        if (font.path == soundFont) return;
    m_preloading = soundFont;
    const int rate = m_sampleRate;
    m_preload =
        std::async(std::launch::async, [soundFont, rate] { return Fluid::Load(soundFont, rate); });
}

int Engine::FindOrLoadFont(const std::filesystem::path& soundFont)
{
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].path == soundFont) return static_cast<int>(i);
    if (m_fonts.size() == Mixer::kMaxFonts) return -1;
    // Loading reads the whole SoundFont: done here or in the background, never when serving.
    std::unique_ptr<Fluid> fluid;
    if (m_preload.valid() && m_preloading == soundFont)
        fluid = m_preload.get();
    else
        fluid = Fluid::Load(soundFont, m_sampleRate);
    if (!fluid) return -1;
    const int font = static_cast<int>(m_fonts.size());
    const Command command{
        .kind = Command::Kind::AddFont,
        .fluid = fluid.get(),
        .font = font,
    };
    Send(command);
    m_fonts.push_back(LoadedFont{soundFont, std::move(fluid), 1u << kPercussionChannel});
    return font;
}

SynthChannel Engine::OpenSynthChannel(const std::filesystem::path& soundFont)
{
    const int font = FindOrLoadFont(soundFont);
    if (font >= 0) {
        std::uint32_t& inUse = m_fonts[static_cast<std::size_t>(font)].channelsInUse;
        for (int channel = 0; channel < kMidiChannels; ++channel) {
            if (!(inUse & (1u << channel))) {
                inUse |= 1u << channel;
                return SynthChannel{font, channel};
            }
        }
    }
    // No SoundFont, or all its channels taken: a sine voice of its own.
    return SynthChannel{-1, m_nextSineOwner++};
}

void Engine::CloseSynthChannel(SynthChannel channel)
{
    const Command command{
        .kind = Command::Kind::NotesOff,
        .font = channel.font,
        .channel = channel.channel,
    };
    Send(command);
    if (channel.font >= 0)
        m_fonts[static_cast<std::size_t>(channel.font)].channelsInUse &= ~(1u << channel.channel);
}

void Engine::SetProgram(SynthChannel channel, int program)
{
    const Command command{
        .kind = Command::Kind::Program,
        .font = channel.font,
        .channel = channel.channel,
        .value = program,
    };
    Send(command);
}

void Engine::SendNote(SynthChannel channel, int note, int velocity, int instrument, double askedUs)
{
    const Command command{
        .kind = Command::Kind::Note,
        .steadyUs = askedUs < 0 ? SteadyMicroseconds() : askedUs,
        .font = channel.font,
        .channel = channel.channel,
        .value = note,
        .velocity = velocity,
    };
    Send(command);

    AudioEvent event;
    event.kind = AudioEvent::Kind::Note;
    event.frame = CommittedFrame();
    event.note = note;
    event.velocity = velocity;
    event.instrument = instrument;
    m_device->Observe(event);
}

bool Engine::WantsStream() const
{
    return m_holds.load(std::memory_order_relaxed) > 0 || !m_timeline.Empty() || m_synthActive ||
           m_waitingCount > 0;
}

double Engine::Service(const StreamPosition* position) noexcept
{
    m_services.fetch_add(1, std::memory_order_relaxed);
    return position ? ServeStream(*position) : ServeWithoutStream();
}

double Engine::ServeWithoutStream()
{
    const double nowUs = m_steadyUs();
    const bool counting = m_clock.Settled();
    const std::int64_t now = counting ? m_clock.FrameAt(nowUs) : m_heard.load();
    Span unused;
    Command command;
    while (m_commands.Pop(command)) Apply(command, now, false, unused);
    if (counting) {
        // A stream just lost was heard up to now; what was placed for a frame that has passed
        // since goes unheard.
        if (m_live) m_lastHeard = std::max(m_lastHeard, now);
        DropPassed(now);
        m_heard.store(now, std::memory_order_release);
        m_committed.store(now, std::memory_order_release);
    }
    m_live = false;
    bool starting = m_device->StreamOpen();
    if (!starting && WantsStream()) starting = m_device->OpenStream();
    if (!starting) {
        DropWaiting();
        // No stream can start: the frames go on with the steady clock, so that timers keep a
        // grid; the device serves again once a stream may start.
        if (WantsStream() && !counting) m_clock.Report(nowUs, now);
    }
    if (!WantsStream()) m_clock.Reset();
    return -1;
}

void Engine::Place(const StreamPosition& position, Span& changed)
{
    // On the count where it runs; before there is one, after every frame used so far.
    m_offset = m_clock.Settled()
                   ? Frames(position.steadyUs - m_clock.TimeOfFrame(0)) - position.heard
                   : std::max(m_offset, m_heard.load(std::memory_order_relaxed) - position.heard);
    m_live = true;
    m_outOfStepSide = 0;
    const std::int64_t heard = position.heard + m_offset;
    const std::int64_t committed = std::max(position.committed, position.heard) + m_offset;
    // What the server still holds was written for other frames: all of it is written again.
    m_written = std::max(committed, position.written + m_offset);
    DropPassed(committed);
    m_idleSince = heard;
    m_synthPos = std::max(m_synthPos, committed);
    for (std::size_t i = 0; i < m_waitingCount; ++i) {
        const Waiting& play = m_waiting[i];
        std::int64_t start = play.frame == kNow ? committed : play.frame;
        if (start < committed) {
            if (Micros(committed - start) > kLatestPlayUs) {
                play.clip->voices.fetch_sub(1, std::memory_order_release);
                m_droppedPlays.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            start = committed;
            m_late.fetch_add(1, std::memory_order_relaxed);
        }
        m_timeline.Add(play.clip, play.gain, start, play.tag, changed);
    }
    m_waitingCount = 0;
    changed.Add(committed, committed + 1);
}

void Engine::DropPassed(std::int64_t frame)
{
    m_droppedPlays.fetch_add(m_timeline.DropBefore(m_lastHeard, frame), std::memory_order_relaxed);
}

void Engine::CancelWaiting(std::uintptr_t tag, std::int64_t frame, std::int64_t keepFrame,
                           std::int64_t keepTo)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_waitingCount; ++i) {
        Waiting play = m_waiting[i];
        if (play.tag == tag && keepFrame != kNow && play.frame == keepFrame) {
            play.frame = keepTo;
        } else if (play.tag == tag && (frame == kNow || play.frame == frame)) {
            play.clip->voices.fetch_sub(1, std::memory_order_release);
            continue;
        }
        m_waiting[kept++] = play;
    }
    m_waitingCount = kept;
}

void Engine::DropWaiting()
{
    for (std::size_t i = 0; i < m_waitingCount; ++i)
        m_waiting[i].clip->voices.fetch_sub(1, std::memory_order_release);
    m_droppedPlays.fetch_add(static_cast<std::int64_t>(m_waitingCount), std::memory_order_relaxed);
    m_waitingCount = 0;
}

double Engine::ServeStream(const StreamPosition& position)
{
    Span changed;
    if (position.stream != m_stream) {
        m_stream = position.stream;
        m_streams.fetch_add(1, std::memory_order_relaxed);
        m_live = false;
    }
    bool believed = position.timed;
    if (!m_live) {
        m_runningSinceUs = position.steadyUs;
        Place(position, changed);
    } else if (position.timed && m_clock.Settled()) {
        // One report out of step is the server's own jitter: PipeWire's fall a graph cycle
        // (21 ms) apart, and a loaded server's come late. Placed again on it, the stream would
        // carry every click after it that far off the beat, so it is placed again only when the
        // server's next report says the same; until then the report moves nothing. A stream
        // that is still starting is taken at its word at once.
        const std::int64_t behind =
            m_clock.FrameAt(position.steadyUs) - (position.heard + m_offset);
        const int side = std::abs(Micros(behind)) <= kOutOfStepUs ? 0 : behind > 0 ? 1 : -1;
        if (side == 0) {
            m_outOfStepSide = 0;
        } else if (position.steadyUs - m_runningSinceUs < kStartingUs ||
                   (side == m_outOfStepSide && position.report != m_outOfStepReport)) {
            Place(position, changed);
        } else {
            m_outOfStepSide = side;
            m_outOfStepReport = position.report;
            believed = false;
        }
    }
    const std::int64_t heard = position.heard + m_offset;
    const std::int64_t committed = std::max(position.committed, position.heard) + m_offset;
    if (believed) {
        m_clock.Report(position.steadyUs, heard);
        const std::size_t unmeasured = std::exchange(m_unmeasured, 0);
        for (std::size_t i = 0; i < unmeasured; ++i)
            MeasureNote(m_unmeasuredNotes[i].frame, m_unmeasuredNotes[i].askedUs);
    }
    m_heard.store(heard, std::memory_order_release);
    m_committed.store(committed, std::memory_order_release);
    m_lastHeard = heard;

    Command command;
    while (m_commands.Pop(command)) Apply(command, committed, true, changed);
    AdvanceSynth(committed, changed);
    m_timeline.Retire(committed);

    // A change is written from its first frame to the end of what the server holds, and a
    // top-up goes on from there: the server's write index stays at the end, and no block it
    // holds is ever split with a tail of it left to play.
    m_written = std::max(m_written, committed);
    const std::int64_t from = std::max(changed.from, committed);
    const std::int64_t depth = Frames(m_synthActive ? kSynthDepthUs : kDepthUs);
    const std::int64_t depthEnd = heard + depth;
    const std::int64_t topUp = Frames(kTopUpUs);
    if (from < m_written || depthEnd - m_written >= topUp / 4) {
        const std::int64_t end = std::max(m_written, depthEnd);
        WriteSpan(std::min(from, m_written), end);
        m_written = end;
    }

    // At rest: nothing sounds, nothing holds the stream, nothing is asked.
    const bool busy = WantsStream() || !m_commands.Empty();
    const std::int64_t restAfter = Frames(kRestAfterUs);
    if (busy) {
        m_idleSince = heard;
    } else if (heard - m_idleSince >= restAfter) {
        m_device->CloseStream();
        m_live = false;
        m_clock.Reset();
        return -1;
    }
    // Next top-up when the buffer has run down by a piece.
    double waitUs = Micros(m_written - heard - (depth - topUp));
    if (m_synthActive) waitUs = std::min(waitUs, kSynthServiceUs);
    if (!busy) waitUs = std::min(waitUs, Micros(m_idleSince + restAfter - heard));
    return std::max(waitUs, kShortestWaitUs);
}

void Engine::Apply(const Command& command, std::int64_t committed, bool live, Span& changed)
{
    switch (command.kind) {
    case Command::Kind::Play: {
        // Played again after a take-back that came too late: the first one is heard.
        if (command.tag != 0 && command.tag == m_keptTag && command.frame == m_keptFrame) {
            command.clip->voices.fetch_sub(1, std::memory_order_release);
            break;
        }
        std::int64_t start = command.frame;
        const auto drop = [&] {
            command.clip->voices.fetch_sub(1, std::memory_order_release);
            m_droppedPlays.fetch_add(1, std::memory_order_relaxed);
        };
        const bool late = start != kNow && start < committed;
        if (!live && (start == kNow || late || !m_clock.Settled())) {
            // It waits for the stream that is asked for, which places it; one that came that
            // late is no beat any more.
            if ((late && m_clock.Settled() && Micros(committed - start) > kLatestPlayUs) ||
                m_waitingCount == m_waiting.size())
                drop();
            else
                m_waiting[m_waitingCount++] = {command.clip, command.gain, command.tag, start};
            break;
        }
        if (start == kNow) {
            start = committed;
        } else if (start < committed) {
            start = committed;
            m_late.fetch_add(1, std::memory_order_relaxed);
        }
        m_timeline.Add(command.clip, command.gain, start, command.tag, changed);
        break;
    }
    case Command::Kind::Cancel: {
        if (command.reason == Command::Reason::TakeBack) {
            const bool taken = command.frame < committed;
            m_keptTag = taken ? command.tag : 0;
            m_keptFrame = taken ? command.frame : kNow;
            if (!taken) {
                m_timeline.Cancel(command.tag, command.frame, committed, changed);
                CancelWaiting(command.tag, command.frame);
            }
            break;
        }
        // Kept plays are those the server has taken already; the ones heard after the handler
        // ran are what the listener still gets of the old grid.
        const bool timed = m_clock.Settled();
        const std::int64_t after = timed ? m_clock.FrameAt(command.steadyUs) : committed;
        // A firing kept for the new grid is no click of the old one.
        const bool keeps = command.frame != kNow && command.to != kNow;
        CancelWaiting(command.tag, kNow, keeps ? command.frame : kNow,
                      std::max(command.to, committed));
        const Timeline::Cancelled cancelled =
            m_timeline.Cancel(command.tag, committed, after, changed, keeps ? command.frame : -1,
                              std::max(command.to, committed));
        const bool stop = command.reason == Command::Reason::Stop;
        (stop ? m_stops : m_restarts).fetch_add(1, std::memory_order_relaxed);
        if (!stop) m_oldGridHeard.fetch_add(cancelled.keptAfter, std::memory_order_relaxed);
        if (timed && cancelled.latestKept > after)
            KeepLargest(stop ? m_latestAfterStopUs : m_latestOldGridUs,
                        m_clock.TimeOfFrame(cancelled.latestKept) - command.steadyUs);
        break;
    }
    case Command::Kind::AddFont:
    case Command::Kind::Program:
        m_mixer.Apply(command);
        break;
    case Command::Kind::Note:
    case Command::Kind::NotesOff:
        if (!m_synthActive) {
            // The synth sat idle: it goes on from the first writable frame.
            m_synthActive = true;
            m_synthPos = std::max(m_synthPos, committed);
        }
        m_synthQuietSince = -1;
        m_mixer.Apply(command);
        if (command.kind == Command::Kind::Note && command.velocity > 0)
            MeasureNote(m_synthPos, command.steadyUs);
        break;
    }
}

void Engine::MeasureNote(std::int64_t frame, double askedUs)
{
    if (!m_clock.Settled()) {
        if (m_unmeasured < m_unmeasuredNotes.size())
            m_unmeasuredNotes[m_unmeasured++] = {frame, askedUs};
        return;
    }
    m_noteStarts.fetch_add(1, std::memory_order_relaxed);
    KeepLargest(m_latestNoteUs, m_clock.TimeOfFrame(frame) - askedUs);
}

void Engine::AdvanceSynth(std::int64_t committed, Span& changed)
{
    if (!m_synthActive) return;
    const std::int64_t target = committed + Frames(kSynthLeadUs);
    if (m_synthPos >= target) return;
    changed.Add(m_synthPos, target);
    float block[Mixer::kMaxBlock * kChannels];
    while (m_synthPos < target) {
        const int frames =
            static_cast<int>(std::min<std::int64_t>(target - m_synthPos, Mixer::kMaxBlock));
        m_mixer.Render(block, frames);
        for (int i = 0; i < frames; ++i) {
            const std::size_t at =
                static_cast<std::size_t>((m_synthPos + i) % kSynthRingFrames) * kChannels;
            m_synthRing[at] = block[kChannels * i];
            m_synthRing[at + 1] = block[kChannels * i + 1];
        }
        m_synthPos += frames;
    }
    if (!m_mixer.Quiet()) {
        m_synthQuietSince = -1;
    } else if (m_synthQuietSince < 0) {
        m_synthQuietSince = m_synthPos;
    } else if (m_synthPos - m_synthQuietSince >= Frames(kSynthTailUs)) {
        m_synthActive = false;
    }
}

void Engine::WriteSpan(std::int64_t from, std::int64_t to)
{
    const std::int64_t most = static_cast<std::int64_t>(m_scratch.size()) / kChannels;
    for (std::int64_t at = from; at < to;) {
        const std::int64_t frames = std::min(to - at, most);
        float* out = m_scratch.data();
        std::fill(out, out + frames * kChannels, 0.0f);
        // The synth's frames where it has been rendered; it is silent past them.
        const std::int64_t synthEnd = std::min(at + frames, m_synthPos);
        for (std::int64_t f = std::max(at, m_synthPos - kSynthRingFrames); f < synthEnd; ++f) {
            const std::size_t ring = static_cast<std::size_t>(f % kSynthRingFrames) * kChannels;
            out[(f - at) * kChannels] = m_synthRing[ring];
            out[(f - at) * kChannels + 1] = m_synthRing[ring + 1];
        }
        m_timeline.Mix(out, at, static_cast<int>(frames));
        for (std::int64_t i = 0; i < frames * kChannels; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
        m_device->Write(at - m_offset, out, frames);
        m_writes.fetch_add(1, std::memory_order_relaxed);
        at += frames;
    }
}

}  // namespace platform::audio
