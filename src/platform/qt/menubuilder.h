#pragma once

#include <QKeySequence>
#include <QPointer>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace platform {
class MenuItem;
}

namespace platform::qt {

// Turns a model menu tree into Qt menus or into bare shortcuts. A shortcut "Cmd+X" is
// Ctrl+X; where two items share one, only the first in menu order gets the key, so the key
// still does something (Qt would call it ambiguous and do nothing).
class MenuBuilder {
public:
    using Chosen = std::function<void(const MenuItem& item)>;
    using Actions = std::map<const MenuItem*, QPointer<QAction>>;
    using Objects = std::vector<QPointer<QObject>>;

    explicit MenuBuilder(const MenuItem& bar);

    // Fills the Qt bar with the model's menus; every action and menu made is recorded.
    void Fill(QMenuBar& bar, const Chosen& chosen, Actions& actions, Objects& made) const;
    // Adds an action without a menu to the window for every shortcut, active while it is the
    // active window.
    void AddShortcuts(QWidget& window, const Chosen& chosen, Actions& actions, Objects& made) const;
    // Caption, check mark and shortcut of the item.
    void Update(QAction& action, const MenuItem& item) const;

    // The Qt key of "Cmd+X" ("Cmd" stands for Ctrl here); empty when there is none.
    static QKeySequence KeySequence(const std::string& shortcut);

private:
    void FillMenu(QMenu& menu, const MenuItem& item, const Chosen& chosen, Actions& actions,
                  Objects& made) const;
    QAction* MakeAction(QObject* parent, const MenuItem& item, const Chosen& chosen) const;

    const MenuItem& m_bar;
    std::set<const MenuItem*> m_keyOwners;
};

}  // namespace platform::qt
