/*
 * Checks the metronome's main window and full-screen view as their layout code builds them, with
 * no program start. The Window1Layout fixture makes a fresh Window1 and runs only Layout then
 * CreateControls, so its tests see the declared window properties, the control list, positions,
 * fonts, slider ranges and timers before any Open handler. Table-driven tests look each control up
 * by name and compare it row by row. Then the bottom-locked controls are checked against height
 * changes. The last two tests get the shared full-screen view through instance::fswindow and check
 * its fixed values and how it follows resizes.
 */
#include <string>
#include <vector>

#include "menubar/menubar1.h"
#include "metronome/accent_cont.h"
#include "metronome/fswindow.h"
#include "metronome/window1.h"
#include "support/brevolatest.h"

namespace brevola::test {
namespace {

// The main window built by its layout steps alone, before any Open handler.
class Window1Layout : public BrevolaTest {
protected:
    // Runs the two layout steps in this order and stops there, so each test starts from values no
    // handler has touched.
    void SetUp() override
    {
        w = std::make_shared<Window1>();
        w->Layout();
        w->CreateControls();
    }

    // Looks a control up by its name; callers treat a null result as a missing control.
    std::shared_ptr<platform::RectControl> Control(const std::string& name) const
    {
        return w->Find<platform::RectControl>(name);
    }

