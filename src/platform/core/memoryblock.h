/*
 * Holds a run of bytes in a std::string, so zero bytes are kept too. StringValue returns a
 * reference to the held bytes, not a copy.
 */
#pragma once

#include <cstddef>
#include <string>

#include "platform/core/object.h"

namespace platform {

// A run of raw bytes.
class MemoryBlock : public Object {
public:
    MemoryBlock() = default;
    explicit MemoryBlock(std::string bytes) : m_bytes(std::move(bytes)) {}

    std::size_t Size() const { return m_bytes.size(); }
    const std::string& StringValue() const { return m_bytes; }

private:
    std::string m_bytes;
};

}  // namespace platform
