#pragma once

#include <functional>
#include <vector>

namespace platform {

// What one timer firing changed, kept so that the firing can be taken back. A backend that fires
// a timer ahead of the moment the firing stands for (to place its sound exactly) takes it back
// when the user's input comes before that moment, lets the input act, and fires it again. While
// a journal records, every control property that the firing assigns keeps its old value here,
// and the timer's SaveState keeps the system's own state (Timer::Fire). Event loop thread only.
class FiringJournal {
public:
    FiringJournal() = default;
    FiringJournal(const FiringJournal&) = delete;
    FiringJournal& operator=(const FiringJournal&) = delete;

    // Records into the journal while it lives.
    class Recording {
    public:
        explicit Recording(FiringJournal& journal);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        FiringJournal* m_previous;
    };

    // Keeps `restore` in the journal that records now, if any.
    static void Keep(std::function<void()> restore);
    static bool Active();

    // Puts back what the firing changed, the latest change first; the journal is then empty.
    void Undo();
    bool Empty() const { return m_restores.empty(); }

private:
    std::vector<std::function<void()>> m_restores;
};

}  // namespace platform
