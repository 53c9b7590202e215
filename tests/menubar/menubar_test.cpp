/*
 * Checks the menu bar from instance::MenuBar1 against a fixed table: three menus in order, each
 * item's name, caption and shortcut, separators marked by a "-" caption, and one quit item. Also
 * checks that the bar is built once and that a shortcut shared by two items goes to one of them.
 */
#include <string>
#include <vector>

#include "menubar/menubar1.h"
#include "support/brevolatest.h"

namespace brevola::test {
namespace {

// One expected item; quit is set on the one row whose item must be a platform::QuitMenuItem.
struct Row {
    std::string name, text, shortcut;
    bool quit = false;
};

struct Menu {
    std::string name, text;
    std::vector<Row> items;
};

// Expected tree in display order: the bar's index m and a menu's index i must match kTree[m] and
// its items[i]. AboutItem and EditSelectAll both carry "Cmd+A".
const std::vector<Menu> kTree = {
    {"FileMenu",
     "&File",
     {{"AboutItem", "About Brevola (and shortcuts)", "Cmd+A"},
      {"FileQuit", "&Quit", "Cmd+Q", true}}},
    {"EditMenu",
     "&Edit",
     {{"EditUndo", "&Undo", "Cmd+Z"},
      {"UntitledMenu1", "-", ""},
      {"EditCut", "Cu&t", "Cmd+X"},
      {"EditCopy", "&Copy", "Cmd+C"},
      {"EditPaste", "&Paste", "Cmd+V"},
      {"EditClear", "&Delete", ""},
      {"UntitledMenu0", "-", ""},
      {"EditSelectAll", "Select &All", "Cmd+A"}}},
    {"VantoMenu",
     "View",
     {{"vfullscreen", "Show Full Screen View", "Cmd+F"},
      {"vptimer", "Show Practice Timer", "Cmd+T"},
      {"showtuning", "Show Tuning Notes", "Cmd+N"},
      {"ViewShowAllatStartup", "Show All at Startup", ""}}},
};

TEST_F(BrevolaTest, MenuTreeHoldsThreeMenusInOrderWithTheirItems)
{
    const auto bar = instance::MenuBar1();
    ASSERT_EQ(bar->Count(), 3);
    for (int m = 0; m < 3; ++m) {
        const auto menu = bar->Item(m);
        const Menu& want = kTree[m];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(menu->Name(), want.name);
        EXPECT_EQ(menu->Text(), want.text);
        EXPECT_EQ(menu->KeyboardShortcut(), "");
        EXPECT_TRUE(menu->AutoEnable());
        EXPECT_EQ(bar->Child(want.name), menu);
        ASSERT_EQ(menu->Count(), static_cast<int>(want.items.size()));
        for (int i = 0; i < menu->Count(); ++i) {
            const auto item = menu->Item(i);
            const Row& row = want.items[i];
            SCOPED_TRACE(row.name);
            EXPECT_EQ(item->Name(), row.name);
            EXPECT_EQ(item->Text(), row.text);
            EXPECT_EQ(item->KeyboardShortcut(), row.shortcut);
            // An item must be a separator exactly when its expected caption is "-", which holds
            // only for the two UntitledMenu rows.
            EXPECT_EQ(item->IsSeparator(), row.text == "-");
            EXPECT_TRUE(item->AutoEnable());
            EXPECT_FALSE(item->Checked());
            // dynamic_cast gives null for any item that is not a QuitMenuItem, so only FileQuit
            // may match a row with quit set.
            EXPECT_EQ(dynamic_cast<platform::QuitMenuItem*>(item.get()) != nullptr, row.quit);
            EXPECT_EQ(menu->Child(row.name), item);
        }
    }
}

TEST_F(BrevolaTest, MenuBarIsBuiltOnce)
{
    const auto first = instance::MenuBar1();
    // A second call must hand back the same object, not a rebuilt bar.
    EXPECT_EQ(instance::MenuBar1(), first);
    EXPECT_EQ(first->Count(), 3);
    EXPECT_EQ(first->Child("VantoMenu")->Count(), 4);
}

// Where two items share "Cmd+A", the first in menu order gets the key.
TEST_F(BrevolaTest, SharedShortcutGoesToTheAboutItem)
{
    // The lookup takes the key letter alone, without the "Cmd+" prefix stored on the items.
    EXPECT_EQ(instance::MenuBar1()->ItemForShortcut("a")->Name(), "AboutItem");
}

}  // namespace
}  // namespace brevola::test
