#include "qtbackend.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "controlview.h"
#include "inputclock.h"
#include "keyrouter.h"
#include "platform/audio/engine.h"
#include "platform/core/specialfolder.h"
#include "platform/ui/application.h"
#include "platform/ui/containercontrol.h"
#include "platform/ui/menuitem.h"
#include "platform/ui/modalscope.h"
#include "platform/ui/rectcontrol.h"
#include "platform/ui/timer.h"
#include "platform/ui/window.h"
#include "platform/ui/windowregistry.h"
#include "timerdriver.h"
#include "windowview.h"

namespace platform::qt {

namespace {

std::weak_ptr<Window> Registered(const Window& window)
{
    for (const auto& w : WindowRegistry::Windows())
        if (w.get() == &window) return w;
    return {};
}

}  // namespace

QtBackend::QtBackend(int& argc, char** argv) : m_previous(CurrentBackend())
{
    if (!QApplication::instance()) m_ownApp = std::make_unique<QApplication>(argc, argv);
    // Message boxes are titled with this name, and every window shows the icon that the
    // desktop's menus show for the program.
    QApplication::setApplicationName("Brevola");
    if (const auto icon = ApplicationIcon(); icon && icon->Exists())
        QApplication::setWindowIcon(QIcon(QString::fromStdString(icon->Path().string())));
    // The program decides when it ends (closing the main window quits), not Qt.
    QApplication::setQuitOnLastWindowClosed(false);
    m_clock.start();
    // A reading is never 0.0, which callers may take for "never".
    m_clockOriginUs = static_cast<double>(m_clock.msecsSinceReference()) * 1000.0 + 1.0;
    m_timers = std::make_unique<TimerDriver>(
        [this] { return Microseconds(); },
        [this](const Timer& timer, double heardAtUs, const std::function<bool()>& fire) {
            return FireInStepWithClick(timer, heardAtUs, fire);
        },
        [this](const Timer& timer, double heardAtUs, std::optional<double> movedToUs) {
            ClickMoved(timer, heardAtUs, movedToUs);
        },
        [this](const Timer& timer, double heardAtUs) { DropHeldChanges(timer, heardAtUs); });
    m_showTimer = std::make_unique<QTimer>();
    m_showTimer->setSingleShot(true);
    m_showTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_showTimer.get(), &QTimer::timeout, m_showTimer.get(),
                     [this] { ShowHeldChanges(); });
    m_keys = std::make_unique<KeyRouter>();
    qApp->installEventFilter(m_keys.get());
    // Installed last, so it sees an input event before the key router hands it on.
    m_inputClock = std::make_unique<InputClock>();
    qApp->installEventFilter(m_inputClock.get());
    SetBackend(this);
}

void QtBackend::PreferX11()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

QtBackend::~QtBackend()
{
    qApp->removeEventFilter(m_inputClock.get());
    qApp->removeEventFilter(m_keys.get());
    for (auto& [window, view] : m_windows) delete view;
    m_windows.clear();
    m_barWindow = nullptr;
    // The model goes while this backend is still installed, so its goodbyes find us.
    WindowRegistry::Clear();
    Application::Reset();
    m_controls.clear();
    SetBackend(m_previous);
    m_timers.reset();
}

int QtBackend::Run() { return Application::Run(); }

WindowView* QtBackend::ViewOf(const Window& window) const
{
    const auto it = m_windows.find(&window);
    return it == m_windows.end() ? nullptr : it->second;
}

ControlView* QtBackend::ControlViewOf(const Control& control) const
{
    const auto it = m_controls.find(&control);
    return it == m_controls.end() ? nullptr : it->second.get();
}

QWidget* QtBackend::TopLevelOf(const Window& window) const { return ViewOf(window); }

QWidget* QtBackend::ContentOf(const Window& window) const
{
    const WindowView* view = ViewOf(window);
    return view ? view->Content() : nullptr;
}

QWidget* QtBackend::WidgetOf(const Control& control) const
{
    const ControlView* view = ControlViewOf(control);
    return view ? view->Widget() : nullptr;
}

QMenuBar* QtBackend::MenuBarOf(const Window& window) const
{
    const WindowView* view = ViewOf(window);
    return view ? view->DrawnMenuBar() : nullptr;
}

void QtBackend::WindowCreated(Window& window)
{
    // A window that went without closing may have left its view under this address.
    if (WindowView* stale = ViewOf(window)) {
        if (m_barWindow == stale) m_barWindow = nullptr;
        stale->Dismiss();
    }
    auto* view = new WindowView(window, Registered(window));
    m_windows[&window] = view;
    view->ApplyAll();
}

void QtBackend::WindowOpened(Window& window)
{
    SetTabOrder(window);
    if (window.Visible()) WindowShown(window);
}

