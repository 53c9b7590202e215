/*
 * Converts between seconds since the Unix epoch and the fixed UTC text form, using the std::chrono
 * calendar types. FromText checks the separators, digits and ranges before it builds a date, and
 * returns nullptr on any mismatch.
 */
#include "platform/core/date.h"

#include <chrono>
#include <cstdio>

namespace platform {

namespace {
using namespace std::chrono;

// The caller must keep at + count within the text; FromText's check for a length of 20 ensures
// this.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& out)
{
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}
}  // namespace

Date::Date() : m_seconds(duration_cast<seconds>(system_clock::now().time_since_epoch()).count()) {}

std::string Date::ToText() const
{
    const sys_seconds time{seconds(m_seconds)};
    // Floor, not truncation, so a time before the epoch falls on the earlier day: -1 s gives
    // 1969-12-31T23:59:59Z.
    const sys_days day = floor<days>(time);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> clock{time - day};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), int(clock.hours().count()),
                  int(clock.minutes().count()), int(clock.seconds().count()));
    return buffer;
}

std::shared_ptr<Date> Date::FromText(std::string_view text)
{
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return nullptr;
    int y, mo, d, h, mi, s;
    if (!ReadDigits(text, 0, 4, y) || !ReadDigits(text, 5, 2, mo) || !ReadDigits(text, 8, 2, d) ||
        !ReadDigits(text, 11, 2, h) || !ReadDigits(text, 14, 2, mi) || !ReadDigits(text, 17, 2, s))
        return nullptr;
    const year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
    // ok() rejects days that the month lacks, such as 2023-02-29. The checks on the clock fields
    // reject a second of 60 as well as hour 24.
    if (!ymd.ok() || h > 23 || mi > 59 || s > 59) return nullptr;
    const sys_seconds time = sys_days(ymd) + hours(h) + minutes(mi) + seconds(s);
    return std::make_shared<Date>(time.time_since_epoch().count());
}

}  // namespace platform
