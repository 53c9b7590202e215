#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "platform/core/msgbox.h"
#include "platform/core/specialfolder.h"
#include "platform/qt/bevelbuttonwidget.h"
#include "platform/qt/labelwidget.h"
#include "platform/qt/progressbarwidget.h"
#include "platform/qt/qtbackend.h"
#include "platform/qt/rectanglewidget.h"
#include "platform/ui/ui.h"

namespace {

using platform::Accessor;

// The menu bar every test window carries: two items share Cmd+A, as in the program.
std::shared_ptr<platform::MenuBar> g_bar;

std::shared_ptr<platform::MenuItem> Item(const std::string& name, const std::string& text,
                                         const std::string& shortcut)
{
    auto item = std::make_shared<platform::MenuItem>(text);
    item->SetName(name);
    item->SetKeyboardShortcut(shortcut);
    return item;
}

std::shared_ptr<platform::MenuBar> BuildBar()
{
    auto bar = std::make_shared<platform::MenuBar>();
    auto file = Item("FileMenu", "&File", "");
    file->Append(Item("AboutItem", "About", "Cmd+A"));
    auto quit = std::make_shared<platform::QuitMenuItem>("&Quit");
    quit->SetName("FileQuit");
    quit->SetKeyboardShortcut("Cmd+Q");
    file->Append(quit);
    auto edit = Item("EditMenu", "&Edit", "");
    edit->Append(Item("EditSelectAll", "Select &All", "Cmd+A"));
    auto view = Item("ViewMenu", "View", "");
    view->Append(Item("vtool", "Show Tool", "Cmd+T"));
    view->Append(Item("vcheck", "Show All", ""));
    bar->Append(file);
    bar->Append(edit);
    bar->Append(view);
    return bar;
}

std::vector<std::string> g_closed;

// A container with a button of its own, placed relative to the container.
class Strip : public platform::ContainerControl {
public:
    std::shared_ptr<platform::BevelButton> Beat = std::make_shared<platform::BevelButton>();
    void CreateControls() override
    {
        AddControl("Beat", Beat);
        Beat->SetLeft(22);
        Beat->SetTop(16);
        Beat->SetWidth(22);
        Beat->SetHeight(16);
        Beat->SetCaption("2");
    }
};

// The first window: one control of each kind, with every event it raises counted.
class MainWindow : public platform::Window {
public:
    std::shared_ptr<platform::PushButton> Button;
    std::shared_ptr<platform::BevelButton> Toggle;
    std::shared_ptr<platform::Rectangle> Panel;
    std::shared_ptr<platform::StaticText> Number;
    std::shared_ptr<platform::ProgressBar> Bar;
    std::shared_ptr<platform::Slider> Knob;
    std::shared_ptr<platform::CheckBox> Box;
    std::shared_ptr<platform::Timer> Tick;
    std::shared_ptr<Strip> Accents;

    std::vector<std::string> keys;
    int clicks = 0;
    std::vector<bool> toggleValues;
    std::vector<int> knobValues;
    std::vector<std::string> mouse;
    int boxActions = 0;
    int ticks = 0;

    void Layout() override
    {
        SetMenuBar(g_bar);
        SetTitle("Main");
        SetWidth(300);
        SetHeight(400);
        SetResizeable(false);
    }

    void CreateControls() override
    {
        Button = Add<platform::PushButton>("Button", 100, 257, 98, 31);
        Button->SetCaption("Start");
        Button->SetTextSize(16);
        Button->Action = [this] { ++clicks; };

        Toggle = Add<platform::BevelButton>("Toggle", 248, 218, 32, 14);
        Toggle->SetCaption("0");
        Toggle->SetTextSize(10);
        Toggle->SetTextUnit(1);
        Toggle->SetButtonType(1);
        Toggle->Action = [this] { toggleValues.push_back(Toggle->Value()); };

        Panel = Add<platform::Rectangle>("Panel", 19, 14, 261, 201);
        Panel->SetFillColor(platform::Color{0x000000});

        Number = Add<platform::StaticText>("Number", 19, 14, 261, 201);
        Number->SetParent(Panel.get());
        Number->SetText("0");
        Number->SetTextSize(164);
        Number->SetBold(true);
        Number->SetTextAlign(1);
        Number->SetTextColor(platform::Color{0xFFFFFF});
        Number->MouseDown = [this](int x, int y) {
            mouse.push_back("down " + std::to_string(x) + "," + std::to_string(y));
            return true;
        };
        Number->MouseUp = [this](int x, int y) {
            mouse.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        };

        Bar = Add<platform::ProgressBar>("Bar", 19, 218, 222, 14);
        Bar->SetMaximum(4);
        Bar->SetValue(2);

        Knob = Add<platform::Slider>("Knob", 19, 360, 261, 33);
        Knob->SetMinimum(1);
        Knob->SetMaximum(240);
        Knob->SetValue(60);
        Knob->SetLiveScroll(true);
        Knob->SetLockRight(true);
        Knob->ValueChanged = [this] { knobValues.push_back(Knob->Value()); };

        Box = Add<platform::CheckBox>("Box", 19, 300, 234, 20);
        Box->SetCaption("Snap");
        Box->Action = [this] { ++boxActions; };

        Accents = Add<Strip>("Accents", 61, 481, 176, 128);

        Tick = std::make_shared<platform::Timer>();
        Tick->SetMode(0);
        Tick->SetPeriod(20);
        AddControl("Tick", Tick);
        Tick->Action = [this] { ++ticks; };
    }

