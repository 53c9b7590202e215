/*
 * Maps positions from 1 onto the vector's indices from 0.
 */
#include "platform/core/collection.h"

namespace platform {

Variant Collection::Item(int index) const
{
    if (index < 1 || index > Count()) return {};
    return m_items[std::size_t(index - 1)];
}

}  // namespace platform
