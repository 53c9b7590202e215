/*
 * Holds up to 64 sample voices in fixed slots, where a null clip marks a free slot and m_count
 * counts the used ones. Add, Cancel, Retire and DropBefore change the voices. The first two widen
 * a Span over every frame whose mix changed, so the caller can call Mix again over just that
 * stretch and write it once more. Ending a voice lowers its clip's voice count.
 */
#include "platform/audio/timeline.h"

#include <algorithm>

#include "platform/audio/clip.h"

namespace platform::audio {

void Timeline::Add(const Clip* clip, float gain, std::int64_t start, std::uintptr_t tag,
                   Span& changed)
{
    auto slot =
        std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.clip; });
    if (slot == m_voices.end()) {
        // The beat never waits for a slot.
        slot = std::min_element(m_voices.begin(), m_voices.end(),
                                [](const Voice& a, const Voice& b) { return a.start < b.start; });
        changed.Add(slot->start, slot->end);
        End(*slot);
    }
    slot->clip = clip;
    slot->gain = gain;
    slot->start = start;
    // The end is exclusive: a 4800-sample clip at 1000 covers frames 1000..5799, so end is 5800.
    slot->end = start + static_cast<std::int64_t>(clip->samples.size());
    slot->tag = tag;
    ++m_count;
    changed.Add(slot->start, slot->end);
}

Timeline::Cancelled Timeline::Cancel(std::uintptr_t tag, std::int64_t from, std::int64_t after,
                                     Span& changed, std::int64_t moveFrom, std::int64_t moveTo)
{
    Cancelled result;
    for (Voice& voice : m_voices) {
        if (!voice.clip || voice.tag != tag) continue;
        if (voice.start >= from && voice.start == moveFrom) {
            changed.Add(voice.start, voice.end);
            // A move keeps the voice's length: 1000..5800 moved to 1200 becomes 1200..6000. Both
            // the old and the new spans are marked.
            voice.end += moveTo - voice.start;
            voice.start = moveTo;
            changed.Add(voice.start, voice.end);
            ++result.moved;
            continue;
        }
        if (voice.start >= from) {
            changed.Add(voice.start, voice.end);
            End(voice);
            ++result.removed;
            continue;
        }
        // Voices that started before `from` stay playing; only their count and latest start are
        // reported.
        if (voice.start > after) ++result.keptAfter;
        result.latestKept = std::max(result.latestKept, voice.start);
    }
    return result;
}

void Timeline::Retire(std::int64_t frame)
{
    // A voice ending at 5800 is retired at frame 5800, since 5799 was its last sample.
    for (Voice& voice : m_voices)
        if (voice.clip && voice.end <= frame) End(voice);
}

int Timeline::DropBefore(std::int64_t heard, std::int64_t frame)
{
    int unheard = 0;
    for (Voice& voice : m_voices) {
        if (!voice.clip || voice.start >= frame) continue;
        // A voice that started before `heard` was at least partly heard; one between `heard` and
        // `frame` never was.
        if (voice.start >= heard) ++unheard;
        End(voice);
    }
    return unheard;
}

void Timeline::End(Voice& voice)
{
    // Release: the GUI thread may free the clip once it reads the count as 0.
    voice.clip->voices.fetch_sub(1, std::memory_order_release);
    voice.clip = nullptr;
    --m_count;
}

void Timeline::Mix(float* out, std::int64_t from, int frames) const
{
    const std::int64_t to = from + frames;
    for (const Voice& voice : m_voices) {
        // For a voice at 1000..5800, Mix from 5700 over 512 frames adds frames 5700..5799 into the
        // first 100 stereo pairs of `out`. It adds rather than overwrites, so `out` must start as
        // silence.
        if (!voice.clip || voice.start >= to || voice.end <= from) continue;
        const float* samples = voice.clip->samples.data();
        for (std::int64_t f = std::max(voice.start, from); f < std::min(to, voice.end); ++f) {
            const float sample = voice.gain * samples[f - voice.start];
            out[2 * (f - from)] += sample;
            out[2 * (f - from) + 1] += sample;
        }
    }
}

}  // namespace platform::audio
