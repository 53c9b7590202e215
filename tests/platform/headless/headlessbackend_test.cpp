// The headless backend: its clock, what it records, and what the model tells a backend.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/msgbox.h"
#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

using platform::headless::HeadlessBackend;

// Advance takes milliseconds: 5 plus 0.5 gives 5500 microseconds past the start. The two reads in
// a row show that reading the clock does not move it.
TEST(HeadlessBackendTest, ClockStartsAtAFixedNonZeroValueAndMovesOnlyOnAdvance)
{
    HeadlessBackend backend;
    EXPECT_GT(HeadlessBackend::kStartMicroseconds, 0);
    EXPECT_EQ(platform::Microseconds(), HeadlessBackend::kStartMicroseconds);
    EXPECT_EQ(platform::Microseconds(), HeadlessBackend::kStartMicroseconds);
    backend.Advance(5);
    backend.Advance(0.5);
    EXPECT_EQ(platform::Microseconds(), HeadlessBackend::kStartMicroseconds + 5500);
}

// Message boxes and URLs go into separate lists, each in call order. Now() still equals the start
// value, so showing either one costs no virtual time.
TEST(HeadlessBackendTest, RecordsMessageBoxesAndURLsWithoutTime)
{
    HeadlessBackend backend;
    platform::MsgBox("first");
    platform::ShowURL("https://example.org/");
    platform::MsgBox("second");
    EXPECT_EQ(backend.MessageBoxes(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(backend.URLs(), (std::vector<std::string>{"https://example.org/"}));
    EXPECT_EQ(backend.Now(), HeadlessBackend::kStartMicroseconds);
}

// The hold is given in milliseconds, so 1500 becomes 1'500'000 microseconds. The second box adds
// nothing, which shows the hold is used up by one box.
TEST(HeadlessBackendTest, HeldMessageBoxTakesItsVirtualTimeOnce)
{
    HeadlessBackend backend;
    backend.HoldNextMessageBox(1500);
    platform::MsgBox("held");
    platform::MsgBox("not held");
    EXPECT_EQ(backend.Now(), HeadlessBackend::kStartMicroseconds + 1'500'000);
}

// Backends stack: each one becomes current when it is constructed and puts the previous one back
// when it is destroyed. With no backend alive, the current one is nullptr.
TEST(HeadlessBackendTest, InstallsItselfAndRestoresThePreviousBackend)
{
    EXPECT_EQ(platform::CurrentBackend(), nullptr);
    {
        HeadlessBackend outer;
        {
            HeadlessBackend inner;
            EXPECT_EQ(platform::CurrentBackend(), &inner);
        }
        EXPECT_EQ(platform::CurrentBackend(), &outer);
    }
    EXPECT_EQ(platform::CurrentBackend(), nullptr);
}

TEST(HeadlessBackendTest, ClickTextPressesAndReleases)
{
    // MouseDown returns true here, and the test expects ClickText to report true and to call the
    // two handlers in press-then-release order.
    HeadlessBackend backend;
    platform::StaticText text;
    std::vector<std::string> log;
    text.MouseDown = [&](int, int) {
        log.push_back("down");
        return true;
    };
    text.MouseUp = [&](int, int) { log.push_back("up"); };
    EXPECT_TRUE(backend.ClickText(text));
    EXPECT_EQ(log, (std::vector<std::string>{"down", "up"}));
}

// Records what the model reports, so the contract the Qt backend relies on is pinned down.
class RecordingBackend : public HeadlessBackend {
public:
    std::vector<std::string> log;
    void WindowCreated(platform::Window& w) override
    {
        log.push_back("WindowCreated " + w.Title());
    }
    void WindowOpened(platform::Window&) override { log.push_back("WindowOpened"); }
    void WindowShown(platform::Window&) override { log.push_back("WindowShown"); }
    void WindowClosed(platform::Window&) override { log.push_back("WindowClosed"); }
    // Only Height is logged, so other window property reports stay out of the expected list.
    void WindowChanged(platform::Window&, platform::Property p) override
    {
        if (p == platform::Property::Height) log.push_back("WindowChanged Height");
    }
    void ControlCreated(platform::Control& c) override
    {
        log.push_back("ControlCreated " + c.Name());
    }
    // Only Caption and Top are logged: the button's caption change after it is added, and the
    // bottom control's move when the window grows.
    void ControlChanged(platform::Control& c, platform::Property p) override
    {
        if (p == platform::Property::Caption || p == platform::Property::Top)
            log.push_back("ControlChanged " + c.Name());
    }
    void TimerChanged(platform::Timer& t, bool restart) override
    {
        // The base class is called first so its timer handling still runs. The entry records the
        // timer's state after that call.
        HeadlessBackend::TimerChanged(t, restart);
        log.push_back(std::string("TimerChanged ") + (t.Running() ? "running" : "stopped") +
                      (restart ? " restart" : ""));
    }
};

class Notified : public platform::Window {
public:
    std::shared_ptr<platform::PushButton> PushButton1;
    std::shared_ptr<platform::ContainerControl> box;
    std::shared_ptr<platform::Timer> Timer1;
    Notified() { SetTitle("Notified"); }
    void CreateControls() override
    {
        PushButton1 = std::make_shared<platform::PushButton>();
        // This caption is set before AddControl and produces no ControlChanged entry. Only the
        // SetCaption after adding is reported.
        PushButton1->SetCaption("before adding");
        AddControl("PushButton1", PushButton1);
        PushButton1->SetCaption("Start");
        box = std::make_shared<platform::ContainerControl>();
        AddControl("box", box);
        // A control added to a container is announced too, right after the container.
        box->AddControl("inner", std::make_shared<platform::BevelButton>());
        auto bottom = std::make_shared<platform::StaticText>();
        AddControl("bottom", bottom);
        // The control is locked to the bottom and not the top. When Event_Open adds 16 to the
        // height, its Top changes and it reports "ControlChanged bottom".
        bottom->SetLockTop(false);
        bottom->SetLockBottom(true);
        Timer1 = std::make_shared<platform::Timer>();
        AddControl("Timer1", Timer1);
        // The period is set while the window is not yet open, so the timer reports stopped. It
        // reports "running restart" once the window opens.
        Timer1->SetPeriod(100);
    }
    void Event_Open() override { SetHeight(Height() + 16); }
};

TEST(BackendContractTest, ModelAnnouncesBeforeItReportsChanges)
{
    RecordingBackend backend;
    auto window = platform::Accessor<Notified>();
    const std::vector<std::string> expected = {
        "WindowCreated Notified", "ControlCreated PushButton1", "ControlChanged PushButton1",
        "ControlCreated box",     "ControlCreated inner",       "ControlCreated bottom",
        "ControlCreated Timer1",
        "TimerChanged stopped",  // waits for the window to open
        "WindowChanged Height",   "ControlChanged bottom",      "TimerChanged running restart",
        "WindowOpened",
    };
    // A new timer runs on its own until it joins the window: leave those reports out.
    std::vector<std::string> log;
    // Before Timer1 is created, TimerChanged entries come from a timer outside the window, so they
    // are dropped. All other entries are kept. rfind(…, 0) != 0 means the entry does not start
    // with "TimerChanged".
    bool timerAdded = false;
    for (const auto& entry : backend.log) {
        timerAdded = timerAdded || entry == "ControlCreated Timer1";
        if (timerAdded || entry.rfind("TimerChanged", 0) != 0) log.push_back(entry);
    }
    EXPECT_EQ(log, expected);

    // The log is cleared so only the reports for Show, Reset and the close box are compared. The
    // timer's stop is reported before WindowClosed.
    backend.log.clear();
    window->Show();
    window->Timer1->Reset();
    backend.CloseBox(*window);
    EXPECT_EQ(backend.log, (std::vector<std::string>{"WindowShown", "TimerChanged running restart",
                                                     "TimerChanged stopped", "WindowClosed"}));
}

}  // namespace
