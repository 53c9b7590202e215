#pragma once

#include <QElapsedTimer>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/backend.h"

class QApplication;
class QMenuBar;
class QMessageBox;
class QTimer;
class QWidget;

namespace platform {
class RectControl;
}

namespace platform::qt {

class ControlView;
class InputClock;
class KeyRouter;
class TimerDriver;
class WindowView;

// The backend of the real program, on Qt 6 Widgets: a top-level widget per window, a widget
// per control at the model's pixel positions, the Qt event loop, a precise timer per Timer,
// QMessageBox for message boxes. Constructing one creates the QApplication (or uses the one
// that exists) and installs the backend; destroying it removes the widgets and restores the
// previous backend. Event loop thread only.
class QtBackend : public Backend {
public:
    QtBackend(int& argc, char** argv);
    // Call before the backend is made. Unless the user chose a Qt platform, asks for X11 (on
    // a Wayland session, XWayland) and Wayland only as the fallback: Wayland clients cannot
    // place their windows, which the placement at start-up needs.
    static void PreferX11();
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    // Raises the application's Open on the loop, then runs the loop until Quit; returns the
    // exit code given to Quit.
    int Run();

    // For tests: called once the message box is on screen, inside its modal loop, so a test
    // can close it (it must, or the box waits for a user).
    void SetMessageBoxHook(std::function<void(QMessageBox&)> hook) { m_boxHook = std::move(hook); }

    // The widgets that show the model, nullptr when there are none (for tests and tools).
    QWidget* TopLevelOf(const Window& window) const;
    QWidget* ContentOf(const Window& window) const;
    QWidget* WidgetOf(const Control& control) const;
    // The bar the window draws, nullptr when it draws none.
    QMenuBar* MenuBarOf(const Window& window) const;

    // Backend.
    void WindowCreated(Window& window) override;
    void WindowOpened(Window& window) override;
    void WindowShown(Window& window) override;
    void WindowClosed(Window& window) override;
    void WindowChanged(Window& window, Property property) override;
    void ControlCreated(Control& control) override;
    void ControlChanged(Control& control, Property property) override;
    void ControlDestroyed(Control& control) override;
    void TimerChanged(Timer& timer, bool restartCountdown) override;
    void MenuChanged(MenuItem& item) override;
    double Microseconds() override;
    void MsgBox(const std::string& text) override;
    void ShowURL(const std::string& url) override;
    void ReportException(const std::string& what) override;
    int Run(const std::function<void()>& start) override;
    void Quit(int code) override;
    bool DeliverInput(const std::function<bool()>& deliver) override;

private:
    friend class WindowView;

    // Runs a timer's firing on the frame clock, holding the display changes its handler makes
    // until its click is heard (heardAtUs, the audio engine's steady clock): eye and ear agree.
    bool FireInStepWithClick(const Timer& timer, double heardAtUs,
                             const std::function<bool()>& fire);
    // The timer's click that was to be heard at heardAtUs moved (a restart kept its firing for
    // the new grid), or was taken out (none): its held changes follow it, or are shown now.
    void ClickMoved(const Timer& timer, double heardAtUs, std::optional<double> movedToUs);
    // The timer's firing whose click was to be heard at heardAtUs was taken back: its held
    // changes are dropped (the model has its old values again).
    void DropHeldChanges(const Timer& timer, double heardAtUs);
    void ShowHeldChanges();
    void ArmShowTimer();
    // A control's change reaches its widget (and the widgets lying on it).
    void ApplyControlChange(Control& control, Property property);

    WindowView* ViewOf(const Window& window) const;
    ControlView* ControlViewOf(const Control& control) const;
    // The widget a control's widget lies in: the control it lies on, its container, or the
    // window's content.
    QWidget* ParentWidgetOf(const RectControl& control) const;
    // The window that draws the menu bar: the first one given a bar while none draws one.
    void ChooseBarWindow(WindowView& view);
    // Keyboard focus moves through the window's controls in the order of their tab indexes.
    void SetTabOrder(const Window& window);

    std::unique_ptr<QApplication> m_ownApp;
    Backend* m_previous;
    QElapsedTimer m_clock;
    double m_clockOriginUs = 0;
    std::unique_ptr<TimerDriver> m_timers;
    std::unique_ptr<KeyRouter> m_keys;
    std::unique_ptr<InputClock> m_inputClock;
    std::map<const Window*, WindowView*> m_windows;
    std::map<const Control*, std::unique_ptr<ControlView>> m_controls;
    WindowView* m_barWindow = nullptr;
    bool m_appearedInOpen = false;  // a window appeared while the application's Open ran
    std::function<void(QMessageBox&)> m_boxHook;
    struct HeldChanges {
        const Timer* timer;
        double showAtUs;
        bool clickless = false;  // its click was taken out: it is not measured against it
        std::vector<std::pair<Control*, Property>> changes;
    };
    std::list<HeldChanges> m_held;  // in the order of their clicks
    bool m_holding = false;
    std::list<HeldChanges>::iterator m_filling;  // while holding: the handler's batch
    std::unique_ptr<QTimer> m_showTimer;
    std::optional<int> m_quitCode;
    bool m_running = false;
};

}  // namespace platform::qt
