#pragma once

#include <cstdint>
#include <string>

#include "control.h"

namespace platform {

// A control with a place on screen. Left and Top are in the coordinates of its owner (the
// window's content area, or the container). Lock edges say which edges of the owner it keeps
// its distance to when the owner's size changes.
class RectControl : public Control {
public:
    int Left() const { return m_left; }
    void SetLeft(int v) { Assign(m_left, v, Property::Left); }
    int Top() const { return m_top; }
    void SetTop(int v) { Assign(m_top, v, Property::Top); }
    int Width() const { return m_width; }
    void SetWidth(int v);
    int Height() const { return m_height; }
    void SetHeight(int v);

    bool LockLeft() const { return m_lockLeft; }
    void SetLockLeft(bool v) { Assign(m_lockLeft, v, Property::LockLeft); }
    bool LockTop() const { return m_lockTop; }
    void SetLockTop(bool v) { Assign(m_lockTop, v, Property::LockTop); }
    bool LockRight() const { return m_lockRight; }
    void SetLockRight(bool v) { Assign(m_lockRight, v, Property::LockRight); }
    bool LockBottom() const { return m_lockBottom; }
    void SetLockBottom(bool v) { Assign(m_lockBottom, v, Property::LockBottom); }

    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { Assign(m_visible, v, Property::Visible); }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v) { Assign(m_enabled, v, Property::Enabled); }

    int TabIndex() const { return m_tabIndex; }
    void SetTabIndex(int v) { Assign(m_tabIndex, v, Property::TabIndex); }
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool v) { Assign(m_tabStop, v, Property::TabStop); }
    bool AcceptFocus() const { return m_acceptFocus; }
    void SetAcceptFocus(bool v) { Assign(m_acceptFocus, v, Property::AcceptFocus); }
    bool AutoDeactivate() const { return m_autoDeactivate; }
    void SetAutoDeactivate(bool v) { Assign(m_autoDeactivate, v, Property::AutoDeactivate); }
    int TabPanelIndex() const { return m_tabPanelIndex; }
    void SetTabPanelIndex(int v) { Assign(m_tabPanelIndex, v, Property::TabPanelIndex); }
    const std::string& HelpTag() const { return m_helpTag; }
    void SetHelpTag(const std::string& v) { Assign(m_helpTag, v, Property::HelpTag); }

    // The control it lies on (StaticText1 on Rectangle1); nullptr for the owner itself.
    // Positions stay in the owner's coordinates either way.
    RectControl* Parent() const { return m_parent; }
    void SetParent(RectControl* parent) { Assign(m_parent, parent, Property::Parent); }

    // Visible and enabled, and so are its parent controls and containers, in a visible
    // window that is not closed: a user can reach it.
    bool Reachable() const;

    // The owner's size changed by (dw, dh): keep the distances to the locked edges.
    void OwnerResized(int dw, int dh);

protected:
    // This control's own size changed by (dw, dh); a container moves its controls.
    virtual void Resized(int /*dw*/, int /*dh*/) {}

private:
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_lockLeft = true;
    bool m_lockTop = true;
    bool m_lockRight = false;
    bool m_lockBottom = false;
    bool m_visible = true;
    bool m_enabled = true;
    int m_tabIndex = 0;
    bool m_tabStop = true;
    bool m_acceptFocus = true;
    bool m_autoDeactivate = true;
    int m_tabPanelIndex = 0;
    std::string m_helpTag;
    RectControl* m_parent = nullptr;
};

}  // namespace platform
