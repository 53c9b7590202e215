#include "noteplayer.h"

#include "platform/audio/engine.h"
#include "platform/audio/synth.h"

namespace platform {

// The synthesizer is made at the first note; its SoundFont, the slow part, starts loading in
// the background when the player is made, so the first note is not late.
struct NotePlayer::Voice {
    std::unique_ptr<audio::Synth> synth;
};

NotePlayer::NotePlayer() : m_voice(std::make_unique<Voice>()) { audio::Synth::Preload(); }

NotePlayer::~NotePlayer() = default;

void NotePlayer::SetInstrument(int program)
{
    Assign(m_instrument, program, Property::Instrument);
    if (m_voice->synth) m_voice->synth->SetInstrument(program);
}

void NotePlayer::PlayNote(int note, int velocity)
{
    // Asked now, even if the SoundFont is still loading: the wait counts against the note.
    const audio::Engine* engine = audio::Engine::Current();
    const double askedUs = engine ? engine->SteadyMicroseconds() : -1;
    if (!m_voice->synth) {
        m_voice->synth = std::make_unique<audio::Synth>();
        m_voice->synth->SetInstrument(m_instrument);
    }
    m_voice->synth->PlayNote(note, velocity, askedUs);
}

}  // namespace platform
