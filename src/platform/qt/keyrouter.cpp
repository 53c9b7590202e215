#include "keyrouter.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QWidget>

#include "platform/ui/window.h"
#include "windowview.h"

namespace platform::qt {

bool KeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // A menu bar taken to by the Alt key reads letters as its own access keys.
    if (qobject_cast<QMenuBar*>(watched)) return false;
    auto* view = dynamic_cast<WindowView*>(static_cast<QWidget*>(watched)->window());
    if (!view) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    if (Window* window = view->Model()) window->UserKeyDown(text.toStdString());
    return true;
}

}  // namespace platform::qt
