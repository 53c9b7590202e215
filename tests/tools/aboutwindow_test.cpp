/*
 * Tests the about window: a single hidden instance and its fixed layout of twelve labels and one
 * check box. The check box is read once from the "traditional_bpm" setting when the window is
 * made; a stored value of the wrong kind leaves it unticked and shows a message. Clicks change the
 * setting in memory only. Pressing the address label opens its text as a URL, and the notice label
 * opens nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tools/aboutwindow.h"
#include "toolstest.h"

namespace brevola::test {
namespace {

class AboutWindowTest : public ToolsTest {};

TEST_F(AboutWindowTest, CreatedHiddenWithoutAMenuBar)
{
    auto window = instance::aboutWindow();
    EXPECT_FALSE(window->Visible());
    EXPECT_EQ(window->MenuBar(), nullptr);
    EXPECT_EQ(window->Title(), "About Brevola");
    EXPECT_EQ(window->Width(), 503);
    EXPECT_EQ(window->Height(), 204);
    EXPECT_FALSE(window->Resizeable());
    // A second call must return the same object, not a new window.
    EXPECT_EQ(instance::aboutWindow(), window) << "one instance";
}

TEST_F(AboutWindowTest, TwoColumnsOfLabelsAndTheOption)
{
    struct Line {
        const char* name;
        int left, top, width, tabIndex;
        std::string text;
        bool bold;
    };
    // Tab order does not follow position: StaticText7 at top 123 has tab 6, while StaticText8 at
    // top 104 has tab 7. The check box takes tab 10, between StaticText10 and StaticText11.
    const Line lines[] = {
        {"StaticText1", 228, 146, 197, 0, aboutWindow::kNotice, false},
        {"StaticText2", 228, 164, 228, 1, aboutWindow::kWebAddress, true},
        {"StaticText3", 20, 14, 174, 2, "Keyboard Shortcuts", true},
        {"StaticText4", 20, 30, 174, 3, "Spacebar - Start / Stop", false},
        {"StaticText5", 20, 59, 174, 4, "N - Increase Tempo", false},
        {"StaticText6", 20, 78, 174, 5, "M - Increase Tempo by 10", false},
        {"StaticText7", 20, 123, 174, 6, "V - Decrease Tempo by 10", false},
        {"StaticText8", 20, 104, 174, 7, "B - Decrease Tempo", false},
        {"StaticText9", 20, 164, 174, 8, "G - Decrease Beats", false},
        {"StaticText10", 20, 146, 174, 9, "H - Increase Beats", false},
        {"StaticText11", 228, 14, 145, 11, "Advanced Options", true},
        {"StaticText12", 228, 78, 174, 12, "X - Tap-in Beat", false},
    };
    auto window = instance::aboutWindow();
    for (const auto& line : lines) {
        // Tags any failure below with the label's name, since all rows share the same lines of
        // code.
        SCOPED_TRACE(line.name);
        auto label = window->Find<platform::StaticText>(line.name);
        // Stops the loop on a missing label so the checks that follow do not dereference null.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Left(), line.left);
        EXPECT_EQ(label->Top(), line.top);
        EXPECT_EQ(label->Width(), line.width);
        EXPECT_EQ(label->Height(), 20);
        EXPECT_EQ(label->TabIndex(), line.tabIndex);
        EXPECT_EQ(label->Text(), line.text);
        EXPECT_EQ(label->Bold(), line.bold);
    }
    EXPECT_EQ(window->StaticText2->TextColor(), platform::Color{0x0080FF});
    EXPECT_TRUE(window->StaticText2->Underline());
    EXPECT_EQ(window->CheckBox1->Caption(), "Snap to Traditional BPM Values");
    EXPECT_EQ(window->CheckBox1->Left(), 228);
    EXPECT_EQ(window->CheckBox1->Top(), 30);
    EXPECT_EQ(window->CheckBox1->Width(), 234);
    EXPECT_EQ(window->CheckBox1->TabIndex(), 10);
    // Twelve labels and the check box: nothing else may be on the window.
    EXPECT_EQ(window->Controls().size(), 13u);
}

struct Stored {
    const char* name;
    bool present;
    bool value;
    bool ticked;
};

class AboutWindowOptionTest : public AboutWindowTest,
                              public ::testing::WithParamInterface<Stored> {};

// With the setting missing the box opens unticked.
TEST_P(AboutWindowOptionTest, CheckBoxOpensWithTheStoredValue)
{
    if (GetParam().present) SetPrefBoolean("traditional_bpm", GetParam().value);
    auto window = instance::aboutWindow();
    EXPECT_EQ(window->CheckBox1->Value(), GetParam().ticked);
    // Opening leaves the setting as it was; a missing one stays missing.
    EXPECT_EQ(GetPrefBoolean("traditional_bpm", true),
              GetParam().present ? GetParam().value : true);
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Settings, AboutWindowOptionTest,
                         ::testing::Values(Stored{"Missing", false, false, false},
                                           Stored{"False", true, false, false},
                                           Stored{"True", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AboutWindowTest, OptionOfAnotherKindOpensUntickedAfterTheStoresMessage)
{
    // An integer under a boolean key: the window shows a message rather than failing, then treats
    // the option as off.
    SetPrefInteger("traditional_bpm", 1);
    auto window = instance::aboutWindow();
    EXPECT_FALSE(window->CheckBox1->Value());
    EXPECT_FALSE(ui.MessageBoxes().empty());
}

TEST_F(AboutWindowTest, EveryClickIsStoredInMemoryOnly)
{
    auto window = instance::aboutWindow();
    window->Show();
    ASSERT_TRUE(ui.Click(*window->CheckBox1));
    EXPECT_TRUE(window->CheckBox1->Value());
    // Each click writes the new state to the store at once, with no separate save step in the
    // window.
    EXPECT_TRUE(GetPrefBoolean("traditional_bpm", false));
    ASSERT_TRUE(ui.Click(*window->CheckBox1));
    EXPECT_FALSE(GetPrefBoolean("traditional_bpm", true));
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "the main window writes the file";

    WritePrefFile();
    // Dropping the in-memory store and opening it again proves the value came from the file
    // written by WritePrefFile, not from memory.
    XMLPreferences::prefs.reset();
    XMLPreferences::prefFile.reset();
    InitPrefFile("bv-settings.xml");
    EXPECT_FALSE(GetPrefBoolean("traditional_bpm", true)) << "the last click is what is saved";
}

// The check box is set only when the window is made, so a later change to the setting does not
// reach it when the window is shown again.
TEST_F(AboutWindowTest, ShowingAgainDoesNotReadTheOptionAgain)
{
    auto window = instance::aboutWindow();
    window->Show();
    ui.Click(*window->CheckBox1);
    SetPrefBoolean("traditional_bpm", false);
    instance::aboutWindow()->Show();
    EXPECT_TRUE(window->CheckBox1->Value());
}

TEST_F(AboutWindowTest, PressOnTheLinkOpensTheWebAddressOnly)
{
    auto window = instance::aboutWindow();
    window->Show();
    // The press returns false even though it acted; the URL list shows what happened.
    EXPECT_FALSE(ui.Press(*window->StaticText2)) << "reported as not handled";
    ASSERT_EQ(ui.URLs().size(), 1u);
    EXPECT_EQ(ui.URLs()[0], "https://brevola.example.org/");
    EXPECT_EQ(ui.URLs()[0], window->StaticText2->Text());
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(window->IsClosed());

    // Pressing the notice label must add no URL, so only StaticText2 acts as a link.
    ui.Press(*window->StaticText1);
    EXPECT_EQ(ui.URLs().size(), 1u) << "the notice is no link";
}

}  // namespace
}  // namespace brevola::test