    bool Event_KeyDown(const std::string& key) override
    {
        keys.push_back(key);
        return false;
    }
    void Event_Close() override { g_closed.push_back("main"); }

private:
    template <class C>
    std::shared_ptr<C> Add(const std::string& name, int left, int top, int width, int height)
    {
        auto control = std::make_shared<C>();
        AddControl(name, control);
        control->SetLeft(left);
        control->SetTop(top);
        control->SetWidth(width);
        control->SetHeight(height);
        return control;
    }
};

// A second window carrying the same bar, hidden until shown.
class ToolWindow : public platform::Window {
public:
    void Layout() override
    {
        SetMenuBar(g_bar);
        SetTitle("Tool");
        SetWidth(250);
        SetHeight(117);
        SetResizeable(false);
        SetVisible(false);
    }
    void Event_Close() override { g_closed.push_back("tool"); }
};

// A resizable window without a bar.
class ViewWindow : public platform::Window {
public:
    std::shared_ptr<platform::Rectangle> Panel;
    std::shared_ptr<platform::ProgressBar> Bar;

    void Layout() override
    {
        SetWidth(455);
        SetHeight(400);
        SetResizeable(true);
    }
    void CreateControls() override
    {
        Panel = std::make_shared<platform::Rectangle>();
        AddControl("Panel", Panel);
        Panel->SetLeft(13);
        Panel->SetTop(14);
        Panel->SetWidth(429);
        Panel->SetHeight(347);
        Panel->SetLockRight(true);
        Panel->SetLockBottom(true);
        Bar = std::make_shared<platform::ProgressBar>();
        AddControl("Bar", Bar);
        Bar->SetLeft(13);
        Bar->SetTop(366);
        Bar->SetWidth(429);
        Bar->SetHeight(14);
        Bar->SetLockTop(false);
        Bar->SetLockRight(true);
        Bar->SetLockBottom(true);
    }
};

class QtBackendTest : public ::testing::Test {
protected:
    QtBackendTest() : backend(argc, argv)
    {
        g_bar = BuildBar();
        g_closed.clear();
        app = std::make_shared<platform::Application>();
        app->SetMenuBar(g_bar);
        for (const char* name : {"AboutItem", "EditSelectAll", "vtool"})
            app->AddMenuHandler(name, [this, name] {
                chosen.push_back(name);
                return true;
            });
        platform::Application::Register(app);
    }
    ~QtBackendTest() override { g_bar.reset(); }

    // The window on screen and active, as the user would have it.
    QWidget* Front(const platform::Window& window)
    {
        QWidget* top = backend.TopLevelOf(window);
        top->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(top));
        return top;
    }

    QAction* BarAction(QMenuBar* bar, const QString& text)
    {
        for (QAction* menu : bar->actions())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == text) return action;
        return nullptr;
    }

    static inline int argc = 1;
    static inline char arg0[] = "platform_qt_tests";
    static inline char* argv[] = {arg0, nullptr};

    platform::qt::QtBackend backend;
    std::shared_ptr<platform::Application> app;
    std::vector<std::string> chosen;
};

