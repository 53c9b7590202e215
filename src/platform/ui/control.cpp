/*
 * Gives each control a process-wide creation serial, and reports its changes and destruction to
 * the backend only after the control was announced.
 */
#include "control.h"

#include "backend.h"
#include "controlowner.h"

namespace platform {

namespace {
long long g_nextSerial = 0;
}

Control::Control() : m_serial(g_nextSerial++) {}

Control::~Control()
{
    if (!m_announced) return;
    if (auto* backend = CurrentBackend()) backend->ControlDestroyed(*this);
}

Window* Control::OwnerWindow() const { return m_owner ? m_owner->ContainingWindow() : nullptr; }

void Control::Changed(Property property)
{
    if (!m_announced) return;
    if (auto* backend = CurrentBackend()) backend->ControlChanged(*this, property);
}

void Control::KeepForTakeBack(std::function<void()> restore, Property property)
{
    // The journal holds only a weak reference, so if the control is gone by Undo time, the restore
    // and its change report are skipped.
    FiringJournal::Keep([weak = weak_from_this(), restore = std::move(restore), property] {
        const auto self = weak.lock();
        if (!self) return;
        restore();
        self->Changed(property);
    });
}

void Control::RaiseOpen()
{
    if (Open) Open();
}

}  // namespace platform
