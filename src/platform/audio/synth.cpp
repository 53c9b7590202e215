/*
 * Forwards a note player's calls to one of the engine's synth channels. A weak lifetime token
 * taken at construction is checked before every call, so the player does nothing once the engine
 * is gone.
 */
#include "platform/audio/synth.h"

#include <algorithm>

namespace platform::audio {

void Synth::Preload(const std::filesystem::path& soundFont)
{
    if (Engine* engine = Engine::Current()) engine->PreloadFont(soundFont);
}

Synth::Synth(Engine* engine, const std::filesystem::path& soundFont) : m_engine(engine)
{
    // With no engine, m_lifetime stays empty and counts as expired, so LiveEngine returns null and
    // every later call does nothing.
    if (!m_engine) return;
    m_lifetime = m_engine->Lifetime();
    m_channel = m_engine->OpenSynthChannel(soundFont);
    // The channel may have served an earlier synth with another instrument.
    m_engine->SetProgram(m_channel, m_instrument - 1);
}

Synth::~Synth()
{
    if (Engine* engine = LiveEngine()) engine->CloseSynthChannel(m_channel);
}

void Synth::SetInstrument(int gmProgramFrom1)
{
    m_instrument = std::clamp(gmProgramFrom1, 1, 128);
    // The engine counts programs from 0, so instrument 80 is sent as 79.
    if (Engine* engine = LiveEngine()) engine->SetProgram(m_channel, m_instrument - 1);
}

void Synth::PlayNote(int note, int velocity, double askedUs)
{
    Engine* engine = LiveEngine();
    // Notes outside 0..127 are dropped and velocity is clamped.
    if (!engine || note < 0 || note > 127) return;
    engine->SendNote(m_channel, note, std::clamp(velocity, 0, 127), m_instrument, askedUs);
}

}  // namespace platform::audio