TEST_F(QtBackendTest, WindowWithOneControlOfEachKindIsBuiltAtTheModelsPixels)
{
    const auto main = Accessor<MainWindow>();
    QWidget* content = backend.ContentOf(*main);
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(backend.TopLevelOf(*main)));

    // GIVEN the model's controls, THEN each has a widget of its kind at its rectangle.
    struct Case {
        platform::RectControl* control;
        const char* qtClass;
    };
    const Case cases[] = {
        {main->Button.get(), "QPushButton"}, {main->Toggle.get(), "QAbstractButton"},
        {main->Panel.get(), "QWidget"},      {main->Bar.get(), "QWidget"},
        {main->Knob.get(), "QSlider"},       {main->Box.get(), "QCheckBox"},
        {main->Accents.get(), "QWidget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->Name());
        QWidget* widget = backend.WidgetOf(*c.control);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->inherits(c.qtClass));
        EXPECT_EQ(widget->parentWidget(), content);
        EXPECT_EQ(widget->geometry(), QRect(c.control->Left(), c.control->Top(), c.control->Width(),
                                            c.control->Height()));
        EXPECT_TRUE(widget->isVisible());
    }
    EXPECT_TRUE(dynamic_cast<platform::qt::BevelButtonWidget*>(backend.WidgetOf(*main->Toggle)));
    EXPECT_TRUE(dynamic_cast<platform::qt::RectangleWidget*>(backend.WidgetOf(*main->Panel)));
    EXPECT_TRUE(dynamic_cast<platform::qt::ProgressBarWidget*>(backend.WidgetOf(*main->Bar)));

    // A container's controls lie in its widget, placed relative to it.
    QWidget* beat = backend.WidgetOf(*main->Accents->Beat);
    ASSERT_NE(beat, nullptr);
    EXPECT_EQ(beat->parentWidget(), backend.WidgetOf(*main->Accents));
    EXPECT_EQ(beat->geometry(), QRect(22, 16, 22, 16));
    EXPECT_EQ(beat->mapTo(content, QPoint(0, 0)), QPoint(83, 497));

    // The number lies on the panel, covering it.
    QWidget* number = backend.WidgetOf(*main->Number);
    EXPECT_EQ(number->parentWidget(), backend.WidgetOf(*main->Panel));
    EXPECT_EQ(number->geometry(), QRect(0, 0, 261, 201));
    // Text sizes are pixels; "System" is a Helvetica-metric face first.
    EXPECT_EQ(number->font().pixelSize(), 164);
    EXPECT_TRUE(number->font().bold());
    EXPECT_EQ(number->font().families().value(0), "Liberation Sans");
    EXPECT_EQ(backend.WidgetOf(*main->Toggle)->font().pixelSize(), 10);
    EXPECT_EQ(number->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(static_cast<QLabel*>(number)->text(), "0");
    EXPECT_EQ(static_cast<QPushButton*>(backend.WidgetOf(*main->Button))->text(), "Start");

    auto* bar = static_cast<platform::qt::ProgressBarWidget*>(backend.WidgetOf(*main->Bar));
    EXPECT_EQ(bar->Maximum(), 4);
    EXPECT_EQ(bar->Value(), 2);
    auto* knob = static_cast<QSlider*>(backend.WidgetOf(*main->Knob));
    EXPECT_EQ(knob->minimum(), 1);
    EXPECT_EQ(knob->maximum(), 240);
    EXPECT_EQ(knob->value(), 60);

    // Changes in the model reach the widgets.
    main->Number->SetText("3");
    main->Bar->SetValue(9);  // past the maximum: drawn full
    main->Knob->SetValue(500);
    EXPECT_EQ(static_cast<QLabel*>(number)->text(), "3");
    EXPECT_EQ(bar->Value(), 4);
    EXPECT_EQ(knob->value(), 240);

    // Timers have no widget.
    EXPECT_EQ(backend.WidgetOf(*main->Tick), nullptr);
}

TEST_F(QtBackendTest, ContentAreaIsTheModelsGeometryAndTheBarLiesAboveIt)
{
    const auto main = Accessor<MainWindow>();
    const auto tool = Accessor<ToolWindow>();
    tool->Show();
    tool->SetTop(main->Top());
    tool->SetLeft(main->Left() + main->Width());

    for (platform::Window* window :
         {static_cast<platform::Window*>(main.get()), static_cast<platform::Window*>(tool.get())}) {
        SCOPED_TRACE(window->Title());
        QWidget* content = backend.ContentOf(*window);
        EXPECT_EQ(QRect(content->mapToGlobal(QPoint(0, 0)), content->size()),
                  QRect(window->Left(), window->Top(), window->Width(), window->Height()));
    }
    // Only the first window draws the bar, and it is taller by it; the tool window stays
    // as small as its layout.
    QMenuBar* drawn = backend.MenuBarOf(*main);
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(drawn->isVisible());
    EXPECT_EQ(drawn->actions().size(), 3);
    EXPECT_EQ(backend.TopLevelOf(*main)->height(), main->Height() + drawn->height());
    EXPECT_EQ(backend.MenuBarOf(*tool), nullptr);
    EXPECT_EQ(backend.TopLevelOf(*tool)->height(), tool->Height());
    EXPECT_TRUE(backend.TopLevelOf(*tool)->findChildren<QMenuBar*>().isEmpty());

    // Fixed-size windows cannot be resized by the user.
    EXPECT_EQ(backend.TopLevelOf(*tool)->minimumSize(), backend.TopLevelOf(*tool)->maximumSize());
}

