/*
 * Builds Qt menus and actions from a tree of MenuItem and calls chosen with the item when its
 * action fires. The constructor walks the whole tree once and records, for each distinct "cmd+"
 * shortcut compared without regard to case, the first item that uses it; only those items get the
 * key sequence. Fill builds the bar and its nested menus, and AddShortcuts adds window-wide
 * actions for the key owners. Both record each item's action in actions and each object they
 * create in made. Update applies an item's text, check mark and shortcut to an action.
 */
#include "menubuilder.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "platform/core/text.h"
#include "platform/ui/menuitem.h"

namespace platform::qt {

namespace {

// Every item below root, in menu order.
void Walk(const MenuItem& root, const std::function<void(const MenuItem&)>& visit)
{
    for (int i = 0; i < root.Count(); ++i) {
        const auto item = root.Item(i);
        visit(*item);
        Walk(*item, visit);
    }
}

}  // namespace

MenuBuilder::MenuBuilder(const MenuItem& bar) : m_bar(bar)
{
    std::set<std::string> taken;
    Walk(m_bar, [&](const MenuItem& item) {
        if (KeySequence(item.KeyboardShortcut()).isEmpty()) return;
        // A later item with the same shortcut, such as "Cmd+S" after "cmd+s", fails the insert, so
        // the key stays with the first item in menu order.
        if (taken.insert(Lowercase(item.KeyboardShortcut())).second) m_keyOwners.insert(&item);
    });
}

QKeySequence MenuBuilder::KeySequence(const std::string& shortcut)
{
    const std::string prefix = "cmd+";
    // Only a shortcut longer than the prefix that starts with it, in any case, converts: "cmd+s"
    // gives Ctrl+S, while "cmd+" alone or "alt+s" give an empty sequence.
    if (shortcut.size() <= prefix.size() || Lowercase(shortcut.substr(0, prefix.size())) != prefix)
        return {};
    return QKeySequence(QStringLiteral("Ctrl+") +
                        QString::fromStdString(shortcut.substr(prefix.size())).toUpper());
}

void MenuBuilder::Fill(QMenuBar& bar, const Chosen& chosen, Actions& actions, Objects& made) const
{
    for (int i = 0; i < m_bar.Count(); ++i) {
        const auto item = m_bar.Item(i);
        // A top-level item with no children becomes an action placed directly on the bar, not a
        // menu.
        if (item->Count() == 0) {
            QAction* action = MakeAction(&bar, *item, chosen);
            bar.addAction(action);
            actions[item.get()] = action;
            made.emplace_back(action);
            continue;
        }
        auto* menu = new QMenu(QString::fromStdString(item->Text()), &bar);
        made.emplace_back(menu);
        actions[item.get()] = menu->menuAction();
        FillMenu(*menu, *item, chosen, actions, made);
        bar.addMenu(menu);
    }
}

void MenuBuilder::FillMenu(QMenu& menu, const MenuItem& parent, const Chosen& chosen,
                           Actions& actions, Objects& made) const
{
    for (int i = 0; i < parent.Count(); ++i) {
        const auto item = parent.Item(i);
        if (item->IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        if (item->Count() > 0) {
            QMenu* sub = menu.addMenu(QString::fromStdString(item->Text()));
            made.emplace_back(sub);
            actions[item.get()] = sub->menuAction();
            FillMenu(*sub, *item, chosen, actions, made);
            continue;
        }
        QAction* action = MakeAction(&menu, *item, chosen);
        menu.addAction(action);
        actions[item.get()] = action;
        made.emplace_back(action);
    }
}

void MenuBuilder::AddShortcuts(QWidget& window, const Chosen& chosen, Actions& actions,
                               Objects& made) const
{
    for (const MenuItem* item : m_keyOwners) {
        QAction* action = MakeAction(&window, *item, chosen);
        // WindowShortcut lets the key fire whenever the window is active, whatever widget has
        // focus.
        action->setShortcutContext(Qt::WindowShortcut);
        window.addAction(action);
        actions[item] = action;
        made.emplace_back(action);
    }
}

QAction* MenuBuilder::MakeAction(QObject* parent, const MenuItem& item, const Chosen& chosen) const
{
    auto* action = new QAction(parent);
    Update(*action, item);
    // Items of a tree are held by shared pointers; one that went away chooses nothing.
    std::weak_ptr<const MenuItem> weak = item.weak_from_this();
    // chosen is captured by value, so the lambda does not depend on the caller's object after
    // MakeAction returns.
    QObject::connect(action, &QAction::triggered, action, [weak, chosen] {
        if (const auto item = weak.lock()) chosen(*item);
    });
    return action;
}

void MenuBuilder::Update(QAction& action, const MenuItem& item) const
{
    action.setText(QString::fromStdString(item.Text()));
    // Only an item that shows a check mark is checkable, so the others look plain.
    action.setCheckable(item.Checked());
    action.setChecked(item.Checked());
    action.setShortcut(m_keyOwners.count(&item) ? KeySequence(item.KeyboardShortcut())
                                                : QKeySequence());
}

}  // namespace platform::qt
