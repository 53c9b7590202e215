#include "noteplayer.h"

namespace platform {

// The sound of the notes comes from the audio layer's synthesizer.
struct NotePlayer::Voice {};

NotePlayer::NotePlayer() : m_voice(std::make_unique<Voice>()) {}

NotePlayer::~NotePlayer() = default;

void NotePlayer::SetInstrument(int program)
{
    Assign(m_instrument, program, Property::Instrument);
}

void NotePlayer::PlayNote(int /*note*/, int /*velocity*/) {}

}  // namespace platform
