// A window's geometry between the system's code, the model and the window system.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/headless/headlessbackend.h"
#include "platform/ui/ui.h"

namespace {

using platform::Property;

// What the model tells the backend of a window's geometry and of its controls.
class RecordingBackend : public platform::headless::HeadlessBackend {
public:
    std::vector<Property> geometryAsked;
    std::map<const platform::Control*, std::vector<Property>> controlChanges;

    void WindowChanged(platform::Window& window, Property property) override
    {
        if (property == Property::Left || property == Property::Top ||
            property == Property::Width || property == Property::Height)
            geometryAsked.push_back(property);
        HeadlessBackend::WindowChanged(window, property);
    }
    void ControlChanged(platform::Control& control, Property property) override
    {
        controlChanges[&control].push_back(property);
        HeadlessBackend::ControlChanged(control, property);
    }
};

// A resizable view: a panel on all four edges, a bar on the bottom, left and right.
class View : public platform::Window {
public:
    std::shared_ptr<platform::Rectangle> Panel = std::make_shared<platform::Rectangle>();
    std::shared_ptr<platform::ProgressBar> Bar = std::make_shared<platform::ProgressBar>();

    void Layout() override
    {
        SetWidth(455);
        SetHeight(400);
    }
    void CreateControls() override
    {
        AddControl("Panel", Panel);
        Place(*Panel, 13, 14, 429, 347);
        Panel->SetLockRight(true);
        Panel->SetLockBottom(true);
        AddControl("Bar", Bar);
        Place(*Bar, 13, 366, 429, 14);
        Bar->SetLockTop(false);
        Bar->SetLockRight(true);
        Bar->SetLockBottom(true);
    }

private:
    static void Place(platform::RectControl& c, int left, int top, int width, int height)
    {
        c.SetLeft(left);
        c.SetTop(top);
        c.SetWidth(width);
        c.SetHeight(height);
    }
};

class WindowGeometryTest : public ::testing::Test {
protected:
    WindowGeometryTest() { view->Build(); }

    RecordingBackend backend;
    std::shared_ptr<View> view = std::make_shared<View>();
};

// A drag of the top-left corner reported by the window system: the model takes it in, the
// controls follow once, and the backend is asked for nothing (it would send the window back);
// what the system's code sets it is asked for.
TEST_F(WindowGeometryTest, WhereTheWindowSystemPutsAWindowIsTakenInAndNotAskedBack)
{
    backend.geometryAsked.clear();
    backend.controlChanges.clear();
    ASSERT_TRUE(view->UserResize(535, 500));
    ASSERT_TRUE(view->UserMove(170, 120));

    EXPECT_TRUE(backend.geometryAsked.empty());
    EXPECT_EQ(view->Left(), 170);
    EXPECT_EQ(view->Top(), 120);
    EXPECT_EQ(view->Width(), 535);
    EXPECT_EQ(view->Height(), 500);
    EXPECT_EQ(view->Panel->Width(), 509);
    EXPECT_EQ(view->Panel->Height(), 447);
    EXPECT_EQ(view->Bar->Top(), 466);
    EXPECT_EQ(backend.controlChanges[view->Panel.get()],
              (std::vector<Property>{Property::Width, Property::Height}));
    EXPECT_EQ(backend.controlChanges[view->Bar.get()],
              (std::vector<Property>{Property::Width, Property::Top}));

    // What the system's code sets is asked for, once each.
    view->SetTop(50);
    view->SetLeft(400);
    view->SetHeight(450);
    view->SetHeight(450);
    EXPECT_EQ(backend.geometryAsked,
              (std::vector<Property>{Property::Top, Property::Left, Property::Height}));
}

}  // namespace
