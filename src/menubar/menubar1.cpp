/*
 * Builds the one menu bar, with File, Edit and View menus, from static item tables, and hands out
 * a single shared instance. Each Untitled routine appends a menu header and then its items, all
 * made by MakeItem. Lookups and menu handlers elsewhere find items by the names given here, so
 * renaming an entry breaks them.
 */
#include "menubar/menubar1.h"

#include <string>

namespace brevola {

namespace {

// Empty until the first instance::MenuBar1 call; ResetMenuBar1 empties it again.
std::shared_ptr<brevola::MenuBar1> g_menuBar;

struct ItemDef {
    const char* name;
    const char* text;
    const char* shortcut;  // nullptr: a separator, which gets no shortcut at all
    // Only the File menu's Quit entry sets this, so it alone becomes a QuitMenuItem.
    bool quit = false;
};

// Every menu and item is made alike: name, automatic enabling, caption, then shortcut.
std::shared_ptr<platform::MenuItem> MakeItem(const ItemDef& def)
{
    std::shared_ptr<platform::MenuItem> item;
    if (def.quit)
        item = std::make_shared<platform::QuitMenuItem>();
    else
        item = std::make_shared<platform::MenuItem>();
    item->SetName(def.name);
    item->SetAutoEnable(true);
    item->SetText(def.text);
    // An empty string, as every menu header has, is still passed on; only a separator's nullptr
    // skips the call.
    if (def.shortcut) item->SetKeyboardShortcut(def.shortcut);
    return item;
}

template <std::size_t N>
void BuildMenu(platform::MenuBar& bar, const ItemDef& menu, const ItemDef (&items)[N])
{
    bar.Append(MakeItem(menu));
    // The header is looked up by name for each item, so it must be appended first; N is the
    // table's length, 2, 8 or 4 here.
    for (const auto& def : items) bar.Child(menu.name)->Append(MakeItem(def));
}

}  // namespace

// Called in the constructor, these virtual calls run MenuBar1's own Untitled routines, and their
// order sets the menus' order on the bar.
MenuBar1::MenuBar1()
{
    Untitled0();
    Untitled1();
    Untitled2();
}

void MenuBar1::Untitled0()
{
    static const ItemDef items[] = {
        {"AboutItem", "About Brevola (and shortcuts)", "Cmd+A"},
        {"FileQuit", "&Quit", "Cmd+Q", true},
    };
    BuildMenu(*this, {"FileMenu", "&File", ""}, items);
}

void MenuBar1::Untitled1()
{
    static const ItemDef items[] = {
        {"EditUndo", "&Undo", "Cmd+Z"},   {"UntitledMenu1", "-", nullptr},
        {"EditCut", "Cu&t", "Cmd+X"},     {"EditCopy", "&Copy", "Cmd+C"},
        {"EditPaste", "&Paste", "Cmd+V"}, {"EditClear", "&Delete", ""},
        {"UntitledMenu0", "-", nullptr},  {"EditSelectAll", "Select &All", "Cmd+A"},
    };
    BuildMenu(*this, {"EditMenu", "&Edit", ""}, items);
}

void MenuBar1::Untitled2()
{
    static const ItemDef items[] = {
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
