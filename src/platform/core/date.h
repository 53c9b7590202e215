#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/object.h"

namespace platform {

// A calendar date and time in UTC, to the second. Held by shared pointer, so a
// stored date is the caller's own object.
class Date : public Object {
public:
    // The current time.
    Date();
    explicit Date(std::int64_t secondsSinceUnixEpoch) : m_seconds(secondsSinceUnixEpoch) {}

    std::int64_t TotalSeconds() const { return m_seconds; }

    // The ISO 8601 form that property lists use: "2026-12-14T05:08:51Z".
    std::string ToText() const;
    // Reads the form that ToText writes; nullptr for any other text.
    static std::shared_ptr<Date> FromText(std::string_view text);

private:
    std::int64_t m_seconds = 0;
};

}  // namespace platform
