#pragma once

#include <QObject>

namespace platform::qt {

// Sends every key that types text (letters, digits, the space bar) in a window to that
// window's key handler, whichever of its widgets has focus, and keeps it from the widget:
// the space bar must not also press a focused button. Keys without text (arrows, Tab) and
// keys with Ctrl or Alt (menu shortcuts) go their usual way.
class KeyRouter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace platform::qt
