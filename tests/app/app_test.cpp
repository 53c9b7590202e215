#include <signal.h>
#include <unistd.h>

#include <string>
#include <typeindex>
#include <vector>

#include <fstream>
#include <new>
#include <stdexcept>

#include "app/app.h"
#include "app/startup.h"
#include "menubar/menubar1.h"
#include "metronome/fswindow.h"
#include "metronome/window1.h"
#include "platform/ui/quitsignals.h"
#include "settings/xmlpreferences.h"
#include "support/brevolatest.h"
#include "support/unknownuser.h"
#include "tools/aboutwindow.h"
#include "tools/ptimer.h"
#include "tools/tuningwindow.h"

namespace brevola::test {
namespace {

std::shared_ptr<platform::MenuItem> ShowAll()
{
    return instance::MenuBar1()->Child("VantoMenu")->Child("ViewShowAllatStartup");
}

std::vector<std::type_index> OpenWindows()
{
    std::vector<std::type_index> types;
    for (const auto& window : platform::WindowRegistry::Windows())
        types.emplace_back(typeid(*window));
    return types;
}

TEST_F(BrevolaTest, StartUpInstallsTheMenuBarAndShowsOnlyTheMainWindow)
{
    ASSERT_EQ(Start(), 0);
    const auto app = instance::App();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->MenuBar(), instance::MenuBar1());
    EXPECT_EQ(OpenWindows(), std::vector<std::type_index>{typeid(Window1)});
    EXPECT_TRUE(instance::Window1()->Visible());
    EXPECT_EQ(instance::Window1()->MenuBar(), instance::MenuBar1());
    EXPECT_FALSE(ShowAll()->Checked());
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

// Each tool window is shown and then moved, top before left, from values read at that moment.
TEST_F(BrevolaTest, ShowAllAtStartupPlacesTheWindowsAroundTheMainWindow)
{
    WriteSettings([] { SetPrefBoolean("show_all_windows", true); });
    ASSERT_EQ(Start(), 0);

    const auto main = instance::Window1();
    const auto timer = instance::ptimer();
    const auto tuning = instance::tuningWindow();
    const auto view = instance::fswindow();
    EXPECT_TRUE(ShowAll()->Checked());
    for (const platform::Window* window :
         std::vector<const platform::Window*>{main.get(), timer.get(), tuning.get(), view.get()})
        EXPECT_TRUE(window->Visible()) << window->Title();
    EXPECT_EQ(timer->Top(), main->Top());
    EXPECT_EQ(timer->Left(), main->Left() + main->Width());
    EXPECT_EQ(tuning->Top(), main->Top() + main->Height());
    EXPECT_EQ(tuning->Left(), main->Left());
    EXPECT_EQ(view->Top(), timer->Top() + timer->Height());
    EXPECT_EQ(view->Left(), timer->Left());
    EXPECT_EQ(platform::WindowRegistry::Find(typeid(aboutWindow)), nullptr);
}

TEST_F(BrevolaTest, ShowAllOfAnotherKindOpensOnlyTheMainWindow)
{
    WriteSettings([] { SetPrefInteger("show_all_windows", 1); });
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(OpenWindows(), std::vector<std::type_index>{typeid(Window1)});
    EXPECT_FALSE(ShowAll()->Checked());
}

struct Command {
    const char* item;
    std::type_index window;
    std::function<platform::Window*()> get;
};

TEST_F(BrevolaTest, EachViewCommandShowsItsOneWindow)
{
    ASSERT_EQ(Start(), 0);
    const Command commands[] = {
        {"AboutItem", typeid(aboutWindow), [] { return instance::aboutWindow().get(); }},
        {"showtuning", typeid(tuningWindow), [] { return instance::tuningWindow().get(); }},
        {"vfullscreen", typeid(fswindow), [] { return instance::fswindow().get(); }},
        {"vptimer", typeid(ptimer), [] { return instance::ptimer().get(); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(ui.ChooseMenuItem(c.item));
        const auto shown = platform::WindowRegistry::Find(c.window);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->Visible());

        // Again: the same window, no second one.
        ASSERT_TRUE(ui.ChooseMenuItem(c.item));
        EXPECT_EQ(platform::WindowRegistry::Find(c.window), shown);
        const auto types = OpenWindows();
        EXPECT_EQ(std::count(types.begin(), types.end(), c.window), 1);

        // Closed, it comes back fresh.
        shown->Close();
        ASSERT_TRUE(ui.ChooseMenuItem(c.item));
        EXPECT_NE(c.get(), shown.get());
        EXPECT_TRUE(c.get()->Visible());
    }
    EXPECT_TRUE(instance::Window1()->Visible());
}

TEST_F(BrevolaTest, MenuShortcutsWorkInEveryWindowThatCarriesTheBar)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(ui.PressShortcut(*instance::Window1(), "f"));
    const auto view = instance::fswindow();
    EXPECT_TRUE(view->Visible());
    ASSERT_TRUE(ui.PressShortcut(*view, "t"));
    EXPECT_TRUE(instance::ptimer()->Visible());
    ASSERT_TRUE(ui.PressShortcut(*view, "a"));
    EXPECT_TRUE(instance::aboutWindow()->Visible());
}

TEST_F(BrevolaTest, ShowAllCommandFlipsTheMarkAndTheSettingWithoutWritingTheFile)
{
    ASSERT_EQ(Start(), 0);
    const auto before = OpenWindows();
    for (const bool expected : {true, false, true}) {
        ASSERT_TRUE(ui.ChooseMenuItem("ViewShowAllatStartup"));
        EXPECT_EQ(ShowAll()->Checked(), expected);
        EXPECT_EQ(GetPrefBoolean("show_all_windows", !expected), expected);
    }
    EXPECT_EQ(OpenWindows(), before);
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));

