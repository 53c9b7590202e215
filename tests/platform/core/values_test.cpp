/*
 * Checks Variant, Dictionary, Collection and Date. The Variant tests cover which kind code VarType
 * gives each value, how Variant converts between kinds, and that equality compares kind and value,
 * or identity for shared objects. Dictionary keeps keys in insertion order, replaces values in
 * place and compares keys case-sensitively. Collection counts positions from one. Date's text form
 * round-trips in UTC and rejects any other form.
 */
#include <gtest/gtest.h>

#include "platform/core/collection.h"
#include "platform/core/date.h"
#include "platform/core/dictionary.h"
#include "platform/core/folderitem.h"
#include "platform/core/memoryblock.h"
#include "platform/core/variant.h"

using namespace platform;
using Kind = Variant::Kind;

TEST(Variant, KindCodes)
{
    struct Case {
        Variant value;
        Kind kind;
    } cases[] = {
        {Variant(), Kind::Nil},
        {Variant(std::shared_ptr<Dictionary>()), Kind::Nil},
        {Variant(5), Kind::Int32},
        {Variant(std::int64_t(5)), Kind::Int64},
        {Variant(1.5f), Kind::Single},
        {Variant(1.5), Kind::Double},
        {Variant(Currency{15000}), Kind::Currency},
        {Variant(std::make_shared<Date>(0)), Kind::Date},
        {Variant("text"), Kind::Text},
        {Variant(std::string()), Kind::Text},
        {Variant(std::make_shared<Dictionary>()), Kind::Object},
        {Variant(std::make_shared<Collection>()), Kind::Object},
        {Variant(std::make_shared<MemoryBlock>()), Kind::Object},
        {Variant(std::make_shared<FolderItem>("/tmp")), Kind::Object},
        {Variant(true), Kind::Boolean},
        {Variant(Color{0xFF0000}), Kind::Colour},
        {Variant(std::make_shared<Array>()), Kind::Array},
    };
    for (const Case& c : cases) EXPECT_EQ(VarType(c.value), c.kind) << int(c.kind);
}

TEST(Variant, Conversions)
{
    // Int32Value cuts toward zero and saturates, the same way ToInt32 does.
    EXPECT_EQ(Variant(-2.9).Int32Value(), -2);
    EXPECT_EQ(Variant(1e12).Int32Value(), 2147483647);
    EXPECT_EQ(Variant(" 42").Int32Value(), 42);
    EXPECT_EQ(Variant(true).Int32Value(), 1);
    EXPECT_DOUBLE_EQ(Variant(".25").DoubleValue(), 0.25);
    EXPECT_EQ(Variant(5).StringValue(), "5");
    EXPECT_EQ(Variant(2.5).StringValue(), "2.5");
    // Booleans become "True", Nil becomes empty text, and a Date gives its UTC text form.
    EXPECT_EQ(Variant(true).StringValue(), "True");
    EXPECT_EQ(Variant().StringValue(), "");
    EXPECT_EQ(Variant(std::make_shared<Date>(0)).StringValue(), "1970-01-01T00:00:00Z");
    EXPECT_TRUE(Variant(1).BooleanValue());
    EXPECT_FALSE(Variant().BooleanValue());
    EXPECT_EQ(Variant(Color{0xFF}).ColorValue(), Color{0xFF});
}

TEST(Variant, EqualityIsByKindValueAndIdentity)
{
    auto a = std::make_shared<Dictionary>();
    auto b = std::make_shared<Dictionary>();
    EXPECT_EQ(Variant(a), Variant(a));
    EXPECT_NE(Variant(a), Variant(b));
    // Int32 5 and Double 5 differ because their kinds differ; text compares case-sensitively;
    // empty text is not Nil.
    EXPECT_NE(Variant(5), Variant(5.0));
    EXPECT_NE(Variant("Volume"), Variant("volume"));
    EXPECT_NE(Variant(""), Variant());
    EXPECT_EQ(Variant("x"), Variant(std::string("x")));
}

TEST(Dictionary, KeepsInsertionOrderAndReplacesInPlace)
{
    Dictionary d;
    d.SetValue("b", 1);
    d.SetValue("a", 2);
    d.SetValue(5, "five");
    // Setting an existing key keeps it at position 0 and changes only its value.
    d.SetValue("b", 3);
    ASSERT_EQ(d.Count(), 3);
    EXPECT_EQ(d.Key(0), Variant("b"));
    EXPECT_EQ(d.Key(1), Variant("a"));
    EXPECT_EQ(d.Key(2), Variant(5));
    EXPECT_EQ(d.Value("b"), Variant(3));
    EXPECT_EQ(d.Value(5), Variant("five"));
    // A missing key gives Nil, or the default when using Lookup, and an index past the end gives
    // Nil.
    EXPECT_TRUE(d.Value("missing").IsNil());
    EXPECT_EQ(d.Lookup("missing", 9), Variant(9));
    EXPECT_TRUE(d.Key(3).IsNil());
}

TEST(Dictionary, KeysRegardCaseAndTheEmptyTextIsAKey)
{
    Dictionary d;
    d.SetValue("volume", 1);
    d.SetValue("Volume", 2);
    d.SetValue("", 3);
    EXPECT_EQ(d.Count(), 3);
    EXPECT_TRUE(d.HasKey(""));
    // A Nil key is distinct from the empty-text key.
    EXPECT_FALSE(d.HasKey(Variant()));
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
}

TEST(Collection, PositionsFromOne)
{
    Collection c;
    c.Add("x");
    c.Add(2);
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c.Item(1), Variant("x"));
    EXPECT_EQ(c.Item(2), Variant(2));
    // Position 0 and positions past Count both give Nil.
    EXPECT_TRUE(c.Item(0).IsNil());
    EXPECT_TRUE(c.Item(3).IsNil());
}

TEST(Date, TextFormRoundTrips)
{
    struct Case {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1797224931, "2026-12-14T05:08:51Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Date(c.seconds).ToText(), c.text);
        auto back = Date::FromText(c.text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(back->TotalSeconds(), c.seconds);
    }
}

TEST(Date, RejectsOtherTexts)
{
    // Only the full form ending in Z is accepted; a missing time, a space separator, month 13, Feb
    // 29 of a common year, hour 24, an offset or a non-digit are all refused.
    for (const char* text :
         {"", "2026-12-14", "2026-12-14 05:08:51", "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z",
          "2026-12-14T24:00:00Z", "2026-12-14T05:08:51+01:00", "x026-12-14T05:08:51Z"})
        EXPECT_FALSE(Date::FromText(text)) << text;
}
