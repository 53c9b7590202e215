/*
 * Opens the default output device through RtAudio and feeds it from the engine on RtAudio's own
 * callback thread. Open tries PulseAudio, then ALSA, then JACK, skipping backends not compiled in,
 * and for each asks first for a real-time callback thread and then for an ordinary one. OpenStream
 * records the rate, buffer size and name the stream actually got. Start publishes the engine
 * through an atomic pointer that Trampoline reads on every callback, and Stop aborts and closes
 * the stream before clearing that pointer. Whenever no engine is set, or the engine throws, the
 * callback outputs silence.
 */
#include "platform/audio/rtaudiodevice.h"

#include <RtAudio.h>
#include <alsa/asoundlib.h>

#include <algorithm>

#include "platform/audio/engine.h"

namespace platform::audio {

namespace {
// Errors arrive through the return values and isStreamOpen(); RtAudio must neither print nor
// throw from its own thread.
void IgnoreError(RtAudioError::Type, const std::string&) {}

// libasound prints several lines when a machine has no sound card; the engine says it in one.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The silent handler lasts only for this scope; on exit the nullptr call puts libasound's default
// handler back, so only the probing in Open is kept quiet.
struct AlsaQuietScope {
  AlsaQuietScope() { snd_lib_error_set_handler(&QuietAlsa); }
  ~AlsaQuietScope() { snd_lib_error_set_handler(nullptr); }
};
}  // namespace

std::unique_ptr<IAudioDevice> OpenOutputDevice() { return RtAudioDevice::Open(); }

std::unique_ptr<RtAudioDevice> RtAudioDevice::Open() {
  std::vector<RtAudio::Api> compiled;
  RtAudio::getCompiledApi(compiled);
  const AlsaQuietScope quiet;
  for (RtAudio::Api api : {RtAudio::LINUX_PULSE, RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK}) {
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
    // A fresh device for each backend, and OpenStream replaces m_rtaudio on each try, so a failed
    // attempt leaves nothing behind to undo.
    std::unique_ptr<RtAudioDevice> device(new RtAudioDevice());
    // A real-time callback thread keeps the stream fed on a loaded machine; where the system
    // does not allow one, an ordinary thread.
    if (device->OpenStream(api, true) || device->OpenStream(api, false)) return device;
  }
  return nullptr;
}

bool RtAudioDevice::OpenStream(int api, bool realtime) {
  try {
    m_rtaudio = std::make_unique<RtAudio>(static_cast<RtAudio::Api>(api));
    m_rtaudio->showWarnings(false);
    if (m_rtaudio->getDeviceCount() == 0) return false;
    const unsigned int id = m_rtaudio->getDefaultOutputDevice();
    const RtAudio::DeviceInfo info = m_rtaudio->getDeviceInfo(id);
    if (!info.probed || info.outputChannels < static_cast<unsigned>(Engine::kChannels))
      return false;

    const bool has48k = std::find(info.sampleRates.begin(), info.sampleRates.end(),
                                  kPreferredRate) != info.sampleRates.end();
    // If the device lists 44100 and 48000, this gives 48000; if it lists only 44100 and prefers
    // 44100, it gives 44100. If it reports no preferred rate, 48000 is asked for anyway, and the
    // granted rate is read back after opening.
    unsigned int rate =
        has48k || info.preferredSampleRate == 0 ? kPreferredRate : info.preferredSampleRate;

    RtAudio::StreamParameters params;
    params.deviceId = id;
    params.nChannels = Engine::kChannels;
    RtAudio::StreamOptions options;
    options.numberOfBuffers = kBuffers;
    if (realtime) options.flags |= RTAUDIO_SCHEDULE_REALTIME;
    options.streamName = "Brevola";
    // This is an in/out value: RtAudio may grant a different size, which is kept for QueuedFrames.
    unsigned int frames = kBufferFrames;
    m_rtaudio->openStream(&params, nullptr, RTAUDIO_FLOAT32, rate, &frames,
                          &RtAudioDevice::Trampoline, this, &options, &IgnoreError);
    // Errors go to IgnoreError instead of being thrown, so a failed open shows only here.
    if (!m_rtaudio->isStreamOpen()) return false;
    m_sampleRate = static_cast<int>(m_rtaudio->getStreamSampleRate());
    m_bufferFrames = frames;
    m_name = RtAudio::getApiDisplayName(static_cast<RtAudio::Api>(api)) + ": " + info.name;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

RtAudioDevice::~RtAudioDevice() { Stop(); }

bool RtAudioDevice::Start(Engine& engine) {
  // This release store pairs with the acquire load in Trampoline, so the engine's setup is visible
  // on the callback thread before it is first used.
  m_engine.store(&engine, std::memory_order_release);
  try {
    m_rtaudio->startStream();
    return m_rtaudio->isStreamRunning();
  } catch (const std::exception&) {
    return false;
  }
}

void RtAudioDevice::Stop() {
  // The destructor also runs this; each step checks the stream's state first, so a second call
  // does nothing more.
  if (!m_rtaudio) return;
  try {
    if (m_rtaudio->isStreamRunning()) m_rtaudio->abortStream();
    if (m_rtaudio->isStreamOpen()) m_rtaudio->closeStream();
  } catch (const std::exception&) {
  }
  m_engine.store(nullptr, std::memory_order_release);
}

int RtAudioDevice::Trampoline(void* output, void*, unsigned int frames, double, unsigned int,
                              void* user) {
  auto* out = static_cast<float*>(output);
  Engine* engine = static_cast<RtAudioDevice*>(user)->m_engine.load(std::memory_order_acquire);
  try {
    if (engine) {
      engine->process(out, static_cast<int>(frames));
      return 0;
    }
  } catch (...) {
  }
  // Silence fills every channel: 512 stereo frames are 1024 floats. This also overwrites whatever
  // a throwing process() left half written.
  std::fill(out, out + frames * Engine::kChannels, 0.0f);
  return 0;
}

}  // namespace platform::audio
