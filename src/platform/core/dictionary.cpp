#include "platform/core/dictionary.h"

namespace platform {

Variant Dictionary::Key(int index) const
{
    if (index < 0 || index >= Count()) return {};
    return m_entries[std::size_t(index)].first;
}

Variant Dictionary::Value(const Variant& key) const { return Lookup(key, Variant()); }

Variant Dictionary::Lookup(const Variant& key, const Variant& fallback) const
{
    const auto it = m_index.find(key);
    return it == m_index.end() ? fallback : m_entries[it->second].second;
}

// Each step that may fail to allocate comes before the one that would need
// undoing, so a throw leaves the entries and the index as they were.
void Dictionary::SetValue(const Variant& key, const Variant& value)
{
    if (const auto it = m_index.find(key); it != m_index.end()) {
        m_entries[it->second].second = value;
        return;
    }
    m_entries.emplace_back(key, value);
    try {
        m_index.emplace(key, m_entries.size() - 1);
    } catch (...) {
        m_entries.pop_back();
        throw;
    }
}

void Dictionary::Clear()
{
    m_entries.clear();
    m_index.clear();
}

}  // namespace platform
