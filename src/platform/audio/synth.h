#pragma once

#include <filesystem>
#include <memory>

#include "platform/audio/engine.h"

namespace platform::audio {

// A note player on the engine: a MIDI channel of FluidSynth with a General MIDI SoundFont, or
// a sine voice when the SoundFont does not load. GUI thread only. Destroying it ends the notes
// it started.
class Synth {
public:
    static constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

    // Starts loading the SoundFont in the background on the current engine.
    static void Preload(const std::filesystem::path& soundFont = kDefaultSoundFont);

    // Without an engine the synth is silent.
    explicit Synth(Engine* engine = Engine::Current(),
                   const std::filesystem::path& soundFont = kDefaultSoundFont);
    ~Synth();

    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    // General MIDI program counted from 1 (80 = Ocarina), clamped to 1..128.
    int Instrument() const { return m_instrument; }
    void SetInstrument(int gmProgramFrom1);

    // Velocity 1..127 starts the note, 0 ends it. askedUs: when it was asked for (the engine's
    // steady clock), if earlier than now.
    void PlayNote(int note, int velocity, double askedUs = -1);

    // False when it plays the sine voice.
    bool UsesSoundFont() const { return m_channel.font >= 0; }

private:
    // The engine while it lives: a note player may outlast it at shutdown.
    Engine* LiveEngine() const { return m_lifetime.expired() ? nullptr : m_engine; }

    Engine* m_engine;
    std::weak_ptr<const void> m_lifetime;
    SynthChannel m_channel;
    int m_instrument = 1;
};

}  // namespace platform::audio
