#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace platform::audio {

// Fixed-size lock-free queue for exactly one producer thread and one consumer thread.
//
// Memory ordering: each index is written by one side only. The producer writes a slot and
// then publishes it with a release store of m_tail; the consumer's acquire load of m_tail
// therefore sees the slot's contents. Symmetrically the consumer releases a slot with a
// release store of m_head, and the producer's acquire load of m_head guarantees the consumer
// has finished reading that slot before it is overwritten. The indices only grow; a slot is
// index % N, so N must be a power of two.
template <class T, std::size_t N>
class SpscQueue {
    static_assert(N > 0 && (N & (N - 1)) == 0, "capacity must be a power of two");

public:
    // Producer only. False when full: the item is not queued.
    bool Push(const T& item)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == N) return false;
        m_slots[tail % N] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only.
    bool Empty() const
    {
        return m_head.load(std::memory_order_relaxed) == m_tail.load(std::memory_order_acquire);
    }

    // Consumer only. False when empty.
    bool Pop(T& item)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return false;
        item = m_slots[head % N];
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::array<T, N> m_slots{};
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};

}  // namespace platform::audio
