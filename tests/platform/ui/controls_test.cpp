// What the controls do when code or the user changes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

class ControlsTest : public ::testing::Test {
protected:
    // Holds only the headless backend that delivers simulated user input.
    platform::headless::HeadlessBackend backend;
};

// kept is the Value expected after SetValue, and raised is the number of ValueChanged events
// expected.
struct SliderCase {
    const char* what;
    int minimum, maximum, start, set;
    int kept;
    int raised;
};

TEST_F(ControlsTest, SliderClampsAndRaisesOnlyWhenTheKeptValueChanges)
{
    // Values outside the range are clamped, and the event follows the kept value, not the
    // requested one. For example, 300 on 1..240 is kept as 240, which differs from 60, so one
    // event fires. 65 on 1..64 with the slider already at 64 clamps back to 64, so no event fires.
    // 0 on a range from 1 is kept as 1, which equals the start, so again no event.
    const SliderCase cases[] = {
        {"inside the range", 1, 240, 60, 90, 90, 1},
        {"same value", 1, 240, 60, 60, 60, 0},
        {"past the top", 1, 240, 60, 300, 240, 1},
        {"past the bottom", 1, 240, 60, -5, 1, 1},
        {"past the top, already at it", 1, 64, 64, 65, 64, 0},
        {"zero on a range from 1", 1, 240, 1, 0, 1, 0},
        {"volume range", 0, 100, 100, 80, 80, 1},
    };
    for (const auto& c : cases) {
        platform::Slider slider;
        slider.SetMinimum(c.minimum);
        slider.SetMaximum(c.maximum);
        slider.SetValue(c.start);
        int raised = 0;
        // Installed after the start value is set, so only the second SetValue is counted.
        slider.ValueChanged = [&] { ++raised; };
        slider.SetValue(c.set);
        EXPECT_EQ(slider.Value(), c.kept) << c.what;
        EXPECT_EQ(raised, c.raised) << c.what;
    }
}

TEST_F(ControlsTest, SliderRangeChangeClampsTheValueOnlyWhenNeeded)
{
    platform::Slider slider;
    slider.SetMaximum(100);
    slider.SetValue(50);
    std::vector<int> seen;
    slider.ValueChanged = [&] { seen.push_back(slider.Value()); };
    // 50 stays inside both 10..80 ranges, so no event fires. Lowering the maximum to 40 moves the
    // value to 40, and the handler already reads 40. Raising the minimum to 45, above that
    // maximum, moves it to 45.
    slider.SetMaximum(80);
    slider.SetMinimum(10);
    EXPECT_TRUE(seen.empty());
    slider.SetMaximum(40);
    slider.SetMinimum(45);
    EXPECT_EQ(seen, (std::vector<int>{40, 45}));
}

TEST_F(ControlsTest, ToggleBevelButtonFlipsBeforeActionOnAClickOnly)
{
    struct Case {
        int buttonType;
        std::vector<bool> valuesSeenInAction;
    };
    // Button type 1 flips its value before Action runs, so the first click sees true and the
    // second sees false. Type 0 never flips.
    const Case cases[] = {{1, {true, false}}, {0, {false, false}}};
    for (const auto& c : cases) {
        platform::BevelButton button;
        button.SetButtonType(c.buttonType);
        std::vector<bool> seen;
        button.Action = [&] { seen.push_back(button.Value()); };
        EXPECT_TRUE(backend.Click(button));
        EXPECT_TRUE(backend.Click(button));
        EXPECT_EQ(seen, c.valuesSeenInAction) << "ButtonType " << c.buttonType;
        // Setting the value from code must not raise Action for either button type.
        button.SetValue(true);
        EXPECT_EQ(seen.size(), 2u) << "SetValue from code raised Action";
    }
}

