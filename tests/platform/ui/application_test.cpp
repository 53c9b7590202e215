// The application object: menu commands by name and shortcut, quitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

// Every handler, window and menu command in this file appends to this one log, and the tests
// compare its exact sequence, so the fixture constructor clears it first.
std::vector<std::string> g_log;

// Builds a standalone item. BuildBar passes an empty shortcut for the top-level menus, which then
// answer no key.
std::shared_ptr<platform::MenuItem> Item(const std::string& name, const std::string& text,
                                         const std::string& shortcut)
{
    auto item = std::make_shared<platform::MenuItem>();
    item->SetName(name);
    item->SetText(text);
    item->SetKeyboardShortcut(shortcut);
    return item;
}

// AboutItem and EditSelectAll both carry Cmd+A. Because the File menu is appended before Edit,
// AboutItem comes first in menu order, and the shared-shortcut test relies on that. The quit entry
// is a QuitMenuItem rather than a plain item, and the quit test reaches it with Cmd+Q.
std::shared_ptr<platform::MenuBar> BuildBar()
{
    auto bar = std::make_shared<platform::MenuBar>();
    auto file = Item("FileMenu", "&File", "");
    bar->Append(file);
    file->Append(Item("AboutItem", "About", "Cmd+A"));
    auto quit = std::make_shared<platform::QuitMenuItem>();
    quit->SetName("FileQuit");
    quit->SetText("&Quit");
    quit->SetKeyboardShortcut("Cmd+Q");
    file->Append(quit);
    auto edit = Item("EditMenu", "&Edit", "");
    bar->Append(edit);
    edit->Append(Item("EditSelectAll", "Select &All", "Cmd+A"));
    edit->Append(Item("EditClear", "&Delete", ""));
    return bar;
}

class MainWindow : public platform::Window {
public:
    // Gives this window the application's own bar, so shortcuts pressed in it look up the
    // application's items and handlers.
    void Layout() override { SetMenuBar(platform::Application::Current()->MenuBar()); }
    void Event_Close() override
    {
        // This entry is logged before Quit is called. The quit test expects ToolWindow to close
        // after this entry, so calling Quit from a close handler does not cut short the other
        // windows' closing.
        g_log.push_back("MainWindow.Event_Close");
        platform::Application::Quit(0);
    }
    bool Event_KeyDown(const std::string& key) override
    {
        g_log.push_back("key " + key);
        // The return value is the "consumed" flag that PressKey reports; only "x" is consumed.
        return key == "x";
    }
};

class ToolWindow : public platform::Window {
public:
    void Layout() override { SetMenuBar(platform::Application::Current()->MenuBar()); }
    void Event_Close() override { g_log.push_back("ToolWindow.Event_Close"); }
};

// Has no Layout override, so no menu bar is ever set on it.
class BarlessWindow : public platform::Window {};

class TestApp : public platform::Application {
public:
    void Event_Open() override
    {
        g_log.push_back("App.Event_Open");
        // Creates and registers the main window. The Run test expects exactly one open entry in
        // the log.
        platform::Accessor<MainWindow>();
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    // The order of steps is clear the log, give the app its bar, then register it as the current
    // application. EditClear deliberately gets no handler here.
    ApplicationTest()
    {
        g_log.clear();
        app = std::make_shared<TestApp>();
        app->SetMenuBar(BuildBar());
        platform::Application::Register(app);
        app->AddMenuHandler("AboutItem", [] {
            g_log.push_back("About");
            return true;
        });
    }
    // Members are built before the constructor body runs, so the backend already exists when the
    // app registers.
    platform::headless::HeadlessBackend backend;
    std::shared_ptr<TestApp> app;
};

TEST_F(ApplicationTest, RunRaisesOpenOnceAndReturns)
{
    EXPECT_EQ(platform::Application::Run(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"App.Event_Open"}));
    EXPECT_EQ(platform::Application::Current(), app);
}

TEST_F(ApplicationTest, MenuCommandsReachTheApplicationByName)
{
    EXPECT_TRUE(backend.ChooseMenuItem("AboutItem"));
    // A named item with no handler reports false and logs nothing.
    EXPECT_FALSE(backend.ChooseMenuItem("EditClear")) << "no handler: not handled";
    EXPECT_EQ(g_log, (std::vector<std::string>{"About"}));
}

