#pragma once

#include "controlowner.h"
#include "rectcontrol.h"

namespace platform {

// A control that holds controls of its own, built like a small window: when it is added to
// its owner it runs Layout and CreateControls; when its owner opens, its controls' Open
// handlers run, then its own Event_Open, then its Open binding, all before the Open of the
// window that holds it. Its controls' positions are relative to the container.
class ContainerControl : public RectControl, public ControlOwner {
public:
    virtual void Layout() {}
    virtual void CreateControls() {}
    virtual void Event_Open() {}

    bool EraseBackground() const { return m_eraseBackground; }
    void SetEraseBackground(bool v) { Assign(m_eraseBackground, v, Property::EraseBackground); }
    bool AcceptTabs() const { return m_acceptTabs; }
    void SetAcceptTabs(bool v) { Assign(m_acceptTabs, v, Property::AcceptTabs); }
    bool UseFocusRing() const { return m_useFocusRing; }
    void SetUseFocusRing(bool v) { Assign(m_useFocusRing, v, Property::UseFocusRing); }

    platform::Window* ContainingWindow() override { return Control::OwnerWindow(); }

    // Called by the owner as the container is added: Layout, then CreateControls.
    void Build();

protected:
    void RaiseOpen() override;
    void Resized(int dw, int dh) override;
    void WindowStateChanged() override;

private:
    bool m_eraseBackground = true;
    bool m_acceptTabs = false;
    bool m_useFocusRing = false;
    bool m_built = false;
};

}  // namespace platform
