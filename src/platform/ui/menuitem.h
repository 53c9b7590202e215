#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// An item of a menu, or a menu (an item with items). A Text of "-" is a separator.
// KeyboardShortcut "Cmd+X" is Ctrl+X here. Event loop thread only.
class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    MenuItem() = default;
    explicit MenuItem(const std::string& text) : m_text(text) {}
    virtual ~MenuItem() = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(const std::string& v) { m_name = v; }
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& v);
    const std::string& KeyboardShortcut() const { return m_shortcut; }
    void SetKeyboardShortcut(const std::string& v);
    bool AutoEnable() const { return m_autoEnable; }
    void SetAutoEnable(bool v) { m_autoEnable = v; }
    bool Checked() const { return m_checked; }
    void SetChecked(bool v);
    bool IsSeparator() const { return m_text == "-"; }

    void Append(std::shared_ptr<MenuItem> item);
    // The direct child of this name, or nullptr.
    std::shared_ptr<MenuItem> Child(const std::string& name) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    std::shared_ptr<MenuItem> Item(int index) const;
    MenuItem* Parent() const { return m_parent; }

    // The first item of this name below this one, in menu order, or nullptr.
    std::shared_ptr<MenuItem> FindItem(const std::string& name) const;
    // The first item, in menu order, whose shortcut is "Cmd+" and this key (a letter, either
    // case), or nullptr: where two items share a shortcut, the first one gets the key.
    std::shared_ptr<MenuItem> ItemForShortcut(const std::string& key) const;

private:
    void Changed();

    std::string m_name;
    std::string m_text;
    std::string m_shortcut;
    bool m_autoEnable = true;
    bool m_checked = false;
    std::vector<std::shared_ptr<MenuItem>> m_items;
    MenuItem* m_parent = nullptr;
};

// The item that carries the platform's quit command: choosing it closes the open windows,
// oldest first, and quits.
class QuitMenuItem : public MenuItem {
public:
    using MenuItem::MenuItem;
};

// A menu bar: its items are the menus.
class MenuBar : public MenuItem {
public:
    using MenuItem::MenuItem;
};

}  // namespace platform
