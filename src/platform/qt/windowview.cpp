/*
 * Keeps one Qt top-level widget in step with a model Window. It builds either a drawn menu bar or
 * bare shortcuts from the model's menu tree, and turns model properties into Qt flags, palette,
 * size limits and geometry. It reports the user's moves and resizes back, shifting every vertical
 * coordinate by the drawn bar's height so the model always sees the content area. Every path
 * reaches the model through Model(), which turns null once the window is dismissed or its owner
 * has expired. While the view itself changes Qt geometry, m_applying is set, so ReportGeometry
 * ignores the events that result.
 */
#include "windowview.h"

#include <xcb/xcb.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>

#include "menubuilder.h"
#include "platform/ui/application.h"
#include "platform/ui/menuitem.h"
#include "platform/ui/window.h"

namespace platform::qt {

namespace {
// How long to wait for the window manager to put a newly mapped window on screen.
constexpr qint64 kPlacementWaitMs = 1000;

// xcb hands back replies allocated with malloc; this pointer frees each one with std::free on
// every return path.
template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The screen position of a mapped X window's top-left corner, once the window manager has
// framed and shown it (until then it is not viewable); nothing off X11 or after the wait.
std::optional<QPoint> ViewableOrigin(WId id)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Off X11 there is no native interface or connection, so the caller falls back to Qt's own
    // geometry.
    if (!x11 || !x11->connection()) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const auto window = static_cast<xcb_window_t>(id);
    // Flushing first sends any queued map request to the server before the polling below asks
    // about it.
    xcb_flush(c);
    QElapsedTimer waited;
    waited.start();
    // Polls about every 2 ms for at most kPlacementWaitMs, which is roughly 500 round trips before
    // giving up.
    while (waited.elapsed() < kPlacementWaitMs) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr),
            &std::free);
        // A failed reply, for example when the window no longer exists, ends the wait with
        // nothing.
        if (!attributes) return std::nullopt;
        if (attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            XcbReply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr), &std::free);
            if (!geometry) return std::nullopt;
            // Translating the window's (0,0) into root-window coordinates gives its screen
            // position, wherever the window manager's frame has put it.
            XcbReply<xcb_translate_coordinates_reply_t> origin(
                xcb_translate_coordinates_reply(
                    c, xcb_translate_coordinates(c, window, geometry->root, 0, 0), nullptr),
                &std::free);
            if (!origin) return std::nullopt;
            return QPoint(origin->dst_x, origin->dst_y);
        }
        QThread::msleep(2);
    }
    return std::nullopt;
}
}  // namespace

// m_tracked is only true when a live weak_ptr was passed; an untracked view relies on m_dismissed
// alone to cut off the model.
WindowView::WindowView(Window& window, std::weak_ptr<Window> lifetime)
    : m_window(&window), m_lifetime(std::move(lifetime)), m_tracked(!m_lifetime.expired()),
      m_content(new QWidget(this))
{
    // Close events are always ignored, and the widget is deleted only through Dismiss's
    // deleteLater.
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
    // The height is 0 when no bar was built, the model is gone, or the model hides its bar.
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
    // The QPointers may already be null if Qt deleted the object, so those entries are skipped.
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
    // Clearing the flag first means a pending ScheduleRebuild lambda that runs after a direct
    // rebuild does nothing.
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
    // In shortcut mode, or when the model has no bar, any existing bar widget is deleted so
    // BarHeight drops to 0.
    if (m_menuBar && (!m_drawsBar || !bar)) {
        delete m_menuBar;
        m_menuBar = nullptr;
    }
    // window is non-null here, because a surviving bar implies the model had a bar.
    if (m_menuBar) m_menuBar->setVisible(window->MenuBarVisible());
    FitBar();
}

void WindowView::ScheduleRebuild()
{
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    // With this as the context object, the call is dropped if the view is destroyed first; the
    // flag keeps repeated requests to one rebuild.
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending) RebuildMenus();
    });
}

bool WindowView::UpdateMenuItem(const MenuItem& item)
{
    // In shortcut mode nothing is shown to update, so the caller rebuilds.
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
        // Once the model sets Left or Top, later geometry requests pin the position instead of
        // leaving it to the window manager.
        m_positioned = true;
        Request(true, false);
        break;
    case Property::Width:
    case Property::Height:
        Request(false, true);
        break;
    case Property::Resizeable:
        ApplyFlags();
        // Resizeable affects both the maximize-button flag and the size limits, so it takes both
        // paths.
        [[fallthrough]];
    case Property::MinWidth:
    case Property::MinHeight:
    case Property::MaxWidth:
    case Property::MaxHeight:
        // setFixedSize and setMinimumSize may resize the widget; the flag keeps those resizes from
        // being reported back as the user's.
        m_applying = true;
        ApplySizeLimits();
        m_applying = false;
        PlaceChildren();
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
        FitBar();
        break;
    case Property::FullScreen:
        // A hidden window keeps the setting until it is shown; ShowOnScreen does not apply it.
        if (isVisible()) window->FullScreen() ? showFullScreen() : showNormal();
        break;
    default:
        break;
    }
}

