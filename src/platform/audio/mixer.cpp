/*
 * Mixes SoundFont synths and a pool of sine voices into one stereo interleaved block. Apply routes
 * each command by its font index: a negative index means the sine voices, and any other index
 * means the Fluid stored in that slot by an earlier AddFont. Render zeroes the output, adds every
 * font's block through the scratch left and right buffers, then adds the sines. Sine voices keep
 * their phase and linear envelope across Render calls, so a note's fade can span several blocks.
 */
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

// Envelope steps are per frame. At 48000 Hz the attack step is 1/480 and the release step is
// 1/2400, so a full fade in takes 480 frames and a full fade out takes 2400.
Mixer::Mixer(int sampleRate)
    : m_sampleRate(sampleRate),
      m_attackStep(static_cast<float>(1.0 / (kAttackSeconds * sampleRate))),
      m_releaseStep(static_cast<float>(1.0 / (kReleaseSeconds * sampleRate))), m_left(kMaxBlock),
      m_right(kMaxBlock)
{}

void Mixer::Apply(const Command& command)
{
    // Play and Cancel pass through here without effect.
    switch (command.kind) {
    case Command::Kind::Play:
    case Command::Kind::Cancel:
        break;
    case Command::Kind::Note:
        // A velocity of 0 or less is a note off, for sines and fonts alike.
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
        // A null pointer leaves the slot empty, and every other case and both mixing loops skip
        // empty slots.
        m_fonts[command.font] = command.fluid;
        break;
    }
}

void Mixer::SineNote(int owner, int note, int velocity)
{
    // Only a sounding voice can match, so a voice that has faded to Off is free for any note.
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
        // All voices are busy, so the note is dropped.
        if (voice == m_sines.end()) return;
        voice->owner = owner;
        voice->note = note;
        voice->phase = 0.0;
        voice->envelope = 0.0f;
        // Equal temperament with note 69 at 440 Hz. Note 81 gives 880 Hz, a step of about 0.115
        // radians per frame at 48000 Hz.
        const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        voice->step = 2.0 * std::numbers::pi * hz / m_sampleRate;
    }
    // A note started again while it sounds rises from where it is, without a jump.
    voice->stage = SineVoice::Stage::Attack;
    // Velocity 64 gives 0.25 × 64 / 127 ≈ 0.126, and anything above 127 counts as 127.
    voice->amplitude = kSineLevel * static_cast<float>(std::min(velocity, 127)) / 127.0f;
}

void Mixer::SineNotesOff(int owner)
{
    // Notes fade over the release time instead of cutting off.
    for (SineVoice& voice : m_sines)
        if (voice.stage != SineVoice::Stage::Off && voice.owner == owner)
            voice.stage = SineVoice::Stage::Release;
}

void Mixer::Render(float* out, int frames)
{
    // Both mixing passes add into the output, so it must start at zero.
    std::fill(out, out + 2 * frames, 0.0f);
    MixFonts(out, frames);
    MixSines(out, frames);
}

bool Mixer::Quiet() const
{
    // A voice still releasing counts as sounding.
    for (const SineVoice& voice : m_sines)
        if (voice.stage != SineVoice::Stage::Off) return false;
    for (Fluid* fluid : m_fonts)
        if (fluid && fluid->ActiveVoices() > 0) return false;
    return true;
}

void Mixer::MixFonts(float* out, int frames)
{
    for (Fluid* fluid : m_fonts) {
        if (!fluid) continue;
        // Frames must be at most kMaxBlock, since the scratch buffers hold only that many.
        fluid->Write(m_left.data(), m_right.data(), frames);
        for (int i = 0; i < frames; ++i) {
            out[2 * i] += m_left[i];
            out[2 * i + 1] += m_right[i];
        }
    }
}

void Mixer::MixSines(float* out, int frames)
{
    for (SineVoice& voice : m_sines) {
        // The loop stops once the voice reaches Off, so the rest of the block gets nothing from
        // it.
        for (int i = 0; i < frames && voice.stage != SineVoice::Stage::Off; ++i) {
            switch (voice.stage) {
            case SineVoice::Stage::Attack:
                // The envelope moves before the sample is taken, so an attack's first sample is
                // already one step up.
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
            // Wrapping keeps the phase small, so sin stays precise over long notes.
            if (voice.phase >= 2.0 * std::numbers::pi) voice.phase -= 2.0 * std::numbers::pi;
        }
    }
}

}  // namespace platform::audio
