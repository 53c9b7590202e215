#pragma once

#include <memory>

#include "control.h"

namespace platform {

// Plays General MIDI notes. Instrument is a GM program number from 1 (80 = ocarina).
// Destroying the player ends the notes it started.
class NotePlayer : public Control {
public:
    NotePlayer();
    ~NotePlayer() override;

    int Instrument() const { return m_instrument; }
    void SetInstrument(int program);
    // Velocity 0 ends a sounding note of that number.
    void PlayNote(int note, int velocity);

private:
    struct Voice;
    int m_instrument = 1;
    std::unique_ptr<Voice> m_voice;
};

}  // namespace platform
