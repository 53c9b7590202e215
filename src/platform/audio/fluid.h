#pragma once

#include <filesystem>
#include <memory>

namespace platform::audio {

// One FluidSynth instance with one SoundFont loaded. Created and destroyed on the GUI thread;
// everything else is called only by the engine's service thread (it is built with threadsafe-api
// 0).
class Fluid {
public:
    // nullptr when the SoundFont is missing or does not load.
    static std::unique_ptr<Fluid> Load(const std::filesystem::path& soundFont, int sampleRate);
    ~Fluid();

    Fluid(const Fluid&) = delete;
    Fluid& operator=(const Fluid&) = delete;

    void NoteOn(int channel, int note, int velocity);
    void NoteOff(int channel, int note);
    void ProgramChange(int channel, int program);
    void AllNotesOff(int channel);
    // Voices still sounding, releases included.
    int ActiveVoices() const;
    // Writes (not adds) frames of left and right samples.
    void Write(float* left, float* right, int frames);

private:
    struct Handles;
    explicit Fluid(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> m_handles;
};

}  // namespace platform::audio