TEST_F(QtBackendTest, ClicksReachTheHandlers)
{
    const auto main = Accessor<MainWindow>();
    Front(*main);

    QTest::mouseClick(backend.WidgetOf(*main->Button), Qt::LeftButton);
    EXPECT_EQ(main->clicks, 1);

    // A toggle flips its value before its action, and shows it.
    QTest::mouseClick(backend.WidgetOf(*main->Toggle), Qt::LeftButton);
    QTest::mouseClick(backend.WidgetOf(*main->Toggle), Qt::LeftButton);
    EXPECT_EQ(main->toggleValues, (std::vector<bool>{true, false}));

    auto* box = static_cast<QCheckBox*>(backend.WidgetOf(*main->Box));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_TRUE(main->Box->Value());
    EXPECT_EQ(main->boxActions, 1);
    EXPECT_TRUE(box->isChecked());

    // A press anywhere on the panel is a press on the number lying on it.
    QTest::mouseClick(backend.WidgetOf(*main->Number), Qt::LeftButton, {}, QPoint(250, 190));
    EXPECT_EQ(main->mouse, (std::vector<std::string>{"down 250,190", "up 250,190"}));
}

TEST_F(QtBackendTest, KeysReachKeyDownOnceWhicheverControlWasClickedLast)
{
    const auto main = Accessor<MainWindow>();
    QWidget* top = Front(*main);
    auto* button = static_cast<QPushButton*>(backend.WidgetOf(*main->Button));
    QWidget* knob = backend.WidgetOf(*main->Knob);

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : top, Qt::Key_Space);
    // Even a button that holds the focus is not pressed by the space bar as well.
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    knob->setFocus();
    QTest::keyClick(knob, Qt::Key_N);
    QTest::keyClick(top, Qt::Key_X);

    EXPECT_EQ(main->keys, (std::vector<std::string>{" ", " ", "n", "x"}));
    EXPECT_EQ(main->clicks, 1);
    // A key with Ctrl is a menu shortcut, not a key for the window.
    QTest::keyClick(top, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(main->keys.size(), 4u);
}

TEST_F(QtBackendTest, SliderDragRaisesValueChangedWhileMoving)
{
    const auto main = Accessor<MainWindow>();
    Front(*main);
    auto* knob = static_cast<QSlider*>(backend.WidgetOf(*main->Knob));

    QStyleOptionSlider option;
    option.initFrom(knob);
    option.orientation = knob->orientation();
    option.minimum = knob->minimum();
    option.maximum = knob->maximum();
    option.sliderPosition = knob->value();
    option.sliderValue = knob->value();
    const QRect handle =
        knob->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, knob);
    const QPoint start = handle.center();
    QTest::mousePress(knob, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(step * 30, 0)),
                         knob->mapToGlobal(QPointF(start + QPoint(step * 30, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(knob, &move);
    }
    QTest::mouseRelease(knob, Qt::LeftButton, {}, start + QPoint(120, 0));

    // Live scrolling: a change event on the way, not only at the release.
    EXPECT_GE(main->knobValues.size(), 4u);
    EXPECT_GT(main->Knob->Value(), 60);
    EXPECT_EQ(main->knobValues.back(), main->Knob->Value());
    EXPECT_EQ(knob->value(), main->Knob->Value());
}

TEST_F(QtBackendTest, MenuShortcutsWorkInEveryWindowThatCarriesTheBar)
{
    const auto main = Accessor<MainWindow>();
    const auto tool = Accessor<ToolWindow>();
    tool->Show();

    QWidget* toolTop = Front(*tool);
    QTest::keyClick(toolTop, Qt::Key_T, Qt::ControlModifier);
    // Two items share Cmd+A: the first in menu order gets it.
    QTest::keyClick(toolTop, Qt::Key_A, Qt::ControlModifier);
    QWidget* mainTop = Front(*main);
    QTest::keyClick(mainTop, Qt::Key_T, Qt::ControlModifier);
    QTest::keyClick(mainTop, Qt::Key_A, Qt::ControlModifier);

    EXPECT_EQ(chosen, (std::vector<std::string>{"vtool", "AboutItem", "vtool", "AboutItem"}));
}

TEST_F(QtBackendTest, TheCheckMarkShowsInTheOneBarDrawn)
{
    const auto main = Accessor<MainWindow>();
    g_bar->FindItem("vcheck")->SetChecked(true);
    QAction* check = BarAction(backend.MenuBarOf(*main), "Show All");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isChecked());

    // A click on the item goes to the model, which keeps the mark as it is here (no
    // handler flips it), though Qt would flip it by itself.
    check->trigger();
    EXPECT_TRUE(check->isChecked());
    g_bar->FindItem("vcheck")->SetChecked(false);
    EXPECT_FALSE(check->isChecked());
}

TEST_F(QtBackendTest, QuitItemClosesTheMainWindowFirst)
{
    const auto main = Accessor<MainWindow>();
    const auto tool = Accessor<ToolWindow>();
    QAction* quit = BarAction(backend.MenuBarOf(*main), "&Quit");
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Q"));

    quit->trigger();
    EXPECT_EQ(g_closed, (std::vector<std::string>{"main", "tool"}));
    EXPECT_EQ(platform::Application::QuitCode(), 0);
    EXPECT_TRUE(platform::WindowRegistry::Windows().empty());
}

