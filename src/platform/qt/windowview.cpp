#include "windowview.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>

#include "menubuilder.h"
#include "platform/ui/application.h"
#include "platform/ui/menuitem.h"
#include "platform/ui/window.h"

namespace platform::qt {

namespace {
// Echoes of a geometry request come within a moment; after this, a differing geometry is
// the user's (or the window manager's) own.
constexpr qint64 kRequestSettleMs = 1000;
}  // namespace

WindowView::WindowView(Window& window, std::weak_ptr<Window> lifetime)
    : m_window(&window), m_lifetime(std::move(lifetime)), m_tracked(!m_lifetime.expired()),
      m_content(new QWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_content->setObjectName(QStringLiteral("content"));
}

WindowView::~WindowView() = default;

Window* WindowView::Model() const
{
    if (m_dismissed || (m_tracked && m_lifetime.expired())) return nullptr;
    return m_window;
}

int WindowView::BarHeight() const
{
    const Window* window = Model();
    if (!m_menuBar || !window || !window->MenuBarVisible()) return 0;
    return m_menuBar->sizeHint().height();
}

void WindowView::SetDrawsMenuBar(bool draws)
{
    if (draws == m_drawsBar) return;
    m_drawsBar = draws;
    RebuildMenus();
}

bool WindowView::CarriesMenu(const MenuItem& root) const
{
    const Window* window = Model();
    return window && window->MenuBar().get() == &root;
}

void WindowView::ClearMenus()
{
    for (auto& object : m_menuObjects) {
        if (!object) continue;
        if (auto* action = qobject_cast<QAction*>(object.data())) removeAction(action);
        // Later: an action may be the one whose signal is being delivered right now.
        object->deleteLater();
    }
    if (m_menuBar) m_menuBar->clear();
    m_menuObjects.clear();
    m_actions.clear();
}

void WindowView::RebuildMenus()
{
    m_rebuildPending = false;
    ClearMenus();
    const Window* window = Model();
    const auto bar = window ? window->MenuBar() : nullptr;
    if (bar) {
        MenuBuilder builder(*bar);
        const auto chosen = [this](const MenuItem& item) { Choose(item); };
        if (m_drawsBar) {
            if (!m_menuBar) m_menuBar = new QMenuBar(this);
            builder.Fill(*m_menuBar, chosen, m_actions, m_menuObjects);
        } else {
            builder.AddShortcuts(*this, chosen, m_actions, m_menuObjects);
        }
    }
    if (m_menuBar && (!m_drawsBar || !bar)) {
        delete m_menuBar;
        m_menuBar = nullptr;
    }
    if (m_menuBar) m_menuBar->setVisible(window->MenuBarVisible());
    ApplyGeometry();
}

void WindowView::ScheduleRebuild()
{
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending) RebuildMenus();
    });
}

bool WindowView::UpdateMenuItem(const MenuItem& item)
{
    if (!m_drawsBar) return false;
    const auto it = m_actions.find(&item);
    if (it == m_actions.end() || !it->second) return false;
    QAction& action = *it->second;
    if (action.menu()) {
        // A menu whose items were added or removed must be built again.
        if (action.menu()->actions().size() != item.Count()) return false;
        action.setText(QString::fromStdString(item.Text()));
        return true;
    }
    const Window* window = Model();
    if (!window || !window->MenuBar()) return false;
    MenuBuilder(*window->MenuBar()).Update(action, item);
    return true;
}

void WindowView::Choose(const MenuItem& item)
{
    const auto app = Application::Current();
    Window* window = Model();
    if (app && window) {
        if (m_drawsBar)
            app->UserChooseMenuItem(item.Name());
        else
            app->UserShortcut(*window, item.KeyboardShortcut().substr(4));
    }
    // Qt flips a checkable action by itself; the model says what it shows.
    UpdateMenuItem(item);
}

