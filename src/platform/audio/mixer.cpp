#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/audio/clip.h"
#include "platform/audio/fluid.h"

namespace platform::audio {

namespace {
// A sine note fades in and out over these times so it starts and stops without a click.
constexpr double kAttackSeconds = 0.010;
constexpr double kReleaseSeconds = 0.050;
constexpr float kSineLevel = 0.25f;  // at velocity 127, leaving headroom for several notes
}  // namespace

Mixer::Mixer(int sampleRate)
    : m_sampleRate(sampleRate),
      m_attackStep(static_cast<float>(1.0 / (kAttackSeconds * sampleRate))),
      m_releaseStep(static_cast<float>(1.0 / (kReleaseSeconds * sampleRate))),
      m_left(kMaxBlock),
      m_right(kMaxBlock) {}

void Mixer::Apply(const Command& command, std::int64_t blockStart) {
  switch (command.kind) {
    case Command::Kind::Play:
      StartVoice(command, blockStart);
      break;
    case Command::Kind::Note:
      if (command.font < 0)
        SineNote(command.channel, command.value, command.velocity);
      else if (Fluid* fluid = m_fonts[command.font]) {
        if (command.velocity > 0)
          fluid->NoteOn(command.channel, command.value, command.velocity);
        else
          fluid->NoteOff(command.channel, command.value);
      }
      break;
    case Command::Kind::Program:
      if (command.font >= 0 && m_fonts[command.font])
        m_fonts[command.font]->ProgramChange(command.channel, command.value);
      break;
    case Command::Kind::NotesOff:
      if (command.font < 0)
        SineNotesOff(command.channel);
      else if (Fluid* fluid = m_fonts[command.font])
        fluid->AllNotesOff(command.channel);
      break;
    case Command::Kind::AddFont:
      m_fonts[command.font] = command.fluid;
      break;
  }
}

void Mixer::StartVoice(const Command& command, std::int64_t blockStart) {
  std::int64_t start = command.frame;
  if (start == Command::kNow) {
    start = blockStart;
  } else if (start < blockStart) {
    start = blockStart;
    m_late.fetch_add(1, std::memory_order_relaxed);
  }

  // A free slot, else the voice that started first: the beat never waits for a slot.
  auto slot =
      std::find_if(m_voices.begin(), m_voices.end(), [](const SampleVoice& v) { return !v.clip; });
  if (slot == m_voices.end()) {
    slot = std::min_element(
        m_voices.begin(), m_voices.end(),
        [](const SampleVoice& a, const SampleVoice& b) { return a.start < b.start; });
    EndVoice(*slot);
  }
  slot->clip = command.clip;
  slot->gain = command.gain;
  slot->start = start;
}

void Mixer::EndVoice(SampleVoice& voice) {
  // Release: the GUI thread may free the clip once it reads the count as 0.
  voice.clip->voices.fetch_sub(1, std::memory_order_release);
  voice.clip = nullptr;
}

void Mixer::SineNote(int owner, int note, int velocity) {
  auto same = [&](const SineVoice& v) {
    return v.stage != SineVoice::Stage::Off && v.owner == owner && v.note == note;
  };
  auto voice = std::find_if(m_sines.begin(), m_sines.end(), same);
  if (velocity <= 0) {
    if (voice != m_sines.end()) voice->stage = SineVoice::Stage::Release;
    return;
  }
  if (voice == m_sines.end()) {
    voice = std::find_if(m_sines.begin(), m_sines.end(),
                         [](const SineVoice& v) { return v.stage == SineVoice::Stage::Off; });
    if (voice == m_sines.end()) return;
    voice->owner = owner;
    voice->note = note;
    voice->phase = 0.0;
    voice->envelope = 0.0f;
    const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    voice->step = 2.0 * std::numbers::pi * hz / m_sampleRate;
  }
  // A note started again while it sounds rises from where it is, without a jump.
  voice->stage = SineVoice::Stage::Attack;
  voice->amplitude = kSineLevel * static_cast<float>(std::min(velocity, 127)) / 127.0f;
}

void Mixer::SineNotesOff(int owner) {
  for (SineVoice& voice : m_sines)
    if (voice.stage != SineVoice::Stage::Off && voice.owner == owner)
      voice.stage = SineVoice::Stage::Release;
}

void Mixer::Render(float* out, int frames, std::int64_t blockStart) {
  std::fill(out, out + 2 * frames, 0.0f);
  MixFonts(out, frames);
  MixSines(out, frames);
  MixSamples(out, frames, blockStart);
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::MixFonts(float* out, int frames) {
  for (Fluid* fluid : m_fonts) {
    if (!fluid) continue;
    fluid->Write(m_left.data(), m_right.data(), frames);
    for (int i = 0; i < frames; ++i) {
      out[2 * i] += m_left[i];
      out[2 * i + 1] += m_right[i];
    }
  }
}

void Mixer::MixSines(float* out, int frames) {
  for (SineVoice& voice : m_sines) {
    for (int i = 0; i < frames && voice.stage != SineVoice::Stage::Off; ++i) {
      switch (voice.stage) {
        case SineVoice::Stage::Attack:
          voice.envelope += m_attackStep;
          if (voice.envelope >= 1.0f) {
            voice.envelope = 1.0f;
            voice.stage = SineVoice::Stage::Hold;
          }
          break;
        case SineVoice::Stage::Release:
          voice.envelope -= m_releaseStep;
          if (voice.envelope <= 0.0f) {
            voice.envelope = 0.0f;
            voice.stage = SineVoice::Stage::Off;
          }
          break;
        default:
          break;
      }
      const float sample =
          voice.amplitude * voice.envelope * static_cast<float>(std::sin(voice.phase));
      out[2 * i] += sample;
      out[2 * i + 1] += sample;
      voice.phase += voice.step;
      if (voice.phase >= 2.0 * std::numbers::pi) voice.phase -= 2.0 * std::numbers::pi;
    }
  }
}

void Mixer::MixSamples(float* out, int frames, std::int64_t blockStart) {
  const std::int64_t blockEnd = blockStart + frames;
  for (SampleVoice& voice : m_voices) {
    if (!voice.clip || voice.start >= blockEnd) continue;
    const std::vector<float>& samples = voice.clip->samples;
    const std::int64_t length = static_cast<std::int64_t>(samples.size());
    const std::int64_t from = std::max(voice.start, blockStart);
    const std::int64_t to = std::min(blockEnd, voice.start + length);
    for (std::int64_t f = from; f < to; ++f) {
      const float sample = voice.gain * samples[static_cast<std::size_t>(f - voice.start)];
      out[2 * (f - blockStart)] += sample;
      out[2 * (f - blockStart) + 1] += sample;
    }
    if (voice.start + length <= blockEnd) EndVoice(voice);
  }
}

}  // namespace platform::audio