TEST_F(QtBackendTest, CloseBoxClosesTheWindowInTheModel)
{
    const auto tool = Accessor<ToolWindow>();
    tool->Show();
    QWidget* top = backend.TopLevelOf(*tool);
    ASSERT_TRUE(top->isVisible());

    top->close();
    EXPECT_EQ(g_closed, (std::vector<std::string>{"tool"}));
    EXPECT_TRUE(tool->IsClosed());
    EXPECT_EQ(backend.TopLevelOf(*tool), nullptr);
    // The next reference makes a fresh window.
    EXPECT_NE(Accessor<ToolWindow>(), tool);
}

TEST_F(QtBackendTest, ResizingByTheUserMovesControlsByTheirLockEdges)
{
    const auto view = Accessor<ViewWindow>();
    QWidget* top = backend.TopLevelOf(*view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));

    top->resize(655, 500);
    EXPECT_EQ(view->Width(), 655);
    EXPECT_EQ(view->Height(), 500);
    EXPECT_EQ(backend.WidgetOf(*view->Panel)->geometry(), QRect(13, 14, 629, 447));
    EXPECT_EQ(backend.WidgetOf(*view->Bar)->geometry(), QRect(13, 466, 629, 14));

    // The minimum holds.
    EXPECT_EQ(top->minimumSize(), QSize(64, 64));
}

// Every geometry the native window passes through, as the window system would see it.
class GeometryLog : public QObject {
public:
    explicit GeometryLog(QWidget* top) : m_window(top->windowHandle())
    {
        for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged,
                            &QWindow::heightChanged})
            connect(m_window, signal, this, [this] {
                if (seen.empty() || seen.back() != m_window->geometry())
                    seen.push_back(m_window->geometry());
            });
    }
    std::vector<QRect> seen;

private:
    QWindow* m_window;
};

// The window manager moves and sizes the window itself (a drag of an edge, a move that keeps
// it on screen): the model takes in where it is, at once, and asks nothing back.
TEST_F(QtBackendTest, WhatTheWindowSystemDoesToAWindowIsTakenInAndNeverAskedBack)
{
    const auto view = Accessor<ViewWindow>();
    QWidget* top = backend.TopLevelOf(*view);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    const struct {
        const char* what;
        std::function<void()> before;  // what the program asked for just before
        QRect placed;
    } cases[] = {
        {"a drag of the left edge", {}, QRect(150, 120, 605, 400)},
        {"a drag of the top-left corner", {}, QRect(70, 20, 685, 500)},
        {"a move that keeps it on screen", {}, QRect(70, 5, 685, 500)},
        {"a drag right after the program sized it", [&] { view->SetWidth(500); },
         QRect(70, 5, 520, 420)},
        {"a drag right after the program moved it", [&] { view->SetLeft(90); },
         QRect(95, 10, 530, 430)},
    };
    for (const auto& [what, before, placed] : cases) {
        SCOPED_TRACE(what);
        if (before) before();
        GeometryLog log(top);
        top->windowHandle()->setGeometry(placed);
        QTest::qWait(20);
        EXPECT_EQ(log.seen, std::vector<QRect>{placed}) << "asked for another geometry";
        EXPECT_EQ(QRect(view->Left(), view->Top(), view->Width(), view->Height()), placed);
        EXPECT_EQ(backend.WidgetOf(*view->Panel)->geometry(),
                  QRect(13, 14, placed.width() - 26, placed.height() - 53));
        EXPECT_EQ(backend.WidgetOf(*view->Bar)->geometry(),
                  QRect(13, placed.height() - 34, placed.width() - 26, 14));
    }
}

// The user starts in the first window the application's Open shows; a menu command that
// shows a window brings it to the front with the focus.
TEST_F(QtBackendTest, WindowsTheApplicationsOpenShowsAfterTheFirstTakeNoFocus)
{
    class Opening : public platform::Application {
    public:
        void Event_Open() override
        {
            Accessor<MainWindow>();
            Accessor<ToolWindow>()->Show();
            QTimer::singleShot(300, [] { platform::Application::Quit(0); });
        }
    };
    auto opening = std::make_shared<Opening>();
    opening->SetMenuBar(g_bar);
    opening->AddMenuHandler("vtool", [] {
        Accessor<ToolWindow>()->Show();
        return true;
    });
    platform::Application::Register(opening);
    ASSERT_EQ(backend.Run(), 0);
    const auto main = Accessor<MainWindow>();
    const auto tool = Accessor<ToolWindow>();
    EXPECT_TRUE(backend.TopLevelOf(*tool)->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), backend.TopLevelOf(*main));

    backend.TopLevelOf(*tool)->hide();
    tool->SetVisible(false);
    opening->UserChooseMenuItem("vtool");
    EXPECT_TRUE(QTest::qWaitForWindowActive(backend.TopLevelOf(*tool)));
}

