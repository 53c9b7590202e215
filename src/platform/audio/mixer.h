#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/audio/command.h"

namespace platform::audio {

// The voices that can only be rendered forward, in time order: the SoundFont synths and the sine
// notes. Only the service thread calls it, apart from the constructor.
class Mixer {
public:
    static constexpr int kMaxFonts = 4;
    static constexpr int kMaxBlock = 1024;  // longer buffers are rendered in blocks of this

    explicit Mixer(int sampleRate);

    // A Note, Program, NotesOff or AddFont command, taking effect at the next frame rendered.
    void Apply(const Command& command);
    // Writes the next `frames` (at most kMaxBlock) stereo interleaved frames.
    void Render(float* out, int frames);
    // No note sounds (a reverb tail may still ring for a while).
    bool Quiet() const;

private:
    struct SineVoice {
        enum class Stage { Off, Attack, Hold, Release };
        Stage stage = Stage::Off;
        int owner = 0;
        int note = 0;
        double phase = 0.0;
        double step = 0.0;
        float amplitude = 0.0f;
        float envelope = 0.0f;
    };

    void SineNote(int owner, int note, int velocity);
    void SineNotesOff(int owner);
    void MixSines(float* out, int frames);
    void MixFonts(float* out, int frames);

    int m_sampleRate;
    float m_attackStep;
    float m_releaseStep;
    std::array<SineVoice, 32> m_sines{};
    std::array<Fluid*, kMaxFonts> m_fonts{};
    std::vector<float> m_left;
    std::vector<float> m_right;
};

}  // namespace platform::audio
