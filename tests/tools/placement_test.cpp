/*
 * Runs the whole program to check where the tool windows land at start-up and that their keys stay
 * local. With "show_all_windows" stored, start-up places the practice timer, the tuning window and
 * the full-screen window around the main window after it has been moved by the user. Pressing a
 * shortcut key in a tool window must change nothing in the main window, while the same key pressed
 * in the main window still acts there.
 */
#include <gtest/gtest.h>

#include "menubar/menubar1.h"
#include "metronome/fswindow.h"
#include "metronome/window1.h"
#include "settings/xmlpreferences.h"
#include "support/brevolatest.h"
#include "tools/aboutwindow.h"
#include "tools/ptimer.h"
#include "tools/tuningwindow.h"

namespace brevola::test {
namespace {

class PlacementTest : public BrevolaTest {};

// The main window stands at left 100, top 50, 300 wide and 581 high (four beats: one row of
// accent buttons) before the application opens; the practice timer is 117 high.
TEST_F(PlacementTest, ShowAllPlacesTheToolWindowsAroundTheMainWindow)
{
    // Writes the setting to disk, then reopens the store before the main window is made, so the
    // window reads it the way a real start-up would.
    WriteSettings([] { SetPrefBoolean("show_all_windows", true); });
    InitPrefFile("bv-settings.xml");
    const auto main = instance::Window1();
    ASSERT_TRUE(main->UserMove(100, 50));
    ASSERT_EQ(main->Height(), 581);
    ASSERT_EQ(main->Width(), 300);

    ASSERT_EQ(Start(), 0);
    ASSERT_EQ(instance::Window1(), main) << "the application's Open finds the one main window";

    struct Expected {
        platform::Window* window;
        int left, top;
    };
    // Each spot follows from the main window: the timer at left 100 + 300 = 400, top 50. The
    // tuning window goes below the main window at top 50 + 581 = 631. The full-screen window goes
    // below the timer at top 50 + 117 = 167.
    const Expected placed[] = {
        {main.get(), 100, 50},
        {instance::ptimer().get(), 400, 50},
        {instance::tuningWindow().get(), 100, 631},
        {instance::fswindow().get(), 400, 167},
    };
    for (const auto& e : placed) {
        SCOPED_TRACE(e.window->Title());
        EXPECT_TRUE(e.window->Visible());
        EXPECT_EQ(e.window->Left(), e.left);
        EXPECT_EQ(e.window->Top(), e.top);
    }
    EXPECT_EQ(instance::ptimer()->Height(), 117);
    EXPECT_TRUE(instance::MenuBar1()->Child("VantoMenu")->Child("ViewShowAllatStartup")->Checked());
    // Shows that start-up never makes the about window, not even hidden.
    EXPECT_EQ(platform::WindowRegistry::Find(typeid(aboutWindow)), nullptr) << "never at start-up";
}

// Keys typed in a tool window do not reach the main window's shortcuts.
TEST_F(PlacementTest, ToolWindowsTakeNoneOfTheMainWindowsKeys)
{
    ASSERT_EQ(Start(), 0);
    const auto main = instance::Window1();
    const auto tempo = main->Slider1->Value();
    const auto cycle = main->Slider3->Value();
    const bool running = main->Timer1->Enabled();
    std::vector<platform::Window*> tools{instance::ptimer().get(), instance::tuningWindow().get(),
                                         instance::aboutWindow().get()};
    for (auto* tool : tools) {
        tool->Show();
        // Covers every shortcut the about window lists, the space bar included. Each key must be
        // reported as not handled.
        for (const char* key : {" ", "n", "m", "b", "v", "g", "h", "x"})
            EXPECT_FALSE(ui.PressKey(*tool, key)) << tool->Title() << " key " << key;
    }
    EXPECT_EQ(main->Timer1->Enabled(), running);
    EXPECT_EQ(main->Slider1->Value(), tempo);
    EXPECT_EQ(main->Slider3->Value(), cycle);
    EXPECT_EQ(instance::ptimer()->ssbutton->Caption(), "Start");

    // Shows that the "n" key does act when pressed in the main window, so the unchanged values
    // above come from where the key was pressed, not from a dead key.
    ui.PressKey(*main, "n");
    EXPECT_EQ(main->Slider1->Value(), tempo + 1) << "the same key acts in the main window";
}

}  // namespace
}  // namespace brevola::test
