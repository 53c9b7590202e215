#include "platform/audio/sound.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/clip.h"
#include "platform/audio/engine.h"
#include "platform/audio/nulldevice.h"

namespace platform {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

int TargetRate()
{
    audio::Engine* engine = audio::Engine::Current();
    return engine ? engine->SampleRate() : audio::NullDevice::kDefaultRate;
}

// Loudness is heard roughly logarithmically, so the slider maps to amplitude by a square:
// 50 gives a quarter of the amplitude (-12 dB), a step that sounds like about half as loud.
float GainOf(int volume)
{
    const float v = static_cast<float>(volume) / 100.0f;
    return v * v;
}

std::vector<float> Resample(const std::vector<float>& in, int fromRate, int toRate)
{
    if (fromRate == toRate || in.empty()) return in;
    const double ratio = static_cast<double>(toRate) / fromRate;
    std::vector<float> out(static_cast<std::size_t>(std::ceil(in.size() * ratio)) + 1);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0) return {};
    out.resize(static_cast<std::size_t>(data.output_frames_gen));
    return out;
}

}  // namespace

std::shared_ptr<Sound> Sound::Open(const std::filesystem::path& path)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file || info.channels < 1 || info.samplerate < 1) return nullptr;

    std::vector<float> frames(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t read = sf_readf_float(file.get(), frames.data(), info.frames);
    // Beat sounds are mono; a multi-channel file is mixed down.
    std::vector<float> mono(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)));
    for (std::size_t f = 0; f < mono.size(); ++f) {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c) sum += frames[f * info.channels + c];
        mono[f] = sum / info.channels;
    }

    std::shared_ptr<Sound> sound(
        new Sound(path.filename().string(), std::move(mono), info.samplerate));
    sound->ClipAt(TargetRate());
    return sound;
}

std::shared_ptr<Sound> OpenAsSound(const FolderItem& item) { return Sound::Open(item.Path()); }

Sound::Sound(std::string name, std::vector<float> samples, int sampleRate)
    : m_name(std::move(name)), m_source(std::move(samples)), m_sourceRate(sampleRate)
{}

const std::shared_ptr<const audio::Clip>& Sound::ClipAt(int sampleRate)
{
    // Resampled again only if the engine changed to another rate since the last play.
    if (!m_clip || m_clip->sampleRate != sampleRate) {
        auto clip = std::make_shared<audio::Clip>();
        clip->name = m_name;
        clip->sampleRate = sampleRate;
        clip->samples = Resample(m_source, m_sourceRate, sampleRate);
        m_clip = std::move(clip);
    }
    return m_clip;
}

void Sound::Play()
{
    // Inside a timer firing on the frame clock, the firing's frame; otherwise the next buffer.
    if (audio::Engine* engine = audio::Engine::Current()) PlayAt(engine->FiringFrame());
}

void Sound::PlayAt(std::int64_t frame)
{
    audio::Engine* engine = audio::Engine::Current();
    if (!engine) return;
    audio::AudioEvent event;
    event.kind = audio::AudioEvent::Kind::Sound;
    event.name = m_name;
    event.volume = m_volume;
    engine->Play(ClipAt(engine->SampleRate()), GainOf(m_volume), frame, event);
}

void Sound::SetVolume(int volume) { m_volume = std::clamp(volume, 0, 100); }

std::int64_t Sound::Frames()
{
    return static_cast<std::int64_t>(ClipAt(TargetRate())->samples.size());
}

}  // namespace platform