void QtBackend::SetTabOrder(const Window& window)
{
    std::vector<const ControlView*> stops;
    for (const auto& [control, view] : m_controls)
        if (view->Widget() && view->Widget()->focusPolicy() != Qt::NoFocus &&
            control->OwnerWindow() == &window)
            stops.push_back(view.get());
    std::sort(stops.begin(), stops.end(), [](const ControlView* a, const ControlView* b) {
        const RectControl& x = a->Model();
        const RectControl& y = b->Model();
        return x.TabIndex() != y.TabIndex() ? x.TabIndex() < y.TabIndex() : x.Serial() < y.Serial();
    });
    for (std::size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1]->Widget(), stops[i]->Widget());
}

void QtBackend::WindowShown(Window& window)
{
    WindowView* view = ViewOf(window);
    if (!view || !window.IsOpen()) return;
    // The user starts in the first window that the application's Open shows; the others it
    // shows come up beside it without taking the focus. A manager that gives the focus to
    // every new window all the same is asked for it back once the Open has returned.
    const bool opening = Application::Opening();
    if (!view->ShowOnScreen(!(opening && m_appearedInOpen)) || !opening || m_appearedInOpen) return;
    m_appearedInOpen = true;
    QTimer::singleShot(0, view, [view] { view->activateWindow(); });
}

void QtBackend::WindowClosed(Window& window)
{
    WindowView* view = ViewOf(window);
    if (!view) return;
    if (m_barWindow == view) m_barWindow = nullptr;
    m_windows.erase(&window);
    view->Dismiss();
}

void QtBackend::WindowChanged(Window& window, Property property)
{
    WindowView* view = ViewOf(window);
    if (!view) return;
    switch (property) {
    case Property::MenuBar:
        ChooseBarWindow(*view);
        view->RebuildMenus();
        break;
    case Property::Visible:
        if (!window.Visible())
            view->hide();
        else
            WindowShown(window);
        break;
    default:
        view->Apply(property);
        break;
    }
}

void QtBackend::ChooseBarWindow(WindowView& view)
{
    const Window* window = view.Model();
    const bool hasBar = window && window->MenuBar();
    if (m_barWindow == &view && !hasBar) m_barWindow = nullptr;
    if (!m_barWindow && hasBar) m_barWindow = &view;
    view.SetDrawsMenuBar(m_barWindow == &view);
}

void QtBackend::ControlCreated(Control& control)
{
    auto* rect = dynamic_cast<RectControl*>(&control);
    if (!rect) return;
    if (QWidget* parent = ParentWidgetOf(*rect))
        m_controls[&control] = std::make_unique<ControlView>(*rect, parent);
}

QWidget* QtBackend::ParentWidgetOf(const RectControl& control) const
{
    if (const RectControl* on = control.Parent()) return WidgetOf(*on);
    if (auto* container = dynamic_cast<ContainerControl*>(control.Owner()))
        return WidgetOf(*container);
    if (auto* window = dynamic_cast<Window*>(control.Owner())) return ContentOf(*window);
    return nullptr;
}

bool QtBackend::FireInStepWithClick(const Timer& timer, double heardAtUs,
                                    const std::function<bool()>& fire)
{
    // An iterator: a click moved meanwhile reorders the batches.
    m_filling = m_held.insert(m_held.end(), HeldChanges{&timer, heardAtUs, false, {}});
    m_holding = true;
    const bool delivered = fire();
    m_holding = false;
    if (m_filling->changes.empty()) {
        m_held.erase(m_filling);
        return delivered;
    }
    // The handler may have stopped its timer: then its changes are due at once.
    ArmShowTimer();
    return delivered;
}

void QtBackend::ClickMoved(const Timer& timer, double heardAtUs, std::optional<double> movedToUs)
{
    const auto it = std::find_if(m_held.begin(), m_held.end(), [&](const HeldChanges& held) {
        return held.timer == &timer && held.showAtUs == heardAtUs;
    });
    if (it == m_held.end()) return;
    const audio::Engine* engine = audio::Engine::Current();
    it->clickless = !movedToUs;
    it->showAtUs = movedToUs.value_or(engine ? engine->SteadyMicroseconds() : 0.0);
    m_held.sort([](const HeldChanges& a, const HeldChanges& b) { return a.showAtUs < b.showAtUs; });
    // A batch still being filled (the handler stopped its own timer) is shown once it returns.
    if (m_holding || movedToUs)
        ArmShowTimer();
    else
        ShowHeldChanges();
}

void QtBackend::DropHeldChanges(const Timer& timer, double heardAtUs)
{
    m_held.remove_if([&](const HeldChanges& held) {
        return held.timer == &timer && held.showAtUs == heardAtUs;
    });
    ArmShowTimer();
}

bool QtBackend::DeliverInput(const std::function<bool()>& deliver)
{
    // Refused under a modal box: nothing to act on.
    if (ModalScope::Active()) return deliver();
    m_timers->TakeBack();
    if (const auto ageUs = m_inputClock->AgeUs()) m_timers->SetInputTime(Microseconds() - *ageUs);
    const bool delivered = deliver();
    m_timers->SetInputTime(std::nullopt);
    m_timers->FireTakenBack();
    return delivered;
}

