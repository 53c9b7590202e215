/*
 * Checks the settings writer's text in both dialects, xmldict when the flag is false and plist
 * when it is true, and checks SaveXML on disk. A table gives each kind of value in both dialects.
 * Each row is wrapped in a one-entry dictionary under the key "k" and compared in full, head and
 * tail included. Further tests cover the exact empty output, the order of entries and keys,
 * indentation by level, containers met twice or holding themselves, the Storage helpers, and
 * replacing or failing to replace a file.
 */
#include <gtest/gtest.h>

#include "platform/core/collection.h"
#include "platform/core/date.h"
#include "platform/core/memoryblock.h"
#include "settings/xmldictionary.h"
#include "settings_test_support.h"

using namespace brevola::XMLDictionary;
using namespace brevola::test;
using platform::Collection;
using platform::Color;
using platform::Variant;

namespace {

// An object of a class the format has no element for.
class Unknown : public platform::Object {};

// Adds the texts in the order given, so the expected array elements appear in that order.
std::shared_ptr<Collection> Texts(std::initializer_list<const char*> texts)
{
    auto collection = std::make_shared<Collection>();
    for (const char* text : texts) collection->Add(text);
    return collection;
}

// Builds a 100-byte block of values 0 through 99; each fits in a char, so no value is cut short.
std::string Bytes0To99()
{
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += char(i);
    return bytes;
}

// One table row: name is the test's suffix, value is what is stored under "k", and plist is the
// plist output. The two texts differ only for kinds plist has no element for.
struct ElementCase {
    const char* name;
    Variant value;
    std::string xmldict;  // the value's lines after the key line
    std::string plist;
};

// Lets gtest print a failing row by its name instead of dumping the Variant and the long expected
// texts.
void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }

class ElementTable : public ::testing::TestWithParam<ElementCase> {};

// The encoded 100-byte block as the writer wraps it. Lines are 60, 60 and 16 characters, 136 in
// all. Each sits at the same tab depth as its data tag, not one deeper as dict children are.
const std::string kDataLines =
    "\n\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKiss"
    "\n\tLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZ"
    "\n\tWltcXV5fYGFiYw==";

