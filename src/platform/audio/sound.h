#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/folderitem.h"

namespace platform {

namespace audio {
struct Clip;
}

// A sound file loaded once and played through the current engine. GUI thread only.
class Sound {
public:
    // nullptr when the file is missing or is not audio.
    static std::shared_ptr<Sound> Open(const std::filesystem::path& path);

    // Starts a voice at the next buffer, or, inside a timer's firing on the stream's frame
    // clock, at the firing's frame; a sound still sounding goes on under the new voice.
    void Play();
    // Starts a voice at exactly that frame of the engine's clock; one whose frame has passed
    // starts at the next buffer and is counted as late.
    void PlayAt(std::int64_t frame);

    // 0 (silent) to 100; values outside are clamped.
    int Volume() const { return m_volume; }
    void SetVolume(int volume);

    // Length in frames at the current engine's rate (48 kHz without an engine).
    std::int64_t Frames();

private:
    Sound(std::string name, std::vector<float> samples, int sampleRate);
    const std::shared_ptr<const audio::Clip>& ClipAt(int sampleRate);

    std::string m_name;
    std::vector<float> m_source;  // mono, at the file's rate
    int m_sourceRate;
    std::shared_ptr<const audio::Clip> m_clip;
    int m_volume = 100;
};

// The same as Sound::Open on the item's path.
std::shared_ptr<Sound> OpenAsSound(const FolderItem& item);

}  // namespace platform