void QtBackend::ArmShowTimer()
{
    if (m_held.empty()) return;
    const audio::Engine* engine = audio::Engine::Current();
    const double waitUs = engine ? m_held.front().showAtUs - engine->SteadyMicroseconds() : 0.0;
    m_showTimer->start(std::max(0, static_cast<int>(std::lround(waitUs / 1000.0))));
}

void QtBackend::ShowHeldChanges()
{
    audio::Engine* engine = audio::Engine::Current();
    const double now = engine ? engine->SteadyMicroseconds() : 0.0;
    std::vector<double> heardAtUs;  // the clicks whose changes are shown, to report
    std::vector<QPointer<QWidget>> windows;
    // Every batch whose click has been heard, oldest first.
    while (!m_held.empty() && (!engine || m_held.front().showAtUs <= now + 1000.0)) {
        // A batch still being filled (a modal box in its handler runs the loop) waits for it.
        if (m_holding && m_held.begin() == m_filling) break;
        HeldChanges held = std::move(m_held.front());
        m_held.pop_front();
        for (const auto& [control, property] : held.changes) {
            ApplyControlChange(*control, property);
            const QWidget* widget = WidgetOf(*control);
            if (widget &&
                std::find(windows.begin(), windows.end(), widget->window()) == windows.end())
                windows.emplace_back(widget->window());
        }
        if (!held.clickless) heardAtUs.push_back(held.showAtUs);
    }
    // Painted now, each window in one pass, rather than after whatever else the loop has
    // queued: shown means on screen, and that is what the report measures.
    for (const auto& window : windows)
        if (window) QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    if (engine)
        for (const double at : heardAtUs)
            engine->Report().AddShown(engine->SteadyMicroseconds() - at);
    ArmShowTimer();
}

void QtBackend::ControlChanged(Control& control, Property property)
{
    if (m_holding && property != Property::Parent && ControlViewOf(control)) {
        m_filling->changes.emplace_back(&control, property);
        return;
    }
    ApplyControlChange(control, property);
}

void QtBackend::ApplyControlChange(Control& control, Property property)
{
    ControlView* view = ControlViewOf(control);
    if (!view) return;
    if (property == Property::Parent) {
        if (QWidget* parent = ParentWidgetOf(view->Model())) view->SetParentWidget(parent);
        return;
    }
    view->Apply(property);
    // Controls lying on this one are placed relative to it.
    if (property == Property::Left || property == Property::Top)
        for (auto& [other, otherView] : m_controls)
            if (otherView->Model().Parent() == &control) otherView->Apply(property);
}

void QtBackend::ControlDestroyed(Control& control)
{
    for (HeldChanges& held : m_held)
        std::erase_if(held.changes,
                      [&control](const auto& change) { return change.first == &control; });
    m_controls.erase(&control);
}

void QtBackend::TimerChanged(Timer& timer, bool restartCountdown)
{
    m_timers->Changed(timer, restartCountdown);
}

void QtBackend::MenuChanged(MenuItem& item)
{
    const MenuItem* root = &item;
    while (root->Parent()) root = root->Parent();
    for (auto& [window, view] : m_windows) {
        if (!view->CarriesMenu(*root)) continue;
        if (!view->UpdateMenuItem(item)) view->ScheduleRebuild();
    }
}

double QtBackend::Microseconds()
{
    return m_clockOriginUs + static_cast<double>(m_clock.nsecsElapsed()) / 1000.0;
}

void QtBackend::MsgBox(const std::string& text)
{
    QMessageBox box;
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    box.setStandardButtons(QMessageBox::Ok);
    if (m_boxHook) QTimer::singleShot(0, &box, [this, &box] { m_boxHook(box); });
    box.exec();
    // The gate is still closed until the caller's scope ends: release the held timers from
    // the loop, after it.
    QTimer::singleShot(0, qApp, [this] { m_timers->ReleaseHeld(); });
}

void QtBackend::ShowURL(const std::string& url)
{
    if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url))))
        std::cerr << "Could not open " << url << " in a browser\n";
}

void QtBackend::ReportException(const std::string& what)
{
    std::cerr << "Unhandled exception in a handler: " << what << '\n';
}

int QtBackend::Run(const std::function<void()>& start)
{
    if (m_quitCode) return *m_quitCode;
    QTimer::singleShot(0, qApp, [start] { start(); });
    m_running = true;
    const int code = QApplication::exec();
    m_running = false;
    return m_quitCode.value_or(code);
}

void QtBackend::Quit(int code)
{
    if (!m_quitCode) m_quitCode = code;
    if (m_running) QCoreApplication::exit(*m_quitCode);
}

}  // namespace platform::qt
