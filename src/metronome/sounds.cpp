#include "metronome/sounds.h"

#include <iostream>
#include <string>

#include "platform/core/specialfolder.h"

namespace brevola {

namespace {

// One sound file's cache: a single attempt to load it, its result kept for the process.
struct BeatSound {
    explicit BeatSound(const char* name) : fileName(name) {}

    const char* fileName;
    bool loaded = false;
    std::shared_ptr<platform::Sound> permaSound;

    std::shared_ptr<platform::Sound> Get()
    {
        if (!loaded) {
            loaded = true;  // before the attempt, so a failed load is never retried
            if (auto folder = platform::ResourceFolder()) {
                if (auto item = folder->Child(fileName)) permaSound = platform::OpenAsSound(*item);
            }
            if (!permaSound) std::cerr << "brevola: cannot open the sound " << fileName << "\n";
        }
        return permaSound;
    }

    void Forget()
    {
        loaded = false;
        permaSound.reset();
    }
};

BeatSound tick("freshtick.wav");
BeatSound tock("freshtock.wav");

}  // namespace

std::shared_ptr<platform::Sound> freshtick() { return tick.Get(); }

std::shared_ptr<platform::Sound> freshtock() { return tock.Get(); }

void ResetBeatSounds()
{
    tick.Forget();
    tock.Forget();
}

}  // namespace brevola
