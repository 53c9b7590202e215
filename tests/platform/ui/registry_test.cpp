// The single-instance windows and their accessors.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

// Layout hides the window and places it at 10, 20, which lets the tests see whether Accessor shows
// or moves it. The counters record how often Event_Open and Event_Close run.
class ToolWindow : public platform::Window {
public:
    std::shared_ptr<platform::PushButton> PushButton1;
    int opens = 0;
    int closes = 0;
    ToolWindow* seenDuringClose = nullptr;

    void Layout() override
    {
        SetVisible(false);
        SetLeft(10);
        SetTop(20);
    }
    void CreateControls() override
    {
        PushButton1 = std::make_shared<platform::PushButton>();
        AddControl("PushButton1", PushButton1);
        PushButton1->SetCaption("Play");
    }
    void Event_Open() override { ++opens; }
    void Event_Close() override
    {
        ++closes;
        // Records what Accessor returns while the close is in progress; the test expects the
        // closing window itself, not a new one.
        seenDuringClose = platform::Accessor<ToolWindow>().get();
    }
};

class OtherWindow : public platform::Window {};

class RegistryTest : public ::testing::Test {
protected:
    platform::headless::HeadlessBackend backend;
};

TEST_F(RegistryTest, OneInstancePerClassReturnedUnchanged)
{
    auto first = platform::Accessor<ToolWindow>();
    first->PushButton1->SetCaption("Stop");
    first->SetLeft(400);
    // The second Accessor call must return the same instance, opened only once and keeping the
    // changed caption and position.
    auto again = platform::Accessor<ToolWindow>();
    EXPECT_EQ(first, again);
    EXPECT_EQ(again->opens, 1);
    EXPECT_EQ(again->PushButton1->Caption(), "Stop");
    // Both pointers are cast to Window so that windows of two different classes can be compared.
    EXPECT_NE(std::static_pointer_cast<platform::Window>(platform::Accessor<OtherWindow>()),
              std::static_pointer_cast<platform::Window>(first));
}

TEST_F(RegistryTest, AccessorNeverShowsHidesOrMoves)
{
    auto window = platform::Accessor<ToolWindow>();
    // Still hidden, as Layout left it; Accessor does not show the window.
    EXPECT_FALSE(window->Visible());
    window->Show();
    window->SetTop(300);
    window = platform::Accessor<ToolWindow>();
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->Top(), 300);
    EXPECT_EQ(window->Left(), 10);
}

TEST_F(RegistryTest, ClosingEndsTheWindowAndTheNextAccessCreatesAFreshOne)
{
    auto window = platform::Accessor<ToolWindow>();
    window->Show();
    window->PushButton1->SetCaption("Stop");
    EXPECT_TRUE(backend.CloseBox(*window));
    EXPECT_EQ(window->closes, 1);
    EXPECT_EQ(window->seenDuringClose, window.get()) << "still registered during its Close";
    EXPECT_TRUE(window->IsClosed());
    // After closing, clicks are refused and a second close box press returns false without a
    // second Event_Close.
    EXPECT_FALSE(backend.Click(*window->PushButton1)) << "a closed window takes no clicks";
    EXPECT_FALSE(backend.CloseBox(*window));
    EXPECT_EQ(window->closes, 1);

    auto fresh = platform::Accessor<ToolWindow>();
    EXPECT_NE(fresh, window);
    // The fresh window is built anew, so it has Layout's hidden state and CreateControls' caption
    // "Play".
    EXPECT_EQ(fresh->PushButton1->Caption(), "Play");
    EXPECT_FALSE(fresh->Visible());
}

TEST_F(RegistryTest, WindowClosedByItsOwnButtonLivesUntilTheClickIsHandled)
{
    std::weak_ptr<ToolWindow> weak;
    std::string captionAfterClose;
    {
        auto window = platform::Accessor<ToolWindow>();
        window->Show();
        weak = window;
        auto* raw = window.get();
        // Captures a raw pointer, so the handler holds no strong reference. Once the scope ends,
        // only the registry keeps the window alive.
        window->PushButton1->Action = [raw, &captionAfterClose] {
            raw->Close();
            captionAfterClose = raw->PushButton1->Caption();
        };
    }
    ASSERT_FALSE(weak.expired());
    // The weak pointer's temporary lock ends with this statement, so during the click the registry
    // is again the only owner.
    platform::PushButton* button = weak.lock()->PushButton1.get();  // the registry alone holds it
    EXPECT_TRUE(backend.Click(*button));
    EXPECT_EQ(captionAfterClose, "Play");
    // The caption can still be read inside the handler after Close, and the window ends only after
    // the click returns.
    EXPECT_TRUE(weak.expired()) << "ended once the click was handled";
}

TEST_F(RegistryTest, RegistryListsWindowsOldestFirst)
{
    // OtherWindow is created first, so it must come first in the registry list.
    auto other = platform::Accessor<OtherWindow>();
    auto tool = platform::Accessor<ToolWindow>();
    const auto windows = platform::WindowRegistry::Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0], std::static_pointer_cast<platform::Window>(other));
    EXPECT_EQ(windows[1], std::static_pointer_cast<platform::Window>(tool));
}

}  // namespace
