/*
 * Keeps one global pointer to the recording journal. A Recording nests by saving the previous
 * pointer and putting it back when destroyed. Undo runs the kept restores newest first.
 */
#include "firingjournal.h"

#include <utility>

namespace platform {

namespace {
FiringJournal* g_recording = nullptr;
}  // namespace

FiringJournal::Recording::Recording(FiringJournal& journal) : m_previous(g_recording)
{
    g_recording = &journal;
}

FiringJournal::Recording::~Recording() { g_recording = m_previous; }

void FiringJournal::Keep(std::function<void()> restore)
{
    if (g_recording && restore) g_recording->m_restores.push_back(std::move(restore));
}

bool FiringJournal::Active() { return g_recording != nullptr; }

void FiringJournal::Undo()
{
    auto restores = std::move(m_restores);
    m_restores.clear();
    for (auto it = restores.rbegin(); it != restores.rend(); ++it) (*it)();
}

}  // namespace platform
