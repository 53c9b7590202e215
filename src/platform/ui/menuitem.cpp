/*
 * Keeps a tree of menu items, with children held by shared pointer and the parent by raw pointer.
 * Changes to text, shortcut, checked state or children are reported to the current backend when
 * there is one, and the lookups walk the tree depth first.
 */
#include "menuitem.h"

#include "backend.h"
#include "platform/core/text.h"

namespace platform {

void MenuItem::Changed()
{
    if (auto* backend = CurrentBackend()) backend->MenuChanged(*this);
}

void MenuItem::SetText(const std::string& v)
{
    // An equal value returns early, so the backend hears only of real changes; the other setters
    // do the same.
    if (v == m_text) return;
    m_text = v;
    Changed();
}

void MenuItem::SetKeyboardShortcut(const std::string& v)
{
    if (v == m_shortcut) return;
    m_shortcut = v;
    Changed();
}

void MenuItem::SetChecked(bool v)
{
    if (v == m_checked) return;
    m_checked = v;
    Changed();
}

void MenuItem::Append(std::shared_ptr<MenuItem> item)
{
    item->m_parent = this;
    m_items.push_back(std::move(item));
    Changed();
}

std::shared_ptr<MenuItem> MenuItem::Child(const std::string& name) const
{
    for (const auto& item : m_items)
        if (item->m_name == name) return item;
    return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::Item(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

std::shared_ptr<MenuItem> MenuItem::FindItem(const std::string& name) const
{
    for (const auto& item : m_items) {
        if (item->m_name == name) return item;
        // An item's children are searched before its later siblings, so the first match in menu
        // order wins.
        if (auto found = item->FindItem(name)) return found;
    }
    return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::ItemForShortcut(const std::string& key) const
{
    if (key.empty()) return nullptr;
    // Both sides are lower-cased: key "Q" gives "cmd+q", which matches a shortcut of "Cmd+Q".
    const std::string wanted = "cmd+" + Lowercase(key);
    for (const auto& item : m_items) {
        if (Lowercase(item->m_shortcut) == wanted) return item;
        if (auto found = item->ItemForShortcut(key)) return found;
    }
    return nullptr;
}

}  // namespace platform
