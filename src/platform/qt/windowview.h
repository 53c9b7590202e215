#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/property.h"

class QAction;
class QMenuBar;

namespace platform {
class MenuItem;
class Window;
}  // namespace platform

namespace platform::qt {

// The top-level widget of one window. Its content widget is the model's content area, where
// the controls lie; a window that draws the menu bar has it above the content, so the
// top-level is taller by the bar and starts higher by it. Geometry flows both ways: the
// model's Left/Top/Width/Height are applied here, and a move or resize by the user reaches
// the model. Event loop thread only.
class WindowView : public QWidget {
public:
    WindowView(Window& window, std::weak_ptr<Window> lifetime);
    ~WindowView() override;

    // Nullptr once the model window has gone.
    Window* Model() const;
    QWidget* Content() const { return m_content; }
    QMenuBar* DrawnMenuBar() const { return m_menuBar; }

    // Draws the window's menu bar above the content (true) or only answers its shortcuts.
    void SetDrawsMenuBar(bool draws);
    bool DrawsMenuBar() const { return m_drawsBar; }
    // Height of the drawn bar above the content; 0 when none shows.
    int BarHeight() const;
    // Builds the menus or the shortcuts from the model's bar again (structure changed).
    void RebuildMenus();
    // The same, once the loop is back (coalesced; safe inside a menu command).
    void ScheduleRebuild();
    // Updates caption, check mark and shortcut of the item where it is shown; returns false
    // when the item is not there as built (the menus must be rebuilt).
    bool UpdateMenuItem(const MenuItem& item);
    // Whether the window's bar is, or holds, this menu tree.
    bool CarriesMenu(const MenuItem& root) const;

    void Apply(Property property);
    void ApplyAll();
    // Whether the model placed the window itself (set Left or Top) rather than leaving it to
    // the default placement.
    bool Positioned() const { return m_positioned; }
    // Maps the window, the first time, or shows it again after the model hid it or the user
    // minimised it, raised and with the focus unless takeFocus is false. A window that is on
    // screen is left alone: no raise, no focus taken. Returns whether it appeared.
    bool ShowOnScreen(bool takeFocus = true);

    // The model closed the window: it goes away for good.
    void Dismiss();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Asks the window system for the model's position, size or both: only what the model's
    // code set, and once.
    void Request(bool position, bool size);
    // The drawn bar's height changed: the top-level grows or shrinks above the content.
    void FitBar();
    void ApplyFlags();
    // Where the window manager put a window that the model left to the default placement: the
    // model learns it before any handler reads Left or Top.
    void LearnPlacement();
    void ApplySizeLimits();
    void PlaceChildren();
    // A move or resize that did not come from the model (the user's, the window manager's):
    // the model takes it in as it is, and nothing is asked back.
    void ReportGeometry();
    void ClearMenus();
    void Choose(const MenuItem& item);

    Window* m_window;
    std::weak_ptr<Window> m_lifetime;
    bool m_tracked;
    QWidget* m_content;
    QMenuBar* m_menuBar = nullptr;
    bool m_drawsBar = false;
    std::map<const MenuItem*, QPointer<QAction>> m_actions;
    std::vector<QPointer<QObject>> m_menuObjects;
    bool m_rebuildPending = false;
    bool m_positioned = false;
    int m_barApplied = -1;  // the bar height the top-level was last sized for
    // The flags last given to Qt; windowFlags() is no guide, as Qt adds flags of its own.
    std::optional<Qt::WindowFlags> m_appliedFlags;
    bool m_dismissed = false;
    // Set while Qt carries out a request of ours, whose geometry events are no news.
    bool m_applying = false;
};

}  // namespace platform::qt
