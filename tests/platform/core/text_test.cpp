/*
 * Tests the text helpers: Val reading a leading number, ToInt32 cutting and saturating, Format
 * with digit patterns, Hex, Base64 encoding and decoding, Str and EndOfLine. Most cases are tables
 * of input and expected output checked in a loop, with the input streamed into each failure
 * message. Together, the Format and Val tests show that the settings pattern keeps enough digits
 * for a number to read back almost unchanged. One test builds a Turkish locale at run time to show
 * that Val's reading of INF and NaN does not depend on the locale's case rules.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/core/text.h"

using namespace platform;

TEST(Text, ValReadsTheLeadingNumber)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"120", 120},  {".25", 0.25},  {"-2.5", -2.5}, {"-.5", -0.5},  {"  7", 7},
        {"\t+3", 3},   {"3.0", 3},     {"1e3", 1000},  {"2E-2", 0.02}, {"5e", 5},
        {"12abc", 12}, {"", 0},        {"abc", 0},     {"-", 0},       {".", 0},
        {"0x1F", 0},   {"1.5.5", 1.5}, {"1,5", 1},     {"1.1", 1.1},   {"1.0", 1.0},
    };
    // Val reads the longest leading number and ignores the rest: "5e" stops before the bare
    // exponent, "0x1F" stops at the x, and "1,5" stops at the comma; text with no number gives 0.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    // Overflow gives infinity and underflow gives 0; "inf" and "nan" are read whatever their case,
    // but "in" alone is not a number.
    EXPECT_TRUE(std::isinf(Val("1e999")));
    EXPECT_EQ(Val("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Val(" -INF"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(Val("nan")));
    EXPECT_EQ(Val("in"), 0.0);
    EXPECT_EQ(Val("1e-999"), 0.0);
}

// Under a Turkish locale "I" is not the upper case of "i", so a reader that lowers letters by
// the C locale misses "INF" and "NaN". The locale is made from the system's sources, as a user
// who chose it has it.
TEST(Text, ValReadsInfinityAndNanWhateverTheLocale)
{
    std::string folder =
        (std::filesystem::temp_directory_path() / "brevola-locale-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    // localedef builds the locale into the temporary folder, and LOCPATH then makes setlocale look
    // for it there.
    const std::string made =
        "localedef -i tr_TR -f UTF-8 " + folder + "/tr_TR.UTF-8 >/dev/null 2>&1";
    const bool haveLocale = std::system(made.c_str()) == 0 &&
                            ::setenv("LOCPATH", folder.c_str(), 1) == 0 &&
                            std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
    // The locale only tests anything if it really changes the case of I; otherwise the test skips.
    const bool turkish = haveLocale && std::tolower('I') != 'i';
    double values[4] = {};
    // Values are read while the locale is active but checked only after the C locale is restored,
    // so a failed expectation never leaves the process in Turkish.
    if (turkish) {
        values[0] = Val("INF");
        values[1] = Val("-Inf");
        values[2] = Val("NaN");
        values[3] = Val("1.5");
    }
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
    if (!turkish) GTEST_SKIP() << "no tr_TR.UTF-8 locale could be made (localedef, locales)";

    EXPECT_EQ(values[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(values[1], -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(values[2]));
    EXPECT_EQ(values[3], 1.5);
}

TEST(Text, ToInt32CutsTowardZeroAndSaturates)
{
    struct Case {
        double value;
        std::int32_t result;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, 2147483647},
        {2147483648.0, 2147483647},
        {1e300, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {-1e300, -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Val cuts toward zero, clamps to the int32 range and turns NaN into 0; -2147483647 - 1 writes
    // INT32_MIN without an out-of-range literal.
    for (const Case& c : cases) EXPECT_EQ(ToInt32(c.value), c.result) << c.value;
}

TEST(Text, FormatsDoublesWithTheSettingsPattern)
{
    // An optional sign, optional integer digits, one required decimal and 14 optional ones, so 15
    // decimal places at most.
    const char* pattern = "-#.0##############";
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.25, ".25"},
        {3, "3.0"},
        {-2.5, "-2.5"},
        {0, ".0"},
        {-0.0, ".0"},
        {1.0 / 3, ".333333333333333"},
        {-1e-20, ".0"},
        {123456789.5, "123456789.5"},
        {1e20, "100000000000000000000.0"},
        {0.1, ".1"},
        {2.0 / 3, ".666666666666667"},
    };
    // No zero is written before the point, and -0.0 and -1e-20 lose their sign because they round
    // to zero.
    for (const Case& c : cases) EXPECT_EQ(Format(c.value, pattern), c.text) << c.value;
}

TEST(Text, FormatReadsBackThroughVal)
{
    // Rounding to 15 decimals errs by at most 5e-16, so the tolerance is that much times the
    // magnitude, or at least one.
    for (double v : {0.1, -0.7, 1.0 / 7, 98765.4321, -1e-10, 1e15 + 0.5})
        EXPECT_NEAR(Val(Format(v, "-#.0##############")), v, 5e-16 * std::max(1.0, std::fabs(v)))
            << v;
    const double infinity = std::numeric_limits<double>::infinity();
    // Infinities and NaN must format into text that Val reads back as the same kind of value.
    EXPECT_EQ(Val(Format(infinity, "-#.0##############")), infinity);
    EXPECT_EQ(Val(Format(-infinity, "-#.0##############")), -infinity);
    EXPECT_TRUE(std::isnan(Val(Format(std::nan(""), "-#.0##############"))));
}

TEST(Text, FormatsOtherDigitPlaces)
{
    // A 0 is a required digit and a # an optional one, so "0.0#" drops a trailing zero.
    EXPECT_EQ(Format(5, "00"), "05");
    EXPECT_EQ(Format(3.14159, "0.00"), "3.14");
    EXPECT_EQ(Format(0.5, "0.0#"), "0.5");
}

TEST(Text, HexIsUpperCaseWithoutLeadingZeros)
{
    // Digits are upper case with no leading zeros, and zero still gives one digit.
    EXPECT_EQ(Hex(0xFF0000), "FF0000");
    EXPECT_EQ(Hex(0x0000FF), "FF");
    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Hex(0xABCDEF), "ABCDEF");
}

TEST(Text, Base64EncodesAndWrapsWithCrLf)
{
    struct Case {
        std::string bytes;
        int wrap;
        std::string text;
    } cases[] = {
        {"", 0, ""},
        {"f", 0, "Zg=="},
        {"fo", 0, "Zm8="},
        {"foo", 0, "Zm9v"},
        {"foobar", 0, "Zm9vYmFy"},
        {"foobar", 3, "Zm9v\r\nYmFy"},
        {"foobarb", 3, "Zm9v\r\nYmFy\r\nYg=="},
        {"foobar", 4, "Zm9v\r\nYmFy"},
        {std::string("\0\xff", 2), 0, "AP8="},
    };
    // wrap counts input bytes per line, taken down to a whole group of three, so 3 and 4 both give
    // 4-character lines; lines are joined by CR LF with none at the end, and 0 means no wrapping.
    for (const Case& c : cases) EXPECT_EQ(EncodeBase64(c.bytes, c.wrap), c.text) << c.bytes;
}

TEST(Text, Base64DecodeSkipsCharactersOutsideTheAlphabet)
{
    // Any character outside the alphabet, whitespace and CR LF included, is skipped; a final group
    // of two characters gives one byte, and a lone character gives none.
    EXPECT_EQ(DecodeBase64("Zm9v\r\n\t\tYmFy"), "foobar");
    EXPECT_EQ(DecodeBase64("Zm9v\n\t\tYmFy\n\tYg=="), "foobarb");
    EXPECT_EQ(DecodeBase64(" Z m 9 v "), "foo");
    EXPECT_EQ(DecodeBase64("Zg"), "f");
    EXPECT_EQ(DecodeBase64("Z"), "");
    EXPECT_EQ(DecodeBase64("!!!"), "");
}

TEST(Text, Base64RoundTripsEveryByteOverManyLines)
{
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += char(i * 7 % 256);
    const std::string text = EncodeBase64(bytes, 45);
    // 45 bytes encode to 60 characters, so the first break falls at index 60.
    EXPECT_EQ(text.find("\r\n"), 60u);  // 45 bytes per line
    EXPECT_EQ(DecodeBase64(text), bytes);
}

TEST(Text, StrAndEndOfLine)
{
    EXPECT_EQ(Str(-7), "-7");
    EXPECT_EQ(Str(0), "0");
    // A line ends with a single LF.
    EXPECT_EQ(EndOfLine(), "\n");
}