// Shows the writer's rules by example. Reals drop a leading zero (0.25 as .25, 0.0 as .0) but keep
// .0 on whole numbers, and 1/3 gets 15 digits. Colours are hex with no leading zeros (0x0000FF as
// #FF, 0 as #0). A carriage return becomes &#13; while the newline stays literal. Kinds with no
// element (Int64, Single, Currency, Array, an unknown object, nil) give <null/> in xmldict and
// <false/> in plist. Plist also writes <false/> for colours and file references.
const ElementCase kElements[] = {
    {"Nothing", Variant(), "\n\t<null/>", "\n\t<false/>"},
    {"Int32", Variant(120), "\n\t<integer>120</integer>", "\n\t<integer>120</integer>"},
    {"Int32Negative", Variant(-7), "\n\t<integer>-7</integer>", "\n\t<integer>-7</integer>"},
    {"Int32Zero", Variant(0), "\n\t<integer>0</integer>", "\n\t<integer>0</integer>"},
    {"DoubleQuarter", Variant(0.25), "\n\t<real>.25</real>", "\n\t<real>.25</real>"},
    {"DoubleWhole", Variant(3.0), "\n\t<real>3.0</real>", "\n\t<real>3.0</real>"},
    {"DoubleNegative", Variant(-2.5), "\n\t<real>-2.5</real>", "\n\t<real>-2.5</real>"},
    {"DoubleZero", Variant(0.0), "\n\t<real>.0</real>", "\n\t<real>.0</real>"},
    {"DoubleThird", Variant(1.0 / 3), "\n\t<real>.333333333333333</real>",
     "\n\t<real>.333333333333333</real>"},
    {"Date", Variant(std::make_shared<platform::Date>(1797224931)),
     "\n\t<date>2026-12-14T05:08:51Z</date>", "\n\t<date>2026-12-14T05:08:51Z</date>"},
    {"Text", Variant("1000"), "\n\t<string>1000</string>", "\n\t<string>1000</string>"},
    {"TextEmpty", Variant(""), "\n\t<string></string>", "\n\t<string></string>"},
    {"TextEscaped", Variant("a & b < c > d"), "\n\t<string>a &amp; b &lt; c &gt; d</string>",
     "\n\t<string>a &amp; b &lt; c &gt; d</string>"},
    {"TextNonAscii", Variant("Grüße ♩"), "\n\t<string>Grüße ♩</string>",
     "\n\t<string>Grüße ♩</string>"},
    {"TextCarriageReturn", Variant("a\r\nb"), "\n\t<string>a&#13;\nb</string>",
     "\n\t<string>a&#13;\nb</string>"},
    {"DictEmpty", Variant(std::make_shared<Dictionary>()), "\n\t<dict>\n\t</dict>",
     "\n\t<dict>\n\t</dict>"},
    {"DictNested", Variant(OneEntry("x", 1)),
     "\n\t<dict>\n\t\t<key>x</key>\n\t\t<integer>1</integer>\n\t</dict>",
     "\n\t<dict>\n\t\t<key>x</key>\n\t\t<integer>1</integer>\n\t</dict>"},
    {"ByteBlock", Variant(std::make_shared<platform::MemoryBlock>(Bytes0To99())),
     "\n\t<data>" + kDataLines + "\n\t</data>", "\n\t<data>" + kDataLines + "\n\t</data>"},
    {"ByteBlockEmpty", Variant(std::make_shared<platform::MemoryBlock>()), "\n\t<data>\n\t</data>",
     "\n\t<data>\n\t</data>"},
    {"Collection", Variant(Texts({"a", "b"})),
     "\n\t<array>\n\t\t<string>a</string>\n\t\t<string>b</string>\n\t</array>",
     "\n\t<array>\n\t\t<string>a</string>\n\t\t<string>b</string>\n\t</array>"},
    {"FileReference", Variant(std::make_shared<FolderItem>("/tmp/x y.wav")),
     "\n\t<file>\n\tL3RtcC94IHkud2F2\n\t</file>", "\n\t<false/>"},
    {"OtherObject", Variant(std::make_shared<Unknown>()), "\n\t<null/>", "\n\t<false/>"},
    {"True", Variant(true), "\n\t<true/>", "\n\t<true/>"},
    {"False", Variant(false), "\n\t<false/>", "\n\t<false/>"},
    {"ColourRed", Variant(Color{0xFF0000}), "\n\t<color>#FF0000</color>", "\n\t<false/>"},
    {"ColourBlue", Variant(Color{0x0000FF}), "\n\t<color>#FF</color>", "\n\t<false/>"},
    {"ColourBlack", Variant(Color{0}), "\n\t<color>#0</color>", "\n\t<false/>"},
    {"Int64", Variant(std::int64_t(1) << 40), "\n\t<null/>", "\n\t<false/>"},
    {"Single", Variant(1.5f), "\n\t<null/>", "\n\t<false/>"},
    {"Currency", Variant(platform::Currency{15000}), "\n\t<null/>", "\n\t<false/>"},
    {"Array", Variant(std::make_shared<platform::Array>()), "\n\t<null/>", "\n\t<false/>"},
};

// Exercises every table row: the same one-entry dictionary must give the row's xmldict text with
// the flag false and its plist text with it true.
TEST_P(ElementTable, WritesTheRowInBothDialects)
{
    const ElementCase& c = GetParam();
    // The key line "\n\t<key>k</key>" is the same for every row, so the table holds only the
    // value's lines.
    const auto dictionary = OneEntry("k", c.value);
    EXPECT_EQ(ExportXMLString(dictionary, false),
              kXmldictHead + "\n\t<key>k</key>" + c.xmldict + kXmldictTail);
    EXPECT_EQ(ExportXMLString(dictionary, true),
              kPlistHead + "\n\t<key>k</key>" + c.plist + kPlistTail);
}

// gtest builds test names from the row names, so each name must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ElementTable, ::testing::ValuesIn(kElements),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// An empty dictionary in xmldict writes its entries straight inside the root element with no dict
// element. Plist wraps them in an empty dict. Every line, the last included, ends in a newline.
TEST(Writer, EmptySettingsByteForByte)
{
    const auto empty = std::make_shared<Dictionary>();
    EXPECT_EQ(ExportXMLString(empty, false),
              "<?xml version=\"1.0\"?>\n"
              "<!DOCTYPE xmldict PUBLIC \"-//Quillory//DTD XMLDICT 1.1//EN\" "
              "\"http://www.quillory.com/DTDs/XMLDictionary-1.1.dtd\">\n"
              "<xmldict version=\"1.1\">\n"
              "</xmldict>\n");
    EXPECT_EQ(ExportXMLString(empty, true),
              "<?xml version=\"1.0\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "</dict>\n"
              "</plist>\n");
}

