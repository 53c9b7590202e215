#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/property.h"

namespace platform {
class RectControl;
}

namespace platform::qt {

// The widget of one control with a place on screen, kept in step with the model: made for
// the control's class, placed at its pixel position within its parent widget (the window's
// content, its container, or the control it lies on), and its user events routed to the
// model's input entry points. Event loop thread only.
class ControlView {
public:
    ControlView(RectControl& control, QWidget* parent);
    // Called as the model control goes: the widget stops reporting and goes too.
    ~ControlView();
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    RectControl& Model() const { return m_control; }
    // Nullptr once Qt deleted it with its window.
    QWidget* Widget() const { return m_widget; }

    void SetParentWidget(QWidget* parent);
    void Apply(Property property);
    void ApplyAll();

private:
    QWidget* Make(QWidget* parent);
    void ApplyGeometry();
    void ApplyFocus();
    void ApplyText();
    void ApplyCaption();
    void ApplyValue();

    RectControl& m_control;
    QPointer<QWidget> m_widget;
    // Set while the model's values are copied into the widget, so its signals are not
    // taken for the user's.
    bool m_syncing = false;
};

}  // namespace platform::qt