// Counts paints: of each watched widget, and the passes that paint a top-level window and
// send it to the screen (Qt runs one per update request it handles).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* top) : m_top(top) { top->installEventFilter(this); }
    void Watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        paints[widget] = 0;
    }
    int passes = 0;
    std::map<QObject*, int> paints;
    int layoutRequests = 0;  // to the watched widgets

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_top && event->type() == QEvent::UpdateRequest) ++passes;
        if (event->type() == QEvent::LayoutRequest && paints.count(watched)) ++layoutRequests;
        if (event->type() == QEvent::Paint && paints.count(watched)) ++paints[watched];
        return false;
    }

private:
    QWidget* m_top;
};

// Everything the window had to paint is on screen.
void SettlePaints()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST_F(QtBackendTest, OneBeatsChangesArePaintedTogetherInOnePassAfterTheHandlerReturns)
{
    const auto main = Accessor<MainWindow>();
    QWidget* top = backend.TopLevelOf(*main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    SettlePaints();
    PaintCounter counter(top);
    QWidget* panel = backend.WidgetOf(*main->Panel);
    QWidget* number = backend.WidgetOf(*main->Number);
    QWidget* bar = backend.WidgetOf(*main->Bar);
    for (QWidget* widget : {panel, number, bar}) counter.Watch(widget);

    // WHEN a beat changes the bar first, then the panel's colour, the number and the bar again
    main->Bar->SetValue(3);
    main->Panel->SetFillColor(platform::Color{0xFF0000});
    main->Number->SetText("3");
    main->Bar->SetValue(4);

    // THEN nothing was painted while it ran
    EXPECT_EQ(counter.passes, 0);
    for (const auto& [widget, paints] : counter.paints)
        EXPECT_EQ(paints, 0) << widget->objectName().toStdString();
    // AND once the loop runs, one pass paints each of them once
    SettlePaints();
    EXPECT_EQ(counter.passes, 1);
    for (const auto& [widget, paints] : counter.paints)
        EXPECT_EQ(paints, 1) << widget->objectName().toStdString();
    // AND the new text asked the panel it lies on for no new layout
    EXPECT_EQ(counter.layoutRequests, 0);

    // A value that does not change what the bar shows paints nothing.
    main->Bar->SetValue(7);
    SettlePaints();
    EXPECT_EQ(counter.passes, 1);
}

// How many columns of the bar's middle row show the fill rather than the empty trough.
int FilledColumns(QWidget* bar)
{
    const QImage image = bar->grab().toImage();
    const QColor fill = bar->palette().color(QPalette::Highlight);
    int filled = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, image.height() / 2);
        // The fill is blue; the trough and the window are grey or white.
        if (pixel.blue() - pixel.red() > (fill.blue() - fill.red()) / 2) ++filled;
    }
    return filled;
}

TEST_F(QtBackendTest, TheBarFillsItsShareOfItsWidthAndNeverMore)
{
    const auto main = Accessor<MainWindow>();
    QWidget* bar = backend.WidgetOf(*main->Bar);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(backend.TopLevelOf(*main)));
    ASSERT_EQ(bar->width(), 222);
    const struct {
        int maximum;
        int value;
        int filled;  // columns, within one
    } cases[] = {
        {4, 0, 0},     {4, 1, 55}, {4, 2, 111}, {4, 4, 222}, {4, 9, 222},  // past the maximum: full
        {4, -3, 0},                                                        // below zero: empty
        {0, 0, 0},    // no maximum: no busy bar, empty
        {0, 1, 222},  // and full once there is a value
        {64, 1, 3},   // the first of many beats still shows
        {64, 63, 218},
    };
    for (const auto& [maximum, value, filled] : cases) {
        SCOPED_TRACE(std::to_string(value) + " of " + std::to_string(maximum));
        main->Bar->SetMaximum(maximum);
        main->Bar->SetValue(value);
        EXPECT_NEAR(FilledColumns(bar), filled, 1);
    }
}

// The label's text as a plain QLabel of the same look, lying beside it, draws it.
QImage DrawnByAPlainLabel(const QLabel& label)
{
    QLabel plain(label.parentWidget());
    plain.setTextFormat(Qt::PlainText);
    plain.setGeometry(label.geometry());
    plain.setFont(label.font());
    plain.setPalette(label.palette());
    plain.setAlignment(label.alignment());
    plain.setWordWrap(label.wordWrap());
    plain.setEnabled(label.isEnabled());
    plain.setText(label.text());
    return plain.grab().toImage();
}