// Entries come out in the order they were set, not sorted: "beat_array_str" would sort before
// "bpm_setting" but is written after it.
TEST(Writer, SettingsFileLayout)
{
    auto settings = std::make_shared<Dictionary>();
    settings->SetValue("bpm_setting", 120);
    settings->SetValue("beat_array_str",
                       "1000100010001000100010001000100010001000100010001000100010001000");
    settings->SetValue("show_all_windows", true);
    EXPECT_EQ(
        ExportXMLString(settings, false),
        kXmldictHead +
            "\n\t<key>bpm_setting</key>"
            "\n\t<integer>120</integer>"
            "\n\t<key>beat_array_str</key>"
            "\n\t<string>1000100010001000100010001000100010001000100010001000100010001000</string>"
            "\n\t<key>show_all_windows</key>"
            "\n\t<true/>" +
            kXmldictTail);
}

// Non-text keys are written as text: 5 gives "5" and true gives "True". Key text is escaped like
// values ("a<b" gives a&lt;b), and an empty key still gets an empty key element.
TEST(Writer, KeysOfOtherKindsAreWrittenAsText)
{
    auto dictionary = std::make_shared<Dictionary>();
    dictionary->SetValue(5, "five");
    dictionary->SetValue(true, 1);
    dictionary->SetValue("a<b", 2);
    dictionary->SetValue("", 3);
    // A nil key writes only the value's element, so the output holds a value with no key before
    // it.
    dictionary->SetValue(Variant(), 4);  // no key element at all
    EXPECT_EQ(ExportXMLString(dictionary, false),
              kXmldictHead +
                  "\n\t<key>5</key>\n\t<string>five</string>"
                  "\n\t<key>True</key>\n\t<integer>1</integer>"
                  "\n\t<key>a&lt;b</key>\n\t<integer>2</integer>"
                  "\n\t<key></key>\n\t<integer>3</integer>"
                  "\n\t<integer>4</integer>" +
                  kXmldictTail);
}

// Each level of nesting adds one tab. The data lines sit at the data tag's own depth, three tabs
// here.
TEST(Writer, DeeperLevelsIndentByLevel)
{
    auto inner = OneEntry("bytes", std::make_shared<platform::MemoryBlock>("hello"));
    auto list = std::make_shared<Collection>();
    list->Add(inner);
    EXPECT_EQ(ExportXMLString(OneEntry("list", list), false), kXmldictHead +
                                                                  "\n\t<key>list</key>"
                                                                  "\n\t<array>"
                                                                  "\n\t\t<dict>"
                                                                  "\n\t\t\t<key>bytes</key>"
                                                                  "\n\t\t\t<data>"
                                                                  "\n\t\t\taGVsbG8="
                                                                  "\n\t\t\t</data>"
                                                                  "\n\t\t</dict>"
                                                                  "\n\t</array>" +
                                                                  kXmldictTail);
}

// A dictionary or collection met a second time is written as an empty element of its kind. Only
// the first appearance carries its entries, in both cases.
TEST(Writer, SharedContainerIsWrittenInFullOnlyTheFirstTime)
{
    auto shared = OneEntry("x", 1);
    auto list = Texts({"a"});
    auto settings = std::make_shared<Dictionary>();
    settings->SetValue("first", shared);
    settings->SetValue("list", list);
    settings->SetValue("again", shared);
    settings->SetValue("listAgain", list);
    EXPECT_EQ(
        ExportXMLString(settings, false),
        kXmldictHead +
            "\n\t<key>first</key>\n\t<dict>\n\t\t<key>x</key>\n\t\t<integer>1</integer>\n\t</dict>"
            "\n\t<key>list</key>\n\t<array>\n\t\t<string>a</string>\n\t</array>"
            "\n\t<key>again</key>\n\t<dict>\n\t</dict>"
            "\n\t<key>listAgain</key>\n\t<array>\n\t</array>" +
            kXmldictTail);
}