TEST_F(ControlsTest, CheckBoxRaisesActionWhenItsValueChanges)
{
    platform::CheckBox box;
    std::vector<bool> seen;
    box.Action = [&] { seen.push_back(box.Value()); };
    // The first call leaves the value unchanged and raises nothing. Setting true raises one
    // Action, and setting true again raises none. The click flips the value back to false and
    // raises the second Action.
    box.SetValue(false);
    box.SetValue(true);
    box.SetValue(true);
    backend.Click(box);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(box.State(), 0);
}

TEST_F(ControlsTest, PushRaisesActionAsAClickDoes)
{
    platform::PushButton button;
    int actions = 0;
    button.Action = [&] { ++actions; };
    // A Push from code and a user click must each raise Action once.
    button.Push();
    backend.Click(button);
    EXPECT_EQ(actions, 2);
}

TEST_F(ControlsTest, MouseUpFollowsOnlyAHandledMouseDown)
{
    // Runs once with a MouseDown that claims the press and once with one that declines it.
    for (bool handled : {true, false}) {
        platform::StaticText text;
        std::vector<std::string> log;
        text.MouseDown = [&](int x, int y) {
            log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
            return handled;
        };
        text.MouseUp = [&](int x, int y) {
            log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        };
        EXPECT_EQ(backend.Press(text, 3, 4), handled);
        // MouseUp is delivered, and Release returns true, only when MouseDown returned true.
        EXPECT_EQ(backend.Release(text, 5, 6), handled);
        std::vector<std::string> expected = {"down 3,4"};
        if (handled) expected.push_back("up 5,6");
        EXPECT_EQ(log, expected) << "MouseDown returned " << handled;
        EXPECT_FALSE(backend.Release(text, 5, 6)) << "a second release without a press";
    }
}

TEST_F(ControlsTest, UserCannotReachAHiddenOrDisabledControl)
{
    struct Case {
        const char* what;
        bool visible, enabled, parentVisible;
    };
    // Each case must block the user's click. A hidden panel blocks its child even when the child
    // itself is visible and enabled.
    const Case cases[] = {
        {"hidden", false, true, true},
        {"disabled", true, false, true},
        {"on a hidden parent", true, true, false},
    };
    for (const auto& c : cases) {
        platform::Rectangle panel;
        panel.SetVisible(c.parentVisible);
        platform::PushButton button;
        button.SetParent(&panel);
        button.SetVisible(c.visible);
        button.SetEnabled(c.enabled);
        int actions = 0;
        button.Action = [&] { ++actions; };
        EXPECT_FALSE(backend.Click(button)) << c.what;
        // Push from code still raises Action in all three cases.
        button.Push();
        EXPECT_EQ(actions, 1) << c.what << ": code still pushes it";
    }
}

TEST_F(ControlsTest, ControlArrayTakesTheNextIndexUnderAnExistingName)
{
    platform::Window window;
    auto first = std::make_shared<platform::BevelButton>();
    // The first button under "bb" keeps its own index 0. Each later button is also set to 0, but
    // AddControl gives it the next free index under that name, so they become 1, 2 and 3.
    first->SetIndex(0);
    window.AddControl("bb", first);
    std::vector<std::shared_ptr<platform::BevelButton>> more;
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<platform::BevelButton>();
        button->SetIndex(0);  // as the argument-less constructor leaves it
        window.AddControl("bb", button);
        more.push_back(button);
    }
    auto other = std::make_shared<platform::PushButton>();
    other->SetIndex(5);
    // "solo" is a new name, so the button keeps its own index 5.
    window.AddControl("solo", other);

    EXPECT_EQ(first->Index(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(more[i]->Index(), i + 1);
        EXPECT_EQ(window.Find<platform::BevelButton>("bb", i + 1), more[i]);
    }
    EXPECT_EQ(window.FindControl("solo", 5), other);
    // The lookup without an index finds nothing, because the only "solo" has index 5.
    EXPECT_EQ(window.FindControl("solo"), nullptr);
    // Find checks the class as well as the name and index, so asking for a PushButton under "bb"
    // gives null.
    EXPECT_EQ(window.Find<platform::PushButton>("bb"), nullptr) << "wrong class";
    EXPECT_EQ(first->Owner(), &window);
    EXPECT_EQ(first->OwnerWindow(), &window);
}