TEST_F(QtBackendTest, LargeTextDrawnFromItsHeldImageLooksAsTheLabelDrawsIt)
{
    const auto main = Accessor<MainWindow>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(backend.TopLevelOf(*main)));
    auto* number = static_cast<platform::qt::LabelWidget*>(backend.WidgetOf(*main->Number));

    const struct {
        const char* what;
        std::function<void()> change;
        int held;  // texts held drawn afterwards
    } changes[] = {
        {"a beat number (the first one shown was 0)", [&] { main->Number->SetText("1"); }, 2},
        {"two digits", [&] { main->Number->SetText("64"); }, 3},
        {"the first again, from its image", [&] { main->Number->SetText("1"); }, 3},
        {"another colour", [&] { main->Number->SetTextColor(platform::Color{0xFF0000}); }, 1},
        {"left aligned", [&] { main->Number->SetTextAlign(0); }, 1},
        {"wrapped",
         [&] {
             main->Number->SetMultiline(true);
             main->Number->SetText("12 34 56");
         },
         1},
        {"another size", [&] { main->Number->SetTextSize(100); }, 1},
        {"disabled", [&] { main->Number->SetEnabled(false); }, 1},
        {"a larger panel", [&] { main->Number->SetWidth(300); }, 1},
    };
    for (const auto& [what, change, held] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_EQ(number->grab().toImage(), DrawnByAPlainLabel(*number));
        EXPECT_EQ(number->HeldTexts(), held);
    }
}

TEST_F(QtBackendTest, HeldImagesOfLargeTextStayWithinTheirBudgetAndLaterTextsStillShow)
{
    const auto view = Accessor<ViewWindow>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(backend.TopLevelOf(*view)));
    // A beat number as large as on a full screen.
    auto number = std::make_shared<platform::StaticText>();
    view->AddControl("Number", number);
    number->SetWidth(1200);
    number->SetHeight(900);
    number->SetTextSize(350);
    number->SetTextAlign(1);
    auto* label = static_cast<platform::qt::LabelWidget*>(backend.WidgetOf(*number));
    ASSERT_NE(label, nullptr);

    QImage last;
    for (int beat = 1; beat <= 64; ++beat) {
        number->SetText(std::to_string(beat));
        last = label->grab().toImage();
    }
    EXPECT_GT(label->HeldTexts(), 8);
    EXPECT_LT(label->HeldTexts(), 64);
    // The last beat, past the budget, is drawn all the same.
    EXPECT_EQ(last, DrawnByAPlainLabel(*label));
}

TEST_F(QtBackendTest, MessageBoxHoldsTimersAndControlEventsBack)
{
    const auto main = Accessor<MainWindow>();
    main->Tick->SetMode(2);
    int ticksWhileOpen = -1;
    bool clickReached = true;
    backend.SetMessageBoxHook([&](QMessageBox& box) {
        const int before = main->ticks;
        // Long enough for the 20 ms timer to fall due several times.
        QElapsedTimer open;
        open.start();
        while (open.elapsed() < 120) QTest::qWait(10);
        ticksWhileOpen = main->ticks - before;
        clickReached = main->Button->UserClick();
        box.accept();
    });

    QTRY_VERIFY_WITH_TIMEOUT(main->ticks >= 1, 5000);
    const int before = main->ticks;
    platform::MsgBox("Heading\n\nExplanation");
    EXPECT_EQ(ticksWhileOpen, 0);
    EXPECT_FALSE(clickReached);
    EXPECT_EQ(main->clicks, 0);
    EXPECT_EQ(main->ticks, before);
    // The timer that fell due meanwhile fires after the box has closed.
    QTRY_VERIFY_WITH_TIMEOUT(main->ticks > before, 5000);
}

TEST_F(QtBackendTest, WindowsAndMessageBoxesCarryTheProgramsNameAndIcon)
{
    const auto main = Accessor<MainWindow>();
    QString title;
    QImage boxIcon;
    backend.SetMessageBoxHook([&](QMessageBox& box) {
        title = box.windowTitle();
        boxIcon = box.windowIcon().pixmap(32, 32).toImage();
        box.accept();
    });
    platform::MsgBox("Heading\n\nExplanation");
    EXPECT_EQ(title, "Brevola");

    // The icon laid out beside bin/ as the install lays it out, drawn (so SVG icons load).
    const auto file = platform::ApplicationIcon();
    ASSERT_TRUE(file && file->Exists());
    const QImage expected =
        QIcon(QString::fromStdString(file->Path().string())).pixmap(32, 32).toImage();
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(backend.TopLevelOf(*main)->windowIcon().pixmap(32, 32).toImage(), expected);
    EXPECT_EQ(boxIcon, expected);
}

// Counts what happens to a top-level widget's native window.
class NativeWindowEvents : public QObject {
public:
    explicit NativeWindowEvents(QWidget* top) : m_top(top) { top->installEventFilter(this); }
    ~NativeWindowEvents() override
    {
        if (m_top) m_top->removeEventFilter(this);
    }
    int hides = 0;
    int shows = 0;
    int recreations = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) ++hides;
        if (event->type() == QEvent::Show) ++shows;
        if (event->type() == QEvent::WinIdChange) ++recreations;
        return false;
    }