void WindowView::ApplyAll()
{
    // CloseButton applies every flag through ApplyFlags, and Request then applies size, limits
    // and, once positioned, position.
    for (Property p : {Property::Title, Property::HasBackColor, Property::CloseButton}) Apply(p);
    Request(m_positioned, true);
}

void WindowView::ApplyFlags()
{
    const Window* window = Model();
    if (!window) return;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (window->CloseButton()) flags |= Qt::WindowCloseButtonHint;
    if (window->MinimizeButton()) flags |= Qt::WindowMinimizeButtonHint;
    // A window that cannot be resized never gets a maximize button, whatever the model says.
    if (window->MaximizeButton() && window->Resizeable()) flags |= Qt::WindowMaximizeButtonHint;
    // Skipping unchanged flags avoids touching the native window on every geometry request.
    if (m_appliedFlags == flags) return;
    m_appliedFlags = flags;
    if (QWindow* native = windowHandle()) {
        // setWindowFlags would destroy and re-create the native window, which unmaps it under
        // the window manager and loses the focus: change its hints in place instead.
        overrideWindowFlags(flags);
        native->setFlags(flags);
        return;
    }
    setWindowFlags(flags);
}

void WindowView::ApplySizeLimits()
{
    const Window* window = Model();
    const int bar = BarHeight();
    if (!window->Resizeable()) {
        // The fixed size counts the bar: a 300x200 content with a 24 px bar gives a 300x224
        // top-level.
        setFixedSize(window->Width(), window->Height() + bar);
        return;
    }
    setMinimumSize(window->MinWidth(), window->MinHeight() + bar);
    // Clamped, since the model's maximum plus the bar may exceed Qt's limit.
    setMaximumSize(std::min(window->MaxWidth(), QWIDGETSIZE_MAX),
                   std::min(window->MaxHeight() + bar, QWIDGETSIZE_MAX));
}

void WindowView::Request(bool position, bool size)
{
    const Window* window = Model();
    if (!window) return;
    ApplyFlags();
    const int bar = BarHeight();
    // Recorded so that FitBar can tell when the bar's height later differs from what this sizing
    // used.
    m_barApplied = bar;
    QRect wanted = geometry();
    if (size) wanted.setSize(QSize(window->Width(), window->Height() + bar));
    // With the model's Top at 100 and a 24 px bar, the top-level goes to 76, so the content stays
    // at 100.
    if (position) wanted.moveTopLeft(QPoint(window->Left(), window->Top() - bar));
    m_applying = true;
    ApplySizeLimits();
    if (geometry() != wanted) {
        // Until the model places the window, the window manager does: a position would pin it.
        if (m_positioned)
            setGeometry(wanted);
        else
            resize(wanted.size());
    }
    m_applying = false;
    PlaceChildren();
}

void WindowView::FitBar()
{
    // The content keeps its place and size: the top-level grows or shrinks above it.
    if (BarHeight() != m_barApplied) Request(m_positioned, true);
}

void WindowView::PlaceChildren()
{
    const int bar = BarHeight();
    if (m_menuBar) m_menuBar->setGeometry(0, 0, width(), bar);
    // The content fills the area below the bar, and its height never goes negative on a top-level
    // shorter than the bar.
    m_content->setGeometry(0, bar, width(), std::max(0, height() - bar));
}

void WindowView::ReportGeometry()
{
    Window* window = Model();
    // Qt answers a request of ours at once, as it is made: that is no news. A hidden window
    // moves only when asked to.
    if (m_applying || !window || !isVisible()) return;
    const QRect now = geometry();
    const int bar = BarHeight();
    // Turns the top-level's rectangle back into the content's rectangle by taking off the bar at
    // the top.
    const QRect content(now.x(), now.y() + bar, now.width(), now.height() - bar);
    // An unchanged rectangle is not reported, so the model's own values do not come back to it as
    // a user move.
    if (content == QRect(window->Left(), window->Top(), window->Width(), window->Height())) return;
    window->UserPlace(content.x(), content.y(), content.width(), content.height());
}

bool WindowView::ShowOnScreen(bool takeFocus)
{
    // Returns false while the window is visible and not minimised, so no raise and no focus change
    // happen.
    if (isVisible() && !isMinimized()) return false;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // Without focus, the window is shown without being activated.
    setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
    show();
    if (takeFocus) {
        raise();
        activateWindow();
    }
    // Only the first show of a window the model left to default placement learns its position,
    // since LearnPlacement sets m_positioned.
    if (!m_positioned) LearnPlacement();
    return true;
}

void WindowView::LearnPlacement()
{
    Window* window = Model();
    if (!window) return;
    // When X11 cannot report a position in time, Qt's idea of the geometry is used instead.
    QPoint origin = geometry().topLeft();
    if (const auto placed = ViewableOrigin(winId())) origin = *placed;
    m_positioned = true;
    // The model gets the content's top, which lies one bar height below the frame origin.
    window->UserMove(origin.x(), origin.y() + BarHeight());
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
    // Repeated calls are ignored; after the first, Model() returns null, so later events no longer
    // reach the model.
    if (m_dismissed) return;
    ClearMenus();
    m_dismissed = true;
    hide();
    deleteLater();
}

}  // namespace platform::qt