    // A new window for every test, so a test that resizes it cannot affect another.
    std::shared_ptr<Window1> w;
};

TEST_F(Window1Layout, WindowValues)
{
    // The menu bar must be the very object instance::MenuBar1 returns, not an equal copy.
    EXPECT_EQ(w->MenuBar(), instance::MenuBar1());
    EXPECT_EQ(w->Width(), 300);
    EXPECT_EQ(w->Height(), 609);
    EXPECT_EQ(w->Title(), "Brevola");
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(w->Resizeable());
    EXPECT_FALSE(w->LiveResize());
    EXPECT_TRUE(w->CloseButton());
    EXPECT_TRUE(w->MinimizeButton());
    EXPECT_FALSE(w->MaximizeButton());
    EXPECT_FALSE(w->FullScreen());
    EXPECT_FALSE(w->HasBackColor());
    EXPECT_EQ(w->MinWidth(), 64);
    EXPECT_EQ(w->MaxHeight(), 32000);
}

TEST_F(Window1Layout, TwentyControlsInCreationOrder)
{
    // Twenty names, counting the two timers Timer1 and setvol, which have no place on screen.
    const std::vector<std::string> expected = {
        "PushButton5", "PushButton4",  "Slider1",      "StaticText3",  "Rectangle1",
        "StaticText1", "Timer1",       "PushButton1",  "Slider3",      "StaticText2",
        "StaticText4", "ProgressBar1", "BevelButton1", "accent_cont1", "StaticText5",
        "PushButton3", "PushButton2",  "volslider",    "StaticText6",  "setvol"};
    std::vector<std::string> names;
    // Comparing whole vectors makes a reordered or extra control fail even when every name exists.
    for (const auto& control : w->Controls()) names.push_back(control->Name());
    EXPECT_EQ(names, expected);
}

// One expected row per visible control: its rectangle, its four edge locks and its tab index.
struct Placed {
    const char* name;
    int left, top, width, height;
    bool lockLeft, lockTop, lockRight, lockBottom;
    int tabIndex;
};

TEST_F(Window1Layout, PositionsSizesLocksAndTabOrder)
{
    // Eighteen rows, the twenty controls less the two timers. Rectangle1 and StaticText1 share one
    // rectangle, 19,14 and 261 by 201.
    const Placed table[] = {
        {"PushButton5", 251, 305, 29, 20, true, false, false, false, 16},
        {"PushButton4", 19, 305, 29, 20, true, false, false, false, 15},
        {"Slider1", 19, 360, 261, 33, true, false, true, false, 1},
        {"StaticText3", 72, 315, 156, 20, true, false, true, false, 8},
        {"Rectangle1", 19, 14, 261, 201, true, true, true, false, 0},
        {"StaticText1", 19, 14, 261, 201, true, true, true, false, 0},
        {"PushButton1", 100, 257, 98, 31, true, false, true, false, 0},
        {"Slider3", 19, 425, 261, 32, true, false, true, false, 3},
        {"StaticText2", 72, 334, 156, 20, true, false, true, false, 4},
        {"StaticText4", 72, 401, 156, 21, true, false, true, false, 6},
        {"ProgressBar1", 19, 218, 222, 14, true, false, true, false, 0},
        {"BevelButton1", 248, 218, 32, 14, false, false, true, false, 7},
        {"accent_cont1", 61, 481, 176, 128, true, false, true, false, 9},
        {"StaticText5", 19, 455, 261, 21, true, false, true, false, 10},
        {"PushButton3", 251, 333, 29, 20, false, false, true, false, 12},
        {"PushButton2", 19, 333, 29, 20, true, false, false, false, 11},
        {"volslider", 19, 567, 261, 32, true, false, true, true, 17},
        {"StaticText6", 71, 544, 156, 21, true, false, true, true, 18},
    };
    for (const auto& p : table) {
        SCOPED_TRACE(p.name);
        const auto c = Control(p.name);
        // ASSERT ends the whole test at the first unknown name, since the checks below would
        // dereference null.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Left(), p.left);
        EXPECT_EQ(c->Top(), p.top);
        EXPECT_EQ(c->Width(), p.width);
        EXPECT_EQ(c->Height(), p.height);
        EXPECT_EQ(c->LockLeft(), p.lockLeft);
        EXPECT_EQ(c->LockTop(), p.lockTop);
        EXPECT_EQ(c->LockRight(), p.lockRight);
        EXPECT_EQ(c->LockBottom(), p.lockBottom);
        // Tab index is not compared for Rectangle1 and ProgressBar1, so their 0 in the table is
        // never read.
        if (p.name != std::string("Rectangle1") && p.name != std::string("ProgressBar1")) {
            EXPECT_EQ(c->TabIndex(), p.tabIndex);
        }
        EXPECT_TRUE(c->Visible());
        EXPECT_TRUE(c->Enabled());
    }
    // Compares against the raw pointer, because Parent is checked by identity.
    EXPECT_EQ(w->StaticText1->Parent(), w->Rectangle1.get());
    EXPECT_EQ(w->BevelButton1->HelpTag(), "Reset Counter?");
    EXPECT_FALSE(w->BevelButton1->AcceptFocus());
}

// Expected text and style for one label or button; unit is read for labels only.
struct Text {
    const char* name;
    std::string text;
    int size;
    int unit;
    bool bold, italic;
};

TEST_F(Window1Layout, TextsSizesAndStyles)
{
    const Text labels[] = {
        {"StaticText3", "Largo", 0, 0, false, true},
        {"StaticText1", "0", 164, 0, true, false},
        {"StaticText2", "60 Beats Per Minute", 0, 0, false, false},
        {"StaticText4", "4 Beats Per Cycle", 0, 0, false, false},
        {"StaticText5", "Accent Beats", 0, 0, false, false},
        {"StaticText6", "Volume", 0, 0, false, false},
    };
    for (const auto& t : labels) {
        SCOPED_TRACE(t.name);
        const auto label = w->Find<platform::StaticText>(t.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Text(), t.text);
        EXPECT_EQ(label->TextSize(), t.size);
        EXPECT_EQ(label->TextUnit(), t.unit);
        EXPECT_EQ(label->Bold(), t.bold);
        EXPECT_EQ(label->Italic(), t.italic);
        EXPECT_FALSE(label->Underline());
        EXPECT_EQ(label->TextFont(), "System");
        EXPECT_EQ(label->TextAlign(), 1);
        // Only StaticText1, the large beat number at size 164, is multiline and white (0xFFFFFF);
        // every other label is black (0).
        EXPECT_EQ(label->Multiline(), t.name == std::string("StaticText1"));
        EXPECT_EQ(label->TextColor(),
                  platform::Color{t.name == std::string("StaticText1") ? 0xFFFFFFu : 0u});
    }
    const Text buttons[] = {
        {"PushButton5", ">>", 8, 0, true, false},      {"PushButton4", "<<", 8, 0, true, false},
        {"PushButton1", "Start", 16, 0, false, false}, {"PushButton3", ">", 0, 0, true, false},
        {"PushButton2", "<", 0, 0, true, false},
    };
    for (const auto& t : buttons) {
        SCOPED_TRACE(t.name);
        const auto button = w->Find<platform::PushButton>(t.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Caption(), t.text);
        EXPECT_EQ(button->TextSize(), t.size);
        EXPECT_EQ(button->Bold(), t.bold);
    }
    // The bevel button differs from the labels: text unit 1 instead of 0, at size 10.
    EXPECT_EQ(w->BevelButton1->Caption(), "0");
    EXPECT_EQ(w->BevelButton1->TextSize(), 10);
    EXPECT_EQ(w->BevelButton1->TextUnit(), 1);
    EXPECT_EQ(w->BevelButton1->ButtonType(), 0);
    EXPECT_EQ(w->Rectangle1->FillColor(), platform::Color{0x000000});
}

// The layout's values agree with a tempo of 60 and 4 beats, and applying them ran no handler:
// the labels and the period are the layout's, no sound was loaded and no view was made.
TEST_F(Window1Layout, AppliesValuesWithoutRunningAHandler)
{
    // Expected range and starting value for one slider.
    struct Range {
        std::shared_ptr<platform::Slider> slider;
        int minimum, maximum, value;
    };
    for (const auto& r : {Range{w->Slider1, 1, 240, 60}, Range{w->Slider3, 1, 64, 4},
                          Range{w->volslider, 0, 100, 100}}) {
        SCOPED_TRACE(r.slider->Name());
        EXPECT_EQ(r.slider->Minimum(), r.minimum);
        EXPECT_EQ(r.slider->Maximum(), r.maximum);
        EXPECT_EQ(r.slider->Value(), r.value);
        EXPECT_EQ(r.slider->PageStep(), 20);
        EXPECT_TRUE(r.slider->LiveScroll());
        // The change handler is attached; the texts below show that setting the value did not run
        // it.
        EXPECT_TRUE(r.slider->ValueChanged);
    }
    // Period 1000 ms is one beat at tempo 60 (60000 / 60); setvol is a separate timer with mode 1
    // and 500 ms.
    EXPECT_EQ(w->Timer1->Mode(), 2);
    EXPECT_EQ(w->Timer1->Period(), 1000);
    EXPECT_EQ(w->setvol->Mode(), 1);
    EXPECT_EQ(w->setvol->Period(), 500);
    // The bar's maximum equals the 4 beats per cycle shown on Slider3.
    EXPECT_EQ(w->ProgressBar1->Maximum(), 4);
    EXPECT_EQ(w->ProgressBar1->Value(), 0);
    EXPECT_EQ(w->StaticText2->Text(), "60 Beats Per Minute");
    EXPECT_EQ(w->StaticText3->Text(), "Largo");
    EXPECT_EQ(w->StaticText4->Text(), "4 Beats Per Cycle");
    EXPECT_EQ(w->StaticText6->Text(), "Volume");
    // No full-screen view is registered and nothing has played.
    EXPECT_EQ(platform::WindowRegistry::Find(typeid(fswindow)), nullptr);
    EXPECT_TRUE(Plays().empty());
}

// Only the volume label and slider follow the bottom edge when the accent rows change the
// window's height.
TEST_F(Window1Layout, BottomLockedControlsFollowTheHeight)
{
    // Each row keeps the same distances from the bottom: 65 for the label and 42 for the slider.
    // At 581 that gives tops 516 and 539. The last row returns to the layout height 609.
    const struct {
        int height, labelTop, sliderTop;
    } heights[] = {{581, 516, 539}, {597, 532, 555}, {693, 628, 651}, {609, 544, 567}};
    for (const auto& h : heights) {
        w->SetHeight(h.height);
        EXPECT_EQ(w->StaticText6->Top(), h.labelTop) << h.height;
        EXPECT_EQ(w->volslider->Top(), h.sliderTop) << h.height;
        EXPECT_EQ(w->volslider->Height(), 32) << h.height;
        // Controls locked only at the top keep their place: accent_cont1 at 481 with height 128,
        // Slider3 at 425.
        EXPECT_EQ(w->accent_cont1->Top(), 481) << h.height;
        EXPECT_EQ(w->accent_cont1->Height(), 128) << h.height;
        EXPECT_EQ(w->Slider3->Top(), 425) << h.height;
    }
}

// Uses the base fixture, since the view comes from instance::fswindow, not from Window1Layout.
TEST_F(BrevolaTest, FullScreenViewLayout)
{
    auto view = instance::fswindow();
    EXPECT_FALSE(view->Visible());
    EXPECT_EQ(view->MenuBar(), instance::MenuBar1());
    EXPECT_EQ(view->Title(), "Brevola (resizeable)");
    EXPECT_EQ(view->Width(), 455);
    EXPECT_EQ(view->Height(), 400);
    EXPECT_TRUE(view->Resizeable());
    EXPECT_EQ(view->StaticText1->TextSize(), 350);
    EXPECT_TRUE(view->StaticText1->Bold());
    EXPECT_EQ(view->StaticText1->TextAlign(), 1);
    EXPECT_EQ(view->StaticText1->Text(), "0");
    EXPECT_EQ(view->StaticText1->Parent(), view->Rectangle1.get());
    EXPECT_EQ(view->ProgressBar1->Maximum(), 4);
    // A second call returns the same object, so the view is created once and shared.
    EXPECT_EQ(instance::fswindow(), view);
}

// Panel and number stretch on all edges; the bar keeps its height 20 pixels above the bottom;
// the number's size never changes.
TEST_F(BrevolaTest, FullScreenViewFollowsItsSize)
{
    auto view = instance::fswindow();
    // Shown first; every Resize must report success before its sizes are checked.
    view->Show();
    const struct {
        int width, height;
    } sizes[] = {{1200, 900}, {64, 64}, {455, 400}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        ASSERT_TRUE(ui.Resize(*view, s.width, s.height));
        for (const auto& panel : std::vector<std::shared_ptr<platform::RectControl>>{
                 view->Rectangle1, view->StaticText1}) {
            // Panel and number keep margins of 13 left and right and 14 at the top. At 1200 by 900
            // they measure 1174 by 847; at 64 by 64 they measure 38 by 11.
            EXPECT_EQ(panel->Left(), 13);
            EXPECT_EQ(panel->Top(), 14);
            EXPECT_EQ(panel->Width(), s.width - 26);
            EXPECT_EQ(panel->Height(), s.height - 53);
        }
        EXPECT_EQ(view->ProgressBar1->Width(), s.width - 26);
        EXPECT_EQ(view->ProgressBar1->Height(), 14);
        // The bar's bottom edge stays 20 pixels above the window's bottom. At height 900 its top
        // is 866.
        EXPECT_EQ(view->ProgressBar1->Top() + 14, s.height - 20);
        // Text size stays 350 at every size, so the number does not scale with the panel.
        EXPECT_EQ(view->StaticText1->TextSize(), 350);
    }
}

}  // namespace
}  // namespace brevola::test
