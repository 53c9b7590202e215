#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The platform's line end, one and the same wherever the program writes text.
std::string EndOfLine();

// Decimal digits of an integer, with a minus sign when negative.
std::string Str(std::int64_t value);

// Reads the number at the start of the text: blanks, a sign, digits, a point,
// decimals and an exponent, each optional (".25", "-2.5", "1e3"), or "inf" or
// "nan" as Format writes them. Text that holds no number reads as 0; reading
// never depends on the C locale.
double Val(std::string_view text);

// A double as an Int32: the fraction cut toward zero, out-of-range values
// saturating at the ends, NaN giving 0.
std::int32_t ToInt32(double value);

// Formats a number by a pattern of digit places: "#" an optional and "0" a
// required digit, "." the decimal point, a leading "-" standing for the sign
// of a negative number. "-#.0##" writes 0.25 as ".25" and 3 as "3.0".
std::string Format(double value, std::string_view pattern);

// The text with the letters A to Z made lower case; other characters stand, whatever the C
// locale says.
std::string Lowercase(std::string text);

// Upper-case hexadecimal digits without leading zeros ("FF0000", "0").
std::string Hex(std::uint64_t value);

// Standard Base64. lineWrap > 0 starts a new line after that many bytes of
// input (rounded down to whole groups of three), lines separated by CR LF;
// 0 gives one line.
std::string EncodeBase64(std::string_view bytes, int lineWrap = 0);

// Decodes Base64, skipping every character outside the alphabet (line ends,
// tabs, blanks, the padding); trailing bits that make no whole byte are dropped.
std::string DecodeBase64(std::string_view text);

}  // namespace platform
