#pragma once

#include <vector>

#include "platform/core/object.h"
#include "platform/core/variant.h"

namespace platform {

// An ordered collection of values, reached by position from 1.
class Collection : public Object {
public:
    int Count() const { return int(m_items.size()); }
    // The item at a position from 1 to Count(); nothing outside the range.
    Variant Item(int index) const;
    void Add(const Variant& value) { m_items.push_back(value); }

private:
    std::vector<Variant> m_items;
};

}  // namespace platform
