#include "platform/audio/engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "platform/audio/clip.h"
#include "platform/audio/fluid.h"
#include "platform/audio/nulldevice.h"

namespace platform::audio {

namespace {
Engine* g_current = nullptr;
// Channel 10 (index 9) is the General MIDI percussion channel; a melodic synth never takes it.
constexpr int kPercussionChannel = 9;
constexpr int kMidiChannels = 16;

double SteadyClockUs() {
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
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
      m_clock(m_sampleRate, m_device ? m_device->QueuedFrames() : 0),
      m_mixer(m_sampleRate) {
  if (!m_device)
    std::cerr << "brevola: no audio output could be opened; running silent\n";
  else if (!m_device->Start(*this))
    std::cerr << "brevola: audio output \"" << m_device->Name()
              << "\" did not start; running silent\n";
  else
    return;
  m_device = std::make_unique<NullDevice>(m_sampleRate);
}

Engine::~Engine() {
  // Stop first: the device thread must be gone before the voices' clips and fonts are freed.
  m_device->Stop();
  if (g_current == this) g_current = nullptr;
  if (std::getenv("BREVOLA_TIMING_REPORT"))
    m_report.Print(std::cerr, kWakeLeadUs, HeardAfterUs(), LatePlays(), Underruns());
}

double Engine::HeardAfterUs() const {
  return static_cast<double>(m_device->QueuedFrames()) * 1e6 / m_sampleRate;
}

Engine::FiringScope::FiringScope(Engine& engine, std::int64_t frame)
    : m_engine(engine), m_previous(engine.m_firingFrame) {
  engine.m_firingFrame = frame;
}

Engine::FiringScope::~FiringScope() { m_engine.m_firingFrame = m_previous; }

Engine* Engine::Current() { return g_current; }

void Engine::SetCurrent(Engine* engine) { g_current = engine; }

void Engine::Send(const Command& command) {
  if (!m_commands.Push(command)) ++m_dropped;
}

void Engine::Play(const std::shared_ptr<const Clip>& clip, float gain, std::int64_t frame,
                  AudioEvent event) {
  event.frame = frame == kNow ? FramesRendered() : frame;
  m_device->Observe(event);
  ReleaseFinishedClips();
  if (std::find(m_clips.begin(), m_clips.end(), clip) == m_clips.end()) m_clips.push_back(clip);

  Command command;
  command.kind = Command::Kind::Play;
  command.clip = clip.get();
  command.gain = gain;
  command.frame = frame;
  // Counted before it is queued, so the clip cannot be freed while the command is in flight.
  clip->voices.fetch_add(1, std::memory_order_relaxed);
  if (!m_commands.Push(command)) {
    clip->voices.fetch_sub(1, std::memory_order_relaxed);
    ++m_dropped;
  }
}

void Engine::ReleaseFinishedClips() {
  // A clip no Sound holds any more, with no voice left on it, can go. Acquire pairs with the
  // audio thread's release when a voice ends.
  std::erase_if(m_clips, [](const std::shared_ptr<const Clip>& clip) {
    return clip.use_count() == 1 && clip->voices.load(std::memory_order_acquire) == 0;
  });
}

int Engine::FindOrLoadFont(const std::filesystem::path& soundFont) {
  for (std::size_t i = 0; i < m_fonts.size(); ++i)
    if (m_fonts[i].path == soundFont) return static_cast<int>(i);
  if (m_fonts.size() == Mixer::kMaxFonts) return -1;
  // Loading reads the whole SoundFont: done here, never on the audio thread.
  std::unique_ptr<Fluid> fluid = Fluid::Load(soundFont, m_sampleRate);
  if (!fluid) return -1;
  const int font = static_cast<int>(m_fonts.size());
  Command command;
  command.kind = Command::Kind::AddFont;
  command.font = font;
  command.fluid = fluid.get();
  Send(command);
  m_fonts.push_back(LoadedFont{soundFont, std::move(fluid), 1u << kPercussionChannel});
  return font;
}

SynthChannel Engine::OpenSynthChannel(const std::filesystem::path& soundFont) {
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

void Engine::CloseSynthChannel(SynthChannel channel) {
  Command command;
  command.kind = Command::Kind::NotesOff;
  command.font = channel.font;
  command.channel = channel.channel;
  Send(command);
  if (channel.font >= 0)
    m_fonts[static_cast<std::size_t>(channel.font)].channelsInUse &= ~(1u << channel.channel);
}

void Engine::SetProgram(SynthChannel channel, int program) {
  Command command;
  command.kind = Command::Kind::Program;
  command.font = channel.font;
  command.channel = channel.channel;
  command.value = program;
  Send(command);
}

void Engine::SendNote(SynthChannel channel, int note, int velocity, int instrument) {
  AudioEvent event;
  event.kind = AudioEvent::Kind::Note;
  event.frame = FramesRendered();
  event.note = note;
  event.velocity = velocity;
  event.instrument = instrument;
  m_device->Observe(event);

  Command command;
  command.kind = Command::Kind::Note;
  command.font = channel.font;
  command.channel = channel.channel;
  command.value = note;
  command.velocity = velocity;
  Send(command);
}

void Engine::process(float* out, int frames) noexcept {
  m_clock.Callback(m_steadyUs(), m_rendered);
  for (int done = 0; done < frames;) {
    const int block = std::min(frames - done, Mixer::kMaxBlock);
    Command command;
    while (m_commands.Pop(command)) m_mixer.Apply(command, m_rendered);
    m_mixer.Render(out + kChannels * done, block, m_rendered);
    m_rendered += block;
    m_frames.store(m_rendered, std::memory_order_release);
    done += block;
  }
}

}  // namespace platform::audio
