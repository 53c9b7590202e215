#pragma once

#include <memory>

#include "platform/audio/sound.h"

namespace brevola {

// The beat sounds, "freshtick.wav" (accent) and "freshtock.wav" (other beats), loaded from the
// resource folder on the first call and shared for the life of the process. nullptr when the
// file could not be opened; that is said once on stderr and never tried again.
std::shared_ptr<platform::Sound> freshtick();
std::shared_ptr<platform::Sound> freshtock();

// Releases both sounds, freshtick first (at exit); the next call loads again (tests).
void ResetBeatSounds();

}  // namespace brevola
