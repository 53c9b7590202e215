// The order in which a window and a container are built and opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

// Records each build step of the window and its container so the test can compare the exact order.
std::vector<std::string> g_log;

// A container whose own Layout fixes its width at 176. It adds one "bb" button in CreateControls
// and three more in Event_Open; under the shared name these take indices 1 to 3.
class Row : public platform::ContainerControl {
public:
    std::shared_ptr<platform::BevelButton> bb;

    void Layout() override
    {
        g_log.push_back("row.Layout");
        SetWidth(176);
    }
    void CreateControls() override
    {
        g_log.push_back("row.CreateControls");
        bb = std::make_shared<platform::BevelButton>();
        AddControl("bb", bb);
        // Open is assigned after AddControl yet still runs, because controls are opened only after
        // the container's CreateControls finishes.
        bb->Open = [] { g_log.push_back("bb0.Open"); };
    }
    void Event_Open() override
    {
        g_log.push_back("row.Event_Open");
        for (int i = 2; i <= 4; ++i) AddControl("bb", std::make_shared<platform::BevelButton>());
    }
};

class BuiltWindow : public platform::Window {
public:
    std::shared_ptr<platform::Slider> Slider1;
    std::shared_ptr<Row> row1;
    std::shared_ptr<platform::CheckBox> CheckBox1;
    std::shared_ptr<platform::Timer> Timer1;
    // Built with the object, before Layout runs, so Layout can assign it and the test can compare
    // the pointer.
    std::shared_ptr<platform::MenuBar> bar = std::make_shared<platform::MenuBar>();
    BuiltWindow* selfDuringOpen = nullptr;
    int controlsAtOpen = 0;
    // Starts true so the test proves that Event_Open really overwrote it.
    bool timerRanDuringOpen = true;

    BuiltWindow() { g_log.push_back("constructor"); }

    void Layout() override
    {
        g_log.push_back("Layout");
        SetMenuBar(bar);
        SetTitle("Built");
        SetWidth(300);
        SetHeight(200);
    }
    void CreateControls() override
    {
        g_log.push_back("CreateControls");
        Slider1 = std::make_shared<platform::Slider>();
        AddControl("Slider1", Slider1);
        Slider1->SetMinimum(1);
        Slider1->SetMaximum(240);
        // Set before ValueChanged is assigned, so no handler runs; the test expects no
        // Slider1_ValueChanged entry at all.
        Slider1->SetValue(60);
        Slider1->ValueChanged = [] { g_log.push_back("Slider1_ValueChanged"); };
        Slider1->Open = [] { g_log.push_back("Slider1.Open"); };

        row1 = std::make_shared<Row>();
        AddControl("row1", row1);
        row1->SetLeft(61);
        row1->Open = [] { g_log.push_back("row1.Open"); };

        CheckBox1 = std::make_shared<platform::CheckBox>();
        AddControl("CheckBox1", CheckBox1);
        CheckBox1->Open = [this] {
            g_log.push_back("CheckBox1.Open");
            // Changing the value inside Open raises Action at once, which puts CheckBox1_Action
            // between CheckBox1.Open and the window's Event_Open.
            CheckBox1->SetValue(true);
        };
        CheckBox1->Action = [] { g_log.push_back("CheckBox1_Action"); };

        Timer1 = std::make_shared<platform::Timer>();
        AddControl("Timer1", Timer1);
        // The timer's Open is not hooked, so it leaves no entry in the build log. It must not be
        // running yet during Event_Open, but must be running afterwards.
        Timer1->SetMode(2);
        Timer1->SetPeriod(10);
        Timer1->Action = [] { g_log.push_back("Timer1_Action"); };
    }
    void Event_Open() override
    {
        g_log.push_back("Event_Open");
        // Calling Accessor from inside the window's own Event_Open must return this window, so
        // registration has to happen before Event_Open.
        selfDuringOpen = platform::Accessor<BuiltWindow>().get();
        controlsAtOpen = static_cast<int>(row1->Controls().size());
        timerRanDuringOpen = Timer1->Running();
    }
};

class BuildOrderTest : public ::testing::Test {
protected:
    BuildOrderTest() { g_log.clear(); }
    platform::headless::HeadlessBackend backend;
};

TEST_F(BuildOrderTest, WindowIsBuiltInTheFixedOrder)
{
    auto window = platform::Accessor<BuiltWindow>();
    // Controls open in the order they were added. The container is finished whole before the next
    // sibling opens: its Layout, CreateControls, its child's Open and its Event_Open all come
    // before row1.Open. The window's Event_Open comes last.
    const std::vector<std::string> expected = {
        "constructor",        "Layout",         "CreateControls",   "row.Layout",
        "row.CreateControls", "Slider1.Open",   "bb0.Open",         "row.Event_Open",
        "row1.Open",          "CheckBox1.Open", "CheckBox1_Action", "Event_Open",
    };
    EXPECT_EQ(g_log, expected);
}

TEST_F(BuildOrderTest, LayoutValuesRunNoHandlerAndContainerPlacementWins)
{
    auto window = platform::Accessor<BuiltWindow>();
    EXPECT_EQ(window->Slider1->Value(), 60);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Slider1_ValueChanged"), 0);
    // Left 61 comes from the window's CreateControls. Width 176 comes from the row's own Layout,
    // which runs afterwards and sets only the width.
    EXPECT_EQ(window->row1->Left(), 61);
    EXPECT_EQ(window->row1->Width(), 176);
    EXPECT_EQ(window->MenuBar(), window->bar);
}

TEST_F(BuildOrderTest, ContainerOpensBeforeItsWindowAndItsArrayIsComplete)
{
    auto window = platform::Accessor<BuiltWindow>();
    // One button from CreateControls plus three from the row's Event_Open; all four exist before
    // the window's Event_Open reads the count.
    EXPECT_EQ(window->controlsAtOpen, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(window->row1->Find<platform::BevelButton>("bb", i), nullptr) << i;
}

TEST_F(BuildOrderTest, WindowIsRegisteredDuringItsOwnOpenAndTimersWaitForIt)
{
    auto window = platform::Accessor<BuiltWindow>();
    EXPECT_EQ(window->selfDuringOpen, window.get());
    EXPECT_FALSE(window->timerRanDuringOpen);
    EXPECT_TRUE(window->Timer1->Running());
}

}  // namespace
