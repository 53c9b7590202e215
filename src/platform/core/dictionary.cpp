#include "platform/core/dictionary.h"

namespace platform {

Variant Dictionary::Key(int index) const {
  if (index < 0 || index >= Count()) return {};
  return m_entries[std::size_t(index)].first;
}

Variant Dictionary::Value(const Variant& key) const { return Lookup(key, Variant()); }

Variant Dictionary::Lookup(const Variant& key, const Variant& fallback) const {
  const auto it = m_index.find(key);
  return it == m_index.end() ? fallback : m_entries[it->second].second;
}

void Dictionary::SetValue(const Variant& key, const Variant& value) {
  const auto [it, added] = m_index.try_emplace(key, m_entries.size());
  if (added)
    m_entries.emplace_back(key, value);
  else
    m_entries[it->second].second = value;
}

void Dictionary::Clear() {
  m_entries.clear();
  m_index.clear();
}

}  // namespace platform