    // One bar everywhere: the mark shows in each window that has one; the about window has none.
    const std::vector<std::shared_ptr<platform::Window>> withBar = {
        instance::Window1(), instance::fswindow(), instance::ptimer(), instance::tuningWindow()};
    for (const auto& window : withBar) {
        ASSERT_EQ(window->MenuBar(), instance::MenuBar1()) << window->Title();
        EXPECT_TRUE(
            window->MenuBar()->Child("VantoMenu")->Child("ViewShowAllatStartup")->Checked());
    }
    EXPECT_EQ(instance::aboutWindow()->MenuBar(), nullptr);
}

// An exception that leaves the event loop is reported, and the run ends with a failure code.
TEST_F(BrevolaTest, MainReportsAnExceptionFromTheEventLoop)
{
    struct BrokenLoop : platform::headless::HeadlessBackend {
        int Run(const std::function<void()>&) override { throw std::runtime_error("loop broke"); }
    };
    BrokenLoop loop;
    EXPECT_EQ(_Main(), 1);
    EXPECT_EQ(loop.Exceptions(), std::vector<std::string>{"loop broke"});
}

// An exception that leaves the application's Open (here from the settings store's message box,
// as memory running out would throw it) ends the run with its message and a failure code: the
// loop must not go on with no window to end it.
TEST_F(BrevolaTest, AnExceptionThatLeavesTheOpenEventEndsTheRun)
{
    std::filesystem::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile()) << "not XML";
    struct FailingBox : platform::headless::HeadlessBackend {
        void MsgBox(const std::string&) override { throw std::bad_alloc(); }
    };
    FailingBox box;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(_Main(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Unhandled exception in a handler: std::bad_alloc\n");
    EXPECT_EQ(box.Exceptions(), std::vector<std::string>{"std::bad_alloc"});
    EXPECT_EQ(box.QuitCode(), 1);
}

// The quit item closes the main window first, so its Close handler saves the settings.
TEST_F(BrevolaTest, QuitItemSavesTheSettingsAndEndsWithZero)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(ui.ChooseMenuItem("ViewShowAllatStartup"));
    ASSERT_TRUE(ui.MoveSlider(*instance::Window1()->Slider3, 7));
    ASSERT_FALSE(std::filesystem::exists(SettingsFile()));

    ASSERT_TRUE(ui.ChooseMenuItem("FileQuit"));
    EXPECT_EQ(ui.QuitCode(), 0);
    EXPECT_TRUE(platform::WindowRegistry::Windows().empty());
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));

    // Read back as the next start would.
    XMLPreferences::prefs.reset();
    XMLPreferences::prefFile.reset();
    InitPrefFile("bv-settings.xml");
    EXPECT_EQ(GetPrefInteger("cycle_length", 0), 7);
    EXPECT_TRUE(GetPrefBoolean("show_all_windows", false));
}

