/*
 * Makes the single menu bar, with File, Edit and View menus, from static ItemSpec tables, and
 * keeps one shared copy built on first request. The constructor calls the three Untitled routines
 * in turn, and each adds a menu header and its entries through BuildMenu and MakeItem. Entries are
 * later found by the names given here, such as VantoMenu and ViewShowAllatStartup.
 */
#include "metronome/menubar1.h"

#include <string>

namespace brevola {

namespace {

// Stays empty until instance::MenuBar1 first runs, and is emptied again by ResetMenuBar1.
std::shared_ptr<brevola::MenuBar1> g_menuBar;

struct ItemSpec {
    const char* name;
    const char* text;
    const char* shortcut;  // nullptr: a separator, which gets no shortcut at all
    // Set only for FileQuit, which is then made a QuitMenuItem instead of a plain item.
    bool quit = false;
};

// Every menu and item is made alike: name, automatic enabling, caption, then shortcut.
std::shared_ptr<platform::MenuItem> MakeItem(const ItemSpec& spec)
{
    std::shared_ptr<platform::MenuItem> item;
    if (spec.quit)
        item = std::make_shared<platform::QuitMenuItem>();
    else
        item = std::make_shared<platform::MenuItem>();
    item->SetName(spec.name);
    item->SetAutoEnable(true);
    item->SetText(spec.text);
    // An empty shortcut still reaches SetKeyboardShortcut; only a separator's nullptr is skipped.
    if (spec.shortcut) item->SetKeyboardShortcut(spec.shortcut);
    return item;
}

template <std::size_t N>
void BuildMenu(platform::MenuBar& bar, const ItemSpec& menu, const ItemSpec (&items)[N])
{
    bar.Append(MakeItem(menu));
    // Child(menu.name) finds the header appended just above, so the append must come first; N is
    // deduced from the table, for example 8 for the Edit menu.
    for (const auto& spec : items) bar.Child(menu.name)->Append(MakeItem(spec));
}

}  // namespace

// Because they are called in the constructor, these run MenuBar1's own versions even though they
// are virtual; the call order is the menus' order on the bar.
MenuBar1::MenuBar1()
{
    Untitled0();
    Untitled1();
    Untitled2();
}

void MenuBar1::Untitled0()
{
    static const ItemSpec items[] = {
        {"AboutItem", "About Brevola (and shortcuts)", "Cmd+A"},
        {"FileQuit", "&Quit", "Cmd+Q", true},
    };
    BuildMenu(*this, {"FileMenu", "&File", ""}, items);
}

void MenuBar1::Untitled1()
{
    static const ItemSpec items[] = {
        {"EditUndo", "&Undo", "Cmd+Z"},
        {"UntitledMenu1", "-", nullptr},
        {"EditCut", "Cu&t", "Cmd+X"},
        {"EditCopy", "&Copy", "Cmd+C"},
        {"EditPaste", "&Paste", "Cmd+V"},
        {"EditClear", "&Delete", ""},
        {"UntitledMenu0", "-", nullptr},
        {"EditSelectAll", "Select &All", "Cmd+A"},
    };
    BuildMenu(*this, {"EditMenu", "&Edit", ""}, items);
}

void MenuBar1::Untitled2()
{
    static const ItemSpec items[] = {
        {"vfullscreen", "Show Full Screen View", "Cmd+F"},
        {"vptimer", "Show Practice Timer", "Cmd+T"},
        {"showtuning", "Show Tuning Notes", "Cmd+N"},
        {"ViewShowAllatStartup", "Show All at Startup", ""},
    };
    BuildMenu(*this, {"VantoMenu", "View", ""}, items);
}

namespace instance {

std::shared_ptr<brevola::MenuBar1> MenuBar1()
{
    // Held only once built, so a tree is never half there.
    if (!g_menuBar) g_menuBar = std::make_shared<brevola::MenuBar1>();
    return g_menuBar;
}

void ResetMenuBar1() { g_menuBar.reset(); }

}  // namespace instance

}  // namespace brevola
