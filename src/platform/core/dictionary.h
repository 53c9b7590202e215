#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/variant.h"

namespace platform {

// Entries of any kind of key and value, listed in the order of their first
// insertion; replacing a value keeps the entry's place. Keys are equal when
// their kinds and values are (text with regard to case, objects by identity).
class Dictionary : public Object {
public:
    int Count() const { return int(m_entries.size()); }
    // The key at a position from 0; nothing outside the range.
    Variant Key(int index) const;
    bool HasKey(const Variant& key) const { return m_index.contains(key); }
    // The value under the key, or nothing when there is no such entry.
    Variant Value(const Variant& key) const;
    Variant Lookup(const Variant& key, const Variant& fallback) const;
    void SetValue(const Variant& key, const Variant& value);
    void Clear();

private:
    std::vector<std::pair<Variant, Variant>> m_entries;
    std::unordered_map<Variant, std::size_t> m_index;
};

}  // namespace platform