// A dictionary reached again while it is being written gives an empty dict instead of endless
// recursion. This holds for the root seen from itself, the root seen from its child, and the child
// seen from itself.
TEST(Writer, SelfHoldingDictionaryEndsInAnEmptyDict)
{
    auto settings = std::make_shared<Dictionary>();
    auto child = std::make_shared<Dictionary>();
    settings->SetValue("self", settings);
    settings->SetValue("child", child);
    child->SetValue("parent", settings);
    child->SetValue("itself", child);
    EXPECT_EQ(ExportXMLString(settings, false),
              kXmldictHead +
                  "\n\t<key>self</key>\n\t<dict>\n\t</dict>"
                  "\n\t<key>child</key>\n\t<dict>"
                  "\n\t\t<key>parent</key>\n\t\t<dict>\n\t\t</dict>"
                  "\n\t\t<key>itself</key>\n\t\t<dict>\n\t\t</dict>"
                  "\n\t</dict>" +
                  kXmldictTail);
    // The dictionaries hold shared_ptrs to each other, so their memory is freed only once these
    // cycles are cleared.
    settings->Clear();  // break the cycles
    child->Clear();
}

// Byte blocks do not get the empty-on-repeat handling that containers get: the same block under
// two keys is written in full both times.
TEST(Writer, ByteBlockStoredTwiceIsWrittenTwice)
{
    auto block = std::make_shared<platform::MemoryBlock>("hello");
    auto settings = OneEntry("a", block);
    settings->SetValue("b", block);
    EXPECT_EQ(ExportXMLString(settings, false),
              kXmldictHead + "\n\t<key>a</key>\n\t<data>\n\taGVsbG8=\n\t</data>" +
                  "\n\t<key>b</key>\n\t<data>\n\taGVsbG8=\n\t</data>" + kXmldictTail);
}

// StorageCount, StorageKey and StorageValue treat dictionaries and collections alike. A
// collection's key is nil, and a value that is neither has a count of 0 and a nil value.
TEST(Writer, StorageOperations)
{
    auto dictionary = OneEntry("k", 7);
    auto collection = Texts({"a", "b"});
    EXPECT_EQ(StorageCount(dictionary), 1);
    EXPECT_EQ(StorageKey(dictionary, 0), Variant("k"));
    EXPECT_EQ(StorageValue(dictionary, 0), Variant(7));
    EXPECT_EQ(StorageCount(collection), 2);
    EXPECT_TRUE(StorageKey(collection, 0).IsNil());
    EXPECT_EQ(StorageValue(collection, 1), Variant("b"));
    EXPECT_EQ(StorageCount(Variant(3)), 0);
    EXPECT_TRUE(StorageValue(Variant(3), 0).IsNil());
}

class SaveXMLTest : public SettingsFixture {};

// A 5000-byte file is already there and the new text is much shorter. Equality with the exported
// text shows no tail of the old content is left, and no .tmp file remains.
TEST_F(SaveXMLTest, ReplacesTheWholeFile)
{
    const auto path = m_root / "bv-settings.xml";
    WriteFile(path, std::string(5000, 'x'));
    const auto settings = OneEntry("volume", 80);
    EXPECT_TRUE(SaveXML(settings, FolderItem(path), false));
    EXPECT_EQ(ReadFile(path), ExportXMLString(settings, false));
    EXPECT_FALSE(std::filesystem::exists(m_root / "bv-settings.xml.tmp"));
}

// The first case cannot succeed because the parent path is a plain file, so no folder can be made
// for the settings file.
TEST_F(SaveXMLTest, FailsWhenTheFileCannotBeMade)
{
    WriteFile(m_root / "Brevola", "a plain file where the folder should be");
    EXPECT_FALSE(
        SaveXML(OneEntry("volume", 80), FolderItem(m_root / "Brevola" / "bv-settings.xml"), false));

    // A folder where the file should be: the text is written but cannot take its place.
    std::filesystem::create_directory(m_root / "taken");
    // A child folder makes the target a non-empty folder. The later check shows SaveXML fails
    // without emptying or removing it.
    std::filesystem::create_directory(m_root / "taken" / "inside");
    EXPECT_FALSE(SaveXML(OneEntry("volume", 80), FolderItem(m_root / "taken"), false));
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "taken" / "inside"));
    // Even when the last step fails, the temporary file beside the target is gone.
    EXPECT_FALSE(std::filesystem::exists(m_root / "taken.tmp"));
}