// No XDG_CONFIG_HOME, no HOME and no home folder in the password database: one box at start
// says the settings have no file, one at the close says they were not saved; opening the
// windows, a drag of the tempo and the close itself show none.
TEST_F(BrevolaTest, WithoutAnyHomeTheUserIsToldOnceAtStartAndOnceAtTheClose)
{
    const auto told = AsUnknownUser([this] {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
        Start();
        Advance(600);
        for (int tempo = 100; tempo < 110; ++tempo)
            ui.MoveSlider(*instance::Window1()->Slider1, tempo);
        ui.CloseBox(*instance::Window1());
        const auto& boxes = ui.MessageBoxes();
        const bool once = ui.QuitCode() == 0 && boxes.size() == 2 &&
                          boxes[0].find("The FolderItem was NIL!") != std::string::npos &&
                          boxes[1].find("You must call InitPrefFile to") != std::string::npos;
        if (!once)
            for (const auto& box : boxes) std::cerr << "[" << box << "]\n";
        return once;
    });
    if (!told) GTEST_SKIP() << "only root can run as a user that the password database lacks";
    EXPECT_TRUE(*told);
}

// A signal that asks the program to end (a logout that ends programs so, a closed terminal,
// Ctrl+C) does what the quit item does: the main window closes and saves, also while the beat
// plays, and the run ends with 0.
class QuitSignal : public BrevolaTest, public ::testing::WithParamInterface<int> {
protected:
    QuitSignal() { platform::QuitSignals::Install(); }
    ~QuitSignal() override { platform::QuitSignals::Uninstall(); }

    void ExpectSavedAndEnded(int cycleLength)
    {
        EXPECT_EQ(ui.QuitCode(), 0);
        EXPECT_TRUE(platform::WindowRegistry::Windows().empty());
        XMLPreferences::prefs.reset();
        XMLPreferences::prefFile.reset();
        InitPrefFile("bv-settings.xml");
        EXPECT_EQ(GetPrefInteger("cycle_length", 0), cycleLength);
    }
};

TEST_P(QuitSignal, ClosesTheMainWindowWhichSaves)
{
    ASSERT_EQ(Start(), 0);
    Advance(600);
    ASSERT_TRUE(ui.MoveSlider(*instance::Window1()->Slider3, 7));
    ASSERT_TRUE(ui.Click(*instance::Window1()->PushButton1));
    Advance(1500);
    ASSERT_TRUE(instance::Window1()->Timer1->Enabled());

    ASSERT_EQ(::raise(GetParam()), 0);
    Advance(0);
    ExpectSavedAndEnded(7);
}

// While a message box is open no handler may run: the close waits for the box, and comes.
TEST_P(QuitSignal, WaitsForAnOpenMessageBox)
{
    WriteSettings([] { SetPrefString("volume", "loud"); });
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(ui.MoveSlider(*instance::Window1()->Slider3, 5));
    bool heldBack = false;
    ui.HoldNextMessageBox(1000, [&] {
        ::raise(GetParam());
        heldBack = platform::QuitSignals::Dispatch();
    });
    Advance(600);  // the stored volume is of another kind: a box at 500 ms
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_TRUE(heldBack);
    EXPECT_FALSE(ui.QuitCode());

    Advance(0);
    ExpectSavedAndEnded(5);
}

INSTANTIATE_TEST_SUITE_P(TermHupInt, QuitSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The first signal only asks; when the program does not end (a box waits for a user who has
// left), the second ends it at once, whichever of the three each is.
TEST(QuitSignalsDeathTest, ASecondSignalEndsTheProcessAtOnce)
{
    for (const auto& [first, second] : {std::pair{SIGTERM, SIGTERM}, std::pair{SIGINT, SIGINT},
                                        std::pair{SIGINT, SIGHUP}, std::pair{SIGHUP, SIGTERM}}) {
        EXPECT_EXIT(
            {
                platform::QuitSignals::Install();
                ::raise(first);
                ::raise(second);
                ::_exit(0);
            },
            ::testing::KilledBySignal(second), "")
            << sigabbrev_np(first) << " then " << sigabbrev_np(second);
    }
}

// nohup, or a shell's background job, started the program with the signal ignored: it stays so.
TEST(QuitSignals, ASignalIgnoredAtStartStaysIgnored)
{
    platform::Application::Reset();
    struct sigaction before {};
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &before);
    platform::QuitSignals::Install();
    ::raise(SIGHUP);
    EXPECT_FALSE(platform::QuitSignals::Dispatch());
    EXPECT_FALSE(platform::Application::QuitCode());
    platform::QuitSignals::Uninstall();
    struct sigaction now {};
    ::sigaction(SIGHUP, &before, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
}

}  // namespace
}  // namespace brevola::test