struct LockCase {
    const char* what;
    bool left, top, right, bottom;
    int expectLeft, expectTop, expectWidth, expectHeight;
};

TEST_F(ControlsTest, WindowResizeMovesAndStretchesControlsByTheirLockEdges)
{
    // The window grows by 40 x 28; every control starts at 10, 20, 100 x 30.
    const LockCase cases[] = {
        {"left, top", true, true, false, false, 10, 20, 100, 30},
        {"right only", false, false, true, false, 50, 20, 100, 30},
        {"left and right", true, false, true, false, 10, 20, 140, 30},
        {"bottom only", true, false, false, true, 10, 48, 100, 30},
        {"top and bottom", true, true, false, true, 10, 20, 100, 58},
        {"left, right, bottom", true, false, true, true, 10, 48, 140, 30},
        {"none: keeps its top and left", false, false, false, false, 10, 20, 100, 30},
        {"all four", true, true, true, true, 10, 20, 140, 58},
    };
    // The window grows from 300 x 581 to 340 x 609. Locking an edge keeps its distance from the
    // matching window edge. For example, right only moves the left edge 10 to 50, left and right
    // stretches the width 100 to 140, and bottom only moves the top 20 to 48.
    for (const auto& c : cases) {
        platform::Window window;
        window.SetWidth(300);
        window.SetHeight(581);
        auto control = std::make_shared<platform::StaticText>();
        window.AddControl("c", control);
        control->SetLeft(10);
        control->SetTop(20);
        control->SetWidth(100);
        control->SetHeight(30);
        // Lock edges are set after the geometry and before the resize, so only the resize below
        // moves the control.
        control->SetLockLeft(c.left);
        control->SetLockTop(c.top);
        control->SetLockRight(c.right);
        control->SetLockBottom(c.bottom);
        // Resizing from code applies the lock edges just as a user resize would.
        window.SetWidth(340);
        window.SetHeight(609);
        EXPECT_EQ(control->Left(), c.expectLeft) << c.what;
        EXPECT_EQ(control->Top(), c.expectTop) << c.what;
        EXPECT_EQ(control->Width(), c.expectWidth) << c.what;
        EXPECT_EQ(control->Height(), c.expectHeight) << c.what;
    }
}

TEST_F(ControlsTest, ContainerControlsFollowTheContainersLockEdges)
{
    platform::Window window;
    auto container = std::make_shared<platform::ContainerControl>();
    window.AddControl("box", container);
    container->SetWidth(100);
    container->SetHeight(100);
    container->SetLockBottom(true);  // stretches with the window's height
    auto inner = std::make_shared<platform::PushButton>();
    container->AddControl("inner", inner);
    inner->SetTop(70);
    inner->SetLockTop(false);
    inner->SetLockBottom(true);
    // The window grows by 16 from whatever its default height is.
    window.SetHeight(window.Height() + 16);
    // The container stretches 100 to 116, and the inner button, locked to the bottom only, moves
    // down by the same 16, from 70 to 86, following the container's bottom.
    EXPECT_EQ(container->Height(), 116);
    EXPECT_EQ(inner->Top(), 86);
    // A control inside a container still reports the outer window as its owner window.
    EXPECT_EQ(inner->OwnerWindow(), &window);
}

TEST_F(ControlsTest, UserResizeKeepsWithinTheMinimumAndMaximum)
{
    platform::Window window;
    window.SetMinWidth(64);
    window.SetMinHeight(64);
    window.SetMaxWidth(500);
    window.SetMaxHeight(400);
    // The requested 10 x 1000 is clamped to the minimum width 64 and the maximum height 400.
    backend.Resize(window, 10, 1000);
    EXPECT_EQ(window.Width(), 64);
    EXPECT_EQ(window.Height(), 400);
}

}  // namespace
