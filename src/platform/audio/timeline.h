#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace platform::audio {

struct Clip;

// A stretch of frames whose samples changed and must be written again.
struct Span {
    std::int64_t from = std::numeric_limits<std::int64_t>::max();
    std::int64_t to = std::numeric_limits<std::int64_t>::min();
    bool Empty() const { return from >= to; }
    void Add(std::int64_t a, std::int64_t b)
    {
        if (a >= b) return;
        if (a < from) from = a;
        if (b > to) to = b;
    }
};

// Sample voices placed at frames of the stream. A voice's samples at any frame follow from its
// start alone, so a span can be rendered again whenever a voice comes or goes: that is what lets
// a click be placed into audio written long before, or taken out of it. Service thread only.
class Timeline {
public:
    static constexpr std::size_t kMaxVoices = 64;

    // A voice of `tag` (0: none) at `start`; the span it covers joins `changed`. When every slot is
    // taken, the voice that starts first gives way.
    void Add(const Clip* clip, float gain, std::int64_t start, std::uintptr_t tag, Span& changed);

    struct Cancelled {
        int removed = 0;
        int moved = 0;
        int keptAfter = 0;  // kept voices starting after `after`
        std::int64_t latestKept = std::numeric_limits<std::int64_t>::min();  // their latest start
    };
    // Removes the voices of `tag` starting at or after `from`; the ones that started earlier stay.
    // Those starting at `moveFrom` (not before `from`) start at `moveTo` instead.
    Cancelled Cancel(std::uintptr_t tag, std::int64_t from, std::int64_t after, Span& changed,
                     std::int64_t moveFrom = -1, std::int64_t moveTo = -1);

    // Ends the voices that are over before `frame`: nothing written from there on can hold them.
    void Retire(std::int64_t frame);
    // Ends the voices that start before `frame`: their time has passed. Returns how many of
    // them start at or after `heard`, unheard.
    int DropBefore(std::int64_t heard, std::int64_t frame);
    // Adds the voices' samples to `frames` stereo interleaved frames starting at `from`.
    void Mix(float* out, std::int64_t from, int frames) const;
    bool Empty() const { return m_count == 0; }

private:
    struct Voice {
        const Clip* clip = nullptr;
        float gain = 0.0f;
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::uintptr_t tag = 0;
    };
    void End(Voice& voice);

    std::array<Voice, kMaxVoices> m_voices{};
    std::size_t m_count = 0;
};

}  // namespace platform::audio