void WindowView::Apply(Property property)
{
    Window* window = Model();
    if (!window) return;
    switch (property) {
    case Property::Title:
        setWindowTitle(QString::fromStdString(window->Title()));
        break;
    case Property::Left:
    case Property::Top:
        m_positioned = true;
        ApplyGeometry();
        break;
    case Property::Width:
    case Property::Height:
    case Property::MinWidth:
    case Property::MinHeight:
    case Property::MaxWidth:
    case Property::MaxHeight:
    case Property::Resizeable:
        ApplyGeometry();
        break;
    case Property::CloseButton:
    case Property::MinimizeButton:
    case Property::MaximizeButton:
        ApplyFlags();
        break;
    case Property::HasBackColor:
    case Property::BackColor: {
        QPalette palette = this->palette();
        if (window->HasBackColor()) {
            const auto c = window->BackColor();
            palette.setColor(QPalette::Window, QColor(c.Red(), c.Green(), c.Blue()));
        } else {
            palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        }
        setPalette(palette);
        setAutoFillBackground(window->HasBackColor());
        break;
    }
    case Property::MenuBarVisible:
        if (m_menuBar) m_menuBar->setVisible(window->MenuBarVisible());
        ApplyGeometry();
        break;
    case Property::FullScreen:
        if (isVisible()) window->FullScreen() ? showFullScreen() : showNormal();
        break;
    default:
        break;
    }
}

void WindowView::ApplyAll()
{
    for (Property p : {Property::Title, Property::HasBackColor, Property::CloseButton})
        Apply(p);
    ApplyGeometry();
}

void WindowView::ApplyFlags()
{
    const Window* window = Model();
    if (!window) return;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (window->CloseButton()) flags |= Qt::WindowCloseButtonHint;
    if (window->MinimizeButton()) flags |= Qt::WindowMinimizeButtonHint;
    if (window->MaximizeButton() && window->Resizeable()) flags |= Qt::WindowMaximizeButtonHint;
    if (flags == windowFlags()) return;
    const bool shown = isVisible();
    setWindowFlags(flags);  // hides the window
    if (shown) show();
}

void WindowView::ApplySizeLimits()
{
    const Window* window = Model();
    const int bar = BarHeight();
    if (!window->Resizeable()) {
        setFixedSize(window->Width(), window->Height() + bar);
        return;
    }
    setMinimumSize(window->MinWidth(), window->MinHeight() + bar);
    setMaximumSize(std::min(window->MaxWidth(), QWIDGETSIZE_MAX),
                   std::min(window->MaxHeight() + bar, QWIDGETSIZE_MAX));
}

void WindowView::ApplyGeometry()
{
    const Window* window = Model();
    if (!window) return;
    ApplyFlags();
    const int bar = BarHeight();
    m_applying = true;
    ApplySizeLimits();
    const QRect wanted(window->Left(), window->Top() - bar, window->Width(),
                       window->Height() + bar);
    if (geometry() != wanted) {
        m_requested = wanted;
        m_requestPending = true;
        m_requestAge.start();
        setGeometry(wanted);
    }
    m_applying = false;
    PlaceChildren();
}

void WindowView::PlaceChildren()
{
    const int bar = BarHeight();
    if (m_menuBar) m_menuBar->setGeometry(0, 0, width(), bar);
    m_content->setGeometry(0, bar, width(), std::max(0, height() - bar));
}

void WindowView::ReportGeometry()
{
    Window* window = Model();
    if (m_applying || !window) return;
    const QRect now = geometry();
    if (m_requestPending) {
        if (now == m_requested || m_requestAge.elapsed() > kRequestSettleMs)
            m_requestPending = false;
        if (now == m_requested) return;
        if (m_requestPending) {
            // The window manager may have placed it elsewhere for good: look again later.
            QTimer::singleShot(kRequestSettleMs + 1, this, [this] { ReportGeometry(); });
            return;
        }
    }
    if (!isVisible()) return;
    const int bar = BarHeight();
    m_applying = true;
    if (now.width() != window->Width() || now.height() - bar != window->Height())
        window->UserResize(now.width(), now.height() - bar);
    if (now.x() != window->Left() || now.y() + bar != window->Top())
        window->UserMove(now.x(), now.y() + bar);
    m_applying = false;
    // The model may have clamped the size.
    ApplyGeometry();
}

void WindowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceChildren();
    ReportGeometry();
}

void WindowView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    ReportGeometry();
}

void WindowView::closeEvent(QCloseEvent* event)
{
    // The window goes only when the model closes it (a modal box may refuse the close).
    event->ignore();
    if (Window* window = Model()) window->UserClose();
}

void WindowView::Dismiss()
{
    if (m_dismissed) return;
    ClearMenus();
    m_dismissed = true;
    hide();
    deleteLater();
}

}  // namespace platform::qt
