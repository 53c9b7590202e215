/*
 * Wraps one FluidSynth synth and its settings. Load checks that the file exists, configures the
 * settings, creates the synth from them and loads the SoundFont; any failed step returns nullptr,
 * and the handles built so far are freed by their deleters. Every other method forwards to the
 * synth handle, and Write fills separate left and right buffers.
 */
#include "platform/audio/fluid.h"

#include <fluidsynth.h>

#include <system_error>

namespace platform::audio {

namespace {
struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
}  // namespace

// The synth refers to its settings, so it is declared after them and destroyed first.
struct Fluid::Handles {
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
};

std::unique_ptr<Fluid> Fluid::Load(const std::filesystem::path& soundFont, int sampleRate)
{
    // FluidSynth logs an error for a missing file; a missing SoundFont is an expected case here.
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing: an unreadable path counts as
    // no regular file.
    if (!std::filesystem::is_regular_file(soundFont, ec)) return nullptr;

    auto handles = std::make_unique<Handles>();
    handles->settings.reset(new_fluid_settings());
    if (!handles->settings) return nullptr;
    // Both settings are made before the synth is created from them.
    fluid_settings_setint(handles->settings.get(), "synth.threadsafe-api", 0);
    fluid_settings_setnum(handles->settings.get(), "synth.sample-rate", sampleRate);
    handles->synth.reset(new_fluid_synth(handles->settings.get()));
    if (!handles->synth) return nullptr;
    // The final 1 makes FluidSynth reassign presets to the channels once the font is loaded.
    if (fluid_synth_sfload(handles->synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        return nullptr;
    // The constructor is private, so Load is the only way to build a Fluid; make_unique cannot
    // reach it.
    return std::unique_ptr<Fluid>(new Fluid(std::move(handles)));
}

Fluid::Fluid(std::unique_ptr<Handles> handles) : m_handles(std::move(handles)) {}

Fluid::~Fluid() = default;

void Fluid::NoteOn(int channel, int note, int velocity)
{
    fluid_synth_noteon(m_handles->synth.get(), channel, note, velocity);
}

void Fluid::NoteOff(int channel, int note)
{
    fluid_synth_noteoff(m_handles->synth.get(), channel, note);
}

void Fluid::ProgramChange(int channel, int program)
{
    fluid_synth_program_change(m_handles->synth.get(), channel, program);
}

void Fluid::AllNotesOff(int channel) { fluid_synth_all_notes_off(m_handles->synth.get(), channel); }

int Fluid::ActiveVoices() const
{
    return fluid_synth_get_active_voice_count(m_handles->synth.get());
}

void Fluid::Write(float* left, float* right, int frames)
{
    // Offset 0 and increment 1 for each buffer: the samples are written contiguously, not
    // interleaved.
    fluid_synth_write_float(m_handles->synth.get(), frames, left, 0, 1, right, 0, 1);
}

}  // namespace platform::audio
