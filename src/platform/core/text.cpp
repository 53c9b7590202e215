/*
 * Converts between numbers and text, and between bytes and Base64, without relying on the C
 * locale. Val scans the longest number prefix by hand and hands only that slice to strtod_l under
 * a cached "C" locale. Format renders with to_chars at the pattern's largest decimal count, then
 * trims and pads digits to the places the pattern requires. Base64 encoding packs three bytes into
 * a 24-bit group and writes four sextets; decoding gathers sextets in a bit buffer and writes a
 * byte whenever eight bits are waiting.
 */
#include "platform/core/text.h"

#include <locale.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace platform {

std::string EndOfLine() { return "\n"; }

std::string Str(std::int64_t value) { return std::to_string(value); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Not std::tolower: under a Turkish locale "I" does not lower to "i".
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// strtod follows LC_NUMERIC, which a GUI toolkit may set from the user's
// locale; numbers in files always use the point.
locale_t CLocale()
{
    // Made on the first call and kept for the program's life; strtod_l takes it per call, so the
    // global locale is left as it is.
    static const locale_t kLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return kLocale;
}

}  // namespace

double Val(std::string_view text)
{
    // Only spaces and tabs are skipped; start marks the sign or first digit, so the slice handed
    // to strtod_l excludes the blanks.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Format writes infinities and NaN as to_chars does; they read back.
    const bool negative = i > start && text[start] == '-';
    // Compares case-insensitively against a lower-case word at i, so "INF", "Inf" and "-NaN"
    // match; the length test comes first so a short tail gives false.
    auto startsWith = [&](std::string_view word) {
        if (text.size() - i < word.size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k)
            if (AsciiLower(text[i + k]) != word[k]) return false;
        return true;
    };
    // Whatever follows the word is ignored: "infinity" reads as +inf.
    if (startsWith("inf")) return negative ? -HUGE_VAL : HUGE_VAL;
    if (startsWith("nan")) return negative ? -std::nan("") : std::nan("");
    // Counts whole and decimal digits together, so "." or "-" alone reads as 0 while ".5" and "5."
    // are numbers.
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // j probes ahead and i moves only when the exponent has digits, so in "2e" or "2e+" the
        // 'e' stays outside the slice and the result is 2.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j])) ++j;
            i = j;
        }
    }
    // strtod_l reads only what the scan accepted, so "0x10" yields the slice "0" and reads as 0.
    const std::string number(text.substr(start, i - start));
    return strtod_l(number.c_str(), nullptr, CLocale());
}

std::int32_t ToInt32(double value)
{
    // Tested first because every comparison with NaN is false and a cast of NaN to an integer is
    // undefined. The limits are exact as doubles, so 2147483647.5 gives the maximum and -3.7 gives
    // -3.
    if (std::isnan(value)) return 0;
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(value);
}

// A '0' left of the point raises the minimum whole digits; right of it a '0' raises both the
// minimum and maximum decimals, a '#' only the maximum. Any other character, a leading '-'
// included, counts for nothing. Example: -0.0004 with "-#.0##" gives "-0.000" from to_chars, the
// sign is dropped because every digit is 0, and the result is ".0".
std::string Format(double value, std::string_view pattern)
{
    const std::size_t point = pattern.find('.');
    const std::string_view whole = pattern.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    std::size_t minWhole = 0;
    for (char c : whole) minWhole += c == '0';
    std::size_t minFraction = 0, maxFraction = 0;
    for (char c : fraction) {
        minFraction += c == '0';
        maxFraction += c == '0' || c == '#';
    }

    // Wide enough for the 309 whole digits of the largest double plus sign, point and decimals;
    // when it is not, to_chars reports an error and the result is empty.
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                            std::chars_format::fixed, int(maxFraction));
    if (error != std::errc()) return {};
    std::string text(buffer, end);
    // Infinities and NaN come back as to_chars spells them, which Val reads back.
    if (!std::isfinite(value)) return text;

    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.erase(0, 1);
    std::size_t dot = text.find('.');
    if (dot == std::string::npos) dot = text.size();
    std::string intPart = text.substr(0, dot);
    std::string fracPart = dot < text.size() ? text.substr(dot + 1) : std::string();
    while (fracPart.size() > minFraction && fracPart.back() == '0') fracPart.pop_back();
    while (!intPart.empty() && intPart[0] == '0') intPart.erase(0, 1);
    while (intPart.size() < minWhole) intPart.insert(0, 1, '0');

    std::string result;
    // A value that rounds to zero shows no sign.
    const bool allZero = intPart.find_first_not_of('0') == std::string::npos &&
                         fracPart.find_first_not_of('0') == std::string::npos;
    if (negative && !allZero) result += '-';
    result += intPart;
    if (!fracPart.empty() || (point != std::string_view::npos && minFraction > 0))
        result += '.' + fracPart;
    // When no digit survives, as 0.4 under "#" (to_chars gives "0", which is stripped), a single 0
    // is written.
    if (result.empty() || result == "-") result += '0';
    return result;
}

std::string Hex(std::uint64_t value)
{
    char buffer[32];
    // Base 16 gives lower-case digits without a prefix, raised below; at most 16 digits fit easily
    // in the buffer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
    std::string text(buffer, end);
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each alphabet character back to its index; any other character gives -1, which DecodeBase64
// skips.
int Sextet(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string EncodeBase64(std::string_view bytes, int lineWrap)
{
    std::string out;
    // Lines hold whole groups of three bytes, so no padding falls inside the text.
    const std::size_t perLine =
        lineWrap > 0 ? std::max<std::size_t>(3, std::size_t(lineWrap) / 3 * 3) : bytes.size();
    // perLine is a multiple of three: lineWrap 10 gives 9 bytes (12 characters) per line, 1 or 2
    // is raised to 3, and 0 or less puts all bytes on one line.
    for (std::size_t lineStart = 0; lineStart < bytes.size(); lineStart += perLine) {
        if (lineStart > 0) out += "\r\n";
        const std::size_t lineEnd = std::min(bytes.size(), lineStart + perLine);
        for (std::size_t i = lineStart; i < lineEnd; i += 3) {
            // Only the input's last group can be short; its missing bytes shift in as zeros and
            // the unused sextets become '=', so one byte gives two characters and "==".
            const std::size_t n = std::min<std::size_t>(3, lineEnd - i);
            std::uint32_t group = 0;
            for (std::size_t k = 0; k < 3; ++k)
                group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
            out += kAlphabet[(group >> 18) & 63];
            out += kAlphabet[(group >> 12) & 63];
            out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
            out += n > 2 ? kAlphabet[group & 63] : '=';
        }
    }
    return out;
}

std::string DecodeBase64(std::string_view text)
{
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    // Only the low count bits of bits are pending; count cycles 6, 4, 2, 0, so older high bits
    // never reach a byte, and a lone trailing sextet's 6 bits are dropped.
    for (char c : text) {
        const int sextet = Sextet(c);
        if (sextet < 0) continue;
        bits = (bits << 6) | std::uint32_t(sextet);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xFF);
        }
    }
    return out;
}

std::string Lowercase(std::string text)
{
    for (char& c : text) c = AsciiLower(c);
    return text;
}

}  // namespace platform