TEST_F(ApplicationTest, SharedShortcutGoesToTheFirstItemInMenuOrder)
{
    platform::Application::Run();
    auto main = platform::Accessor<MainWindow>();
    struct Case {
        std::string key;
        bool handled;
        std::size_t logSize;
    };
    // The log already holds "App.Event_Open" from Run. "A" and "a" both resolve to AboutItem, the
    // first Cmd+A item in menu order, so each adds one "About" and the size goes 1 to 2 to 3. "z"
    // matches nothing, so the key is unhandled and the size stays 3.
    const Case cases[] = {{"A", true, 2}, {"a", true, 3}, {"z", false, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(backend.PressShortcut(*main, c.key), c.handled) << c.key;
        EXPECT_EQ(g_log.size(), c.logSize) << c.key;
    }
    EXPECT_EQ(g_log.back(), "About");
    EXPECT_EQ(app->MenuBar()->ItemForShortcut("A")->Name(), "AboutItem");
}

TEST_F(ApplicationTest, CommandsReachTheApplicationWhicheverWindowIsInFront)
{
    platform::Application::Run();
    // Created after the main window and shown. The handler lives on the application, so the front
    // window does not change where the command goes.
    auto tool = platform::Accessor<ToolWindow>();
    tool->Show();
    EXPECT_TRUE(backend.PressShortcut(*tool, "a"));
    EXPECT_EQ(g_log.back(), "About");
}

TEST_F(ApplicationTest, WindowWithoutAMenuBarAnswersNoShortcut)
{
    // Run is not called, so Event_Open never fires and the log must stay empty.
    auto barless = platform::Accessor<BarlessWindow>();
    EXPECT_FALSE(backend.PressShortcut(*barless, "a"));
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ApplicationTest, QuitItemClosesWindowsOldestFirstThenQuits)
{
    platform::Application::Run();
    // The main window was registered during Run, so it is the oldest. Calling Accessor for it
    // again returns the same window rather than a new one.
    platform::Accessor<ToolWindow>();
    auto main = platform::Accessor<MainWindow>();
    // "q" matches Cmd+Q on the QuitMenuItem. It closes every registered window in age order,
    // empties the registry and leaves quit code 0.
    EXPECT_TRUE(backend.PressShortcut(*main, "q"));
    EXPECT_EQ(g_log, (std::vector<std::string>{"App.Event_Open", "MainWindow.Event_Close",
                                               "ToolWindow.Event_Close"}));
    EXPECT_TRUE(platform::WindowRegistry::Windows().empty());
    EXPECT_EQ(backend.QuitCode(), 0);
}

TEST_F(ApplicationTest, QuitEndsTheLoopWithItsCodeAndNothingFiresAfter)
{
    platform::Timer timer;
    timer.SetPeriod(10);
    int firings = 0;
    // With a period of 10 the timer could fire 100 times in 1000, but the quit on the third firing
    // must stop any further firing.
    timer.Action = [&] {
        if (++firings == 3) platform::Application::Quit(7);
    };
    backend.Advance(1000);
    EXPECT_EQ(firings, 3);
    EXPECT_EQ(backend.QuitCode(), 7);
    // The second Quit must not replace the code 7 set by the first.
    platform::Application::Quit(0);
    EXPECT_EQ(platform::Application::QuitCode(), 7) << "the first code stands";
}

TEST_F(ApplicationTest, KeysReachTheWindowAndSayWhetherConsumed)
{
    platform::Application::Run();
    auto main = platform::Accessor<MainWindow>();
    EXPECT_TRUE(backend.PressKey(*main, "x"));
    EXPECT_FALSE(backend.PressKey(*main, " "));
    // The last entry has two spaces, because the key itself is a space.
    EXPECT_EQ(g_log, (std::vector<std::string>{"App.Event_Open", "key x", "key  "}));
}

TEST_F(ApplicationTest, ExceptionInAHandlerIsReportedAndTheLoopGoesOn)
{
    // The thrown message must land in backend.Exceptions(), ChooseMenuItem must report false, and
    // the click that follows must still be handled.
    app->AddMenuHandler("EditClear", []() -> bool { throw std::runtime_error("nil object"); });
    platform::PushButton button;
    int clicks = 0;
    button.Action = [&] { ++clicks; };
    EXPECT_FALSE(backend.ChooseMenuItem("EditClear"));
    EXPECT_TRUE(backend.Click(button));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(backend.Exceptions(), (std::vector<std::string>{"nil object"}));
}

// Uses no fixture, so no backend and no registered application exist.
TEST(MenuItemTest, ChildFindsDirectChildrenByNameAndCheckMarkIsOneState)
{
    auto bar = BuildBar();
    ASSERT_NE(bar->Child("EditMenu"), nullptr);
    // Child looks only at direct children, and EditSelectAll sits one level down inside EditMenu.
    EXPECT_EQ(bar->Child("EditSelectAll"), nullptr) << "not a menu of the bar";
    auto item = bar->Child("EditMenu")->Child("EditClear");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Parent(), bar->Child("EditMenu").get());
    item->SetChecked(true);
    // FindItem reaches the grandchild and returns the same object that Child returned, so the
    // check mark set through one is seen through the other.
    EXPECT_TRUE(bar->FindItem("EditClear")->Checked());
    EXPECT_EQ(bar->Count(), 2);
    EXPECT_EQ(bar->Item(0)->Name(), "FileMenu");
    // Count and Item cover only the two top-level menus, so index 2 is past the end and yields
    // null.
    EXPECT_EQ(bar->Item(2), nullptr);
}

}  // namespace