private:
    QPointer<QWidget> m_top;
};

TEST_F(QtBackendTest, ChangingAShownWindowNeitherRemapsNorRecreatesItNorMovesTheFocus)
{
    const auto main = Accessor<MainWindow>();
    const auto tool = Accessor<ToolWindow>();
    tool->Show();
    QWidget* toolTop = backend.TopLevelOf(*tool);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(toolTop));
    QWidget* mainTop = Front(*main);

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the main window's height", [&] { main->SetHeight(416); }},
        {"the tool window's height", [&] { tool->SetHeight(150); }},
        {"its width", [&] { tool->SetWidth(260); }},
        {"its position", [&] { tool->SetLeft(tool->Left() + 40), tool->SetTop(tool->Top() + 30); }},
        {"its title", [&] { tool->SetTitle("Timer"); }},
        {"its buttons", [&] { tool->SetMinimizeButton(false), tool->SetCloseButton(false); }},
        {"a check mark", [&] { g_bar->FindItem("vcheck")->SetChecked(true); }},
        {"a menu item added",
         [&] { g_bar->FindItem("ViewMenu")->Append(Item("vmore", "More", "Cmd+M")); }},
        {"Show on the shown window", [&] { tool->Show(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        NativeWindowEvents mainEvents(mainTop);
        NativeWindowEvents toolEvents(toolTop);
        const WId mainId = mainTop->winId();
        const WId toolId = toolTop->winId();
        change();
        QTest::qWait(20);  // a menu rebuild waits for the loop
        for (const auto* events : {&mainEvents, &toolEvents}) {
            EXPECT_EQ(events->hides, 0);
            EXPECT_EQ(events->shows, 0);
            EXPECT_EQ(events->recreations, 0);
        }
        EXPECT_EQ(mainTop->winId(), mainId);
        EXPECT_EQ(toolTop->winId(), toolId);
        EXPECT_TRUE(toolTop->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), mainTop);
    }
}

TEST_F(QtBackendTest, AWindowWithoutAPositionIsPlacedByTheWindowSystemAndTheModelLearnsWhere)
{
    const auto main = Accessor<MainWindow>();
    const auto tool = Accessor<ToolWindow>();
    tool->Show();
    for (platform::Window* window :
         {static_cast<platform::Window*>(main.get()), static_cast<platform::Window*>(tool.get())}) {
        SCOPED_TRACE(window->Title());
        QWidget* top = backend.TopLevelOf(*window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
        // No position was asked for: that would pin the window where the program chose.
        EXPECT_FALSE(top->testAttribute(Qt::WA_Moved));
        EXPECT_EQ(backend.ContentOf(*window)->mapToGlobal(QPoint(0, 0)),
                  QPoint(window->Left(), window->Top()));
    }

    // Once the model has placed a window, its position is asked for.
    tool->SetLeft(500);
    EXPECT_TRUE(backend.TopLevelOf(*tool)->testAttribute(Qt::WA_Moved));
    EXPECT_EQ(backend.ContentOf(*tool)->mapToGlobal(QPoint(0, 0)).x(), 500);
}

TEST_F(QtBackendTest, SystemTextIsAHelveticaMetricFaceInWhichEveryBeatNumberFits)
{
    const auto main = Accessor<MainWindow>();
    QFont font = backend.WidgetOf(*main->Number)->font();
    EXPECT_EQ(QFontInfo(font).family(), "Liberation Sans") << "scripts/install-deps installs it";
    // The beat panels: the main window's at 164 pixels, the full-screen view's at its first
    // size at 350.
    const struct {
        int pixels;
        int width;
    } panels[] = {{164, 261}, {350, 429}};
    for (const auto& [pixels, width] : panels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        for (int beat = 1; beat <= 64; ++beat)
            EXPECT_LE(metrics.boundingRect(QString::number(beat)).width(), width)
                << "beat " << beat << " at " << pixels << " pixels";
    }
}

TEST(PreferX11Test, AsksForX11FirstUnlessTheUserChoseAPlatform)
{
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    const struct {
        const char* set;  // nullptr: not set
        const char* chosen;
    } cases[] = {
        {nullptr, "xcb;wayland"},
        {"", "xcb;wayland"},
        {"wayland", "wayland"},
        {"offscreen", "offscreen"},
    };
    for (const auto& [set, chosen] : cases) {
        SCOPED_TRACE(set ? set : "(unset)");
        if (set)
            qputenv("QT_QPA_PLATFORM", set);
        else
            qunsetenv("QT_QPA_PLATFORM");
        platform::qt::QtBackend::PreferX11();
        EXPECT_EQ(qgetenv("QT_QPA_PLATFORM"), QByteArray(chosen));
    }
    qputenv("QT_QPA_PLATFORM", saved);
}

}  // namespace
