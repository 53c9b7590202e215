/*
 * Tests for the settings reader, LoadXML, and its partner ExportXMLString, over Dictionary and
 * Collection storages. A parameterized table checks which root elements and versions are accepted,
 * and that a refused text leaves the target dictionary as it was. Further tests pin how each
 * element becomes a Variant, how keys pair with the values that follow them, how repeated keys and
 * nested dicts combine, and what survives a write and read back in both the xmldict and the
 * property-list form. The last group reads files from disk through the shared settings fixture.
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
using Kind = Variant::Kind;

namespace {

// Returns the dictionary whether or not the load succeeded, so a test can still inspect what a
// refused text left behind; the bool goes out only when a pointer is given.
std::shared_ptr<Dictionary> Load(const std::string& text, bool* result = nullptr)
{
    auto dictionary = std::make_shared<Dictionary>();
    const bool loaded = LoadXML(dictionary, text);
    if (result) *result = loaded;
    return dictionary;
}

// Wraps a body in a version 1.1 xmldict root, a root the table below accepts, so value tests
// exercise the element and not the root rules.
std::string Xmldict(const std::string& body)
{
    return "<xmldict version=\"1.1\">" + body + "</xmldict>";
}

// Opens depth arrays and then closes as many; Nested(2) gives "<array><array></array></array>".
// The reserve is exact: "<array>" is 7 bytes and "</array>" is 8, so 15 per level.
std::string Nested(int depth)
{
    std::string text;
    text.reserve(std::size_t(depth) * 15);
    for (int i = 0; i < depth; ++i) text += "<array>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    return text;
}

// One root rule: the text to load and whether LoadXML should return true for it; the name doubles
// as the gtest case name.
struct RootCase {
    const char* name;
    std::string text;
    bool accepted;
};

// Found by gtest through argument lookup, so a failing case prints its name instead of the raw
// bytes of the struct.
void PrintTo(const RootCase& c, std::ostream* out) { *out << c.name; }

class RootRules : public ::testing::TestWithParam<RootCase> {};

// Plist roots need a dict as their first element and a version below 1.1 or none; xmldict accepts
// 1.0 and 1.1; any other root is accepted only without a version. The bound cases put kMaxDepth -
// 1 arrays inside the root, which is accepted, and kMaxDepth arrays, which is refused.
const RootCase kRoots[] = {
    {"PlistEmpty", "<plist version=\"1.0\"/>", false},
    {"PlistWhitespaceOnly", "<plist version=\"1.0\">\n\t \n</plist>", false},
    {"PlistCommentOnly", "<plist version=\"1.0\"><!-- no dict --></plist>", false},
    {"PlistFirstElementNotDict", "<plist version=\"1.0\"><array/><dict/></plist>", false},
    {"PlistVersion11", "<plist version=\"1.1\"><dict/></plist>", false},
    {"PlistVersion10", "<plist version=\"1.0\">\n<!-- c -->\n<dict/></plist>", true},
    {"PlistVersion09", "<plist version=\"0.9\"><dict/></plist>", true},
    {"PlistNoVersion", "<plist><dict/></plist>", true},
    {"Xmldict11", "<xmldict version=\"1.1\"/>", true},
    {"Xmldict10", "<xmldict version=\"1.0\"/>", true},
    {"Xmldict12", "<xmldict version=\"1.2\"/>", false},
    {"Xmldict2", "<xmldict version=\"2\"/>", false},
    {"OtherRootNoVersion", "<settings/>", true},
    {"OtherRootVersion2", "<settings version=\"2\"/>", false},
    {"EmptyText", "", false},
    {"NotXml", "volume=100\nbpm=120\n", false},
    {"Unclosed", "<xmldict version=\"1.1\"><key>a</key>", false},
    {"Mismatched", "<xmldict></plist>", false},
    {"NestedAtTheBound", "<xmldict>" + Nested(kMaxDepth - 1) + "</xmldict>", true},
    {"NestedPastTheBound", "<xmldict>" + Nested(kMaxDepth) + "</xmldict>", false},
};

// Runs every case against a dictionary that already holds "before", so a refusal can be seen
// neither to add entries nor to clear existing ones.
TEST_P(RootRules, AcceptsOrLeavesTheDictionaryAlone)
{
    const RootCase& c = GetParam();
    auto dictionary = std::make_shared<Dictionary>();
    dictionary->SetValue("before", 1);
    // Every root, accepted or not, would store this entry if read.
    std::string text = c.text;
    EXPECT_EQ(LoadXML(dictionary, text), c.accepted);
    // Only refused cases are checked here: Count must still be 1, meaning no partial entries from
    // a half-read document got stored.
    if (!c.accepted) {
        EXPECT_EQ(dictionary->Count(), 1);
        EXPECT_EQ(dictionary->Value("before"), Variant(1));
    }
}

// Case names in the table are letters and digits only, so they can be used as gtest parameter
// names unchanged.
INSTANTIATE_TEST_SUITE_P(Reader, RootRules, ::testing::ValuesIn(kRoots),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// 200000 levels is far past kMaxDepth; the test passes only if the depth bound stops the reading
// and LoadXML returns false instead of the process failing.
TEST(Reader, VeryDeepDocumentIsRefusedWithoutExhaustingTheStack)
{
    bool loaded = true;
    Load("<xmldict>" + Nested(200000) + "</xmldict>", &loaded);
    EXPECT_FALSE(loaded);
}

// The dict inside carries a valid entry, yet the refused version keeps it out, so Count stays 0.
TEST(Reader, RefusedPlistVersionStoresNothing)
{
    bool loaded = true;
    auto d = Load("<plist version=\"1.1\"><dict><key>a</key><integer>1</integer></dict></plist>",
                  &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(d->Count(), 0);
}

// LoadXML merges into the dictionary it is given: keys the document lacks keep their values, and
// keys it holds are overwritten (volume 2 becomes 3).
TEST(Reader, EntriesAlreadyThereStayUnlessTheDocumentHoldsTheKey)
{
    auto dictionary = std::make_shared<Dictionary>();
    dictionary->SetValue("kept", 1);
    dictionary->SetValue("volume", 2);
    ASSERT_TRUE(LoadXML(dictionary, Xmldict("<key>volume</key><integer>3</integer>")));
    EXPECT_EQ(dictionary->Value("kept"), Variant(1));
    EXPECT_EQ(dictionary->Value("volume"), Variant(3));
}

// Integers truncate toward zero (2.9 to 2, -2.9 to -2), clamp to the 32-bit range and read as 0
// when empty or not numeric. Strings keep their spaces and decode entities and character
// references, but CDATA, nested elements and comments come back as raw text. true and false ignore
// their content, colours read hex with short forms as the low digits (#FF is 0xFF), and an
// unreadable date is nil.
TEST(Reader, ValuesByElement)
{
    struct Case {
        const char* element;
        Variant value;
    } cases[] = {
        {"<null/>", Variant()},
        {"<null>ignored</null>", Variant()},
        {"<integer>120</integer>", Variant(120)},
        {"<integer>-7</integer>", Variant(-7)},
        {"<integer>2.9</integer>", Variant(2)},
        {"<integer>-2.9</integer>", Variant(-2)},
        {"<integer>99999999999</integer>", Variant(2147483647)},
        {"<integer>-99999999999</integer>", Variant(-2147483647 - 1)},
        {"<integer> 42 </integer>", Variant(42)},
        {"<integer/>", Variant(0)},
        {"<integer></integer>", Variant(0)},
        {"<integer>abc</integer>", Variant(0)},
        {"<real>.25</real>", Variant(0.25)},
        {"<real>-2.5</real>", Variant(-2.5)},
        {"<real>3.0</real>", Variant(3.0)},
        {"<real/>", Variant(0.0)},
        {"<string>  spaced &amp; kept  </string>", Variant("  spaced & kept  ")},
        {"<string/>", Variant("")},
        {"<string></string>", Variant("")},
        {"<string>Grüße ♩</string>", Variant("Grüße ♩")},
        {"<string>a&#13;&#10;b</string>", Variant("a\r\nb")},
        {"<string><![CDATA[x<y]]></string>", Variant("<![CDATA[x<y]]>")},
        {"<string>a<b>bold</b>c</string>", Variant("a<b>bold</b>c")},
        {"<string>a<!--note-->b</string>", Variant("a<!--note-->b")},
        {"<true/>", Variant(true)},
        {"<true>false</true>", Variant(true)},
        {"<false/>", Variant(false)},
        {"<false>true</false>", Variant(false)},
        {"<color>#FF0000</color>", Variant(Color{0xFF0000})},
        {"<color>#FF</color>", Variant(Color{0xFF})},
        {"<color>#0</color>", Variant(Color{0})},
        {"<color>#ff8000</color>", Variant(Color{0xFF8000})},
        {"<color/>", Variant(Color{0})},
        {"<date>not a date</date>", Variant()},
    };
    // Each element gets a fresh dictionary under key "k"; HasKey is checked separately because the
    // nil cases must still store the key.
    for (const auto& c : cases) {
        bool loaded = false;
        auto d = Load(Xmldict(std::string("<key>k</key>") + c.element), &loaded);
        ASSERT_TRUE(loaded) << c.element;
        ASSERT_TRUE(d->HasKey("k")) << c.element;
        EXPECT_EQ(d->Value("k"), c.value) << c.element;
    }
}

// Whitespace and line breaks inside the data and file elements are passed over: the data must
// still give exactly the bytes 0 through 99.
TEST(Reader, DatesDataAndFiles)
{
    auto d = Load(
        Xmldict("\n\t<key>when</key>\n\t<date>2026-12-14T05:08:51Z</date>"
                "\n\t<key>bytes</"
                "key>\n\t<data>\n\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKiss"
                "\n\tLS4vMDEyMzQ1Njc4OTo7PD0+"
                "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZ\n\tWltcXV5fYGFiYw==\n\t</data>"
                "\n\t<key>file</key>\n\t<file>\n\tL3RtcC94IHkud2F2\n\t</file>"
                "\n\t<key>badfile</key>\n\t<file>\n\tcmVsYXRpdmU=\n\t</file>\n"));
    // Asserted first because the next line dereferences the date pointer.
    ASSERT_TRUE(d->Value("when").DateValue());
    EXPECT_EQ(d->Value("when").DateValue()->TotalSeconds(), 1797224931);
    auto block = d->Value("bytes").As<platform::MemoryBlock>();
    ASSERT_TRUE(block);
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += char(i);
    EXPECT_EQ(block->StringValue(), expected);
    auto file = d->Value("file").As<FolderItem>();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Path(), "/tmp/x y.wav");
    // "relative" is no saved reference; it reads as nothing.
    EXPECT_TRUE(d->HasKey("badfile"));
    EXPECT_TRUE(d->Value("badfile").IsNil());
}

// The expectation of exactly two entries shows that two keys in a row leave neither one paired
// with integer 1, and that an unknown element between a key and its value drops that pair.
TEST(Reader, PendingKeyRules)
{
    // GIVEN two keys in a row, a value without a key, an unknown element between
    // a key and its value, and an empty key text.
    auto d =
        Load(Xmldict("<key>first</key><key>second</key><integer>1</integer>"
                     "<integer>2</integer>"
                     "<key>eaten</key><unknown>x</unknown><integer>3</integer>"
                     "<key>ok</key><!-- comment --> <integer>4</integer>"
                     "<key></key><integer>5</integer>"
                     "<key>dangling</key>"));
    // THEN only the keyed values are stored; the empty text is a key of its own.
    ASSERT_EQ(d->Count(), 2);
    // A comment and whitespace between key and value do not break the pair, unlike the unknown
    // element above.
    EXPECT_EQ(d->Value("ok"), Variant(4));
    EXPECT_EQ(d->Value(""), Variant(5));
}

// Inside an array, key elements and unknown elements are skipped and every value is appended in
// order; Collection items are numbered from 1.
TEST(Reader, ArrayAppendsEveryValueWithOrWithoutKey)
{
    auto d = Load(
        Xmldict("<key>list</key><array><string>a</string><key>ignored</key><integer>2</integer>"
                "<unknown/><dict><key>x</key><true/></dict></array>"));
    auto list = d->Value("list").As<Collection>();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Item(1), Variant("a"));
    EXPECT_EQ(list->Item(2), Variant(2));
    auto inner = list->Item(3).As<Dictionary>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->Value("x"), Variant(true));
}

// A repeated key replaces its value even across kinds (80 becomes "loud"); a repeated dict merges
// entry by entry, the later b winning (2 becomes 3), while a dict after a scalar simply replaces
// it.
TEST(Reader, RepeatedKeysReplaceButDictsMerge)
{
    auto d = Load(Xmldict(
        "<key>volume</key><integer>80</integer><key>volume</key><string>loud</string>"
        "<key>d</key><dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer></dict>"
        "<key>d</key><dict><key>b</key><integer>3</integer><key>c</key><integer>4</integer></dict>"
        "<key>e</key><integer>1</integer><key>e</key><dict><key>z</key><true/></dict>"));
    EXPECT_EQ(d->Value("volume"), Variant("loud"));
    auto merged = d->Value("d").As<Dictionary>();
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->Count(), 3);
    EXPECT_EQ(merged->Value("a"), Variant(1));
    EXPECT_EQ(merged->Value("b"), Variant(3));
    EXPECT_EQ(merged->Value("c"), Variant(4));
    auto replaced = d->Value("e").As<Dictionary>();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->Count(), 1);
}

// Keys compare with case, so Volume and volume make two entries.
TEST(Reader, KeysRegardCase)
{
    auto d =
        Load(Xmldict("<key>Volume</key><integer>1</integer><key>volume</key><integer>2</integer>"));
    EXPECT_EQ(d->Count(), 2);
}

// A nil key stores nothing in a dictionary, so Count is 1. A collection ignores the key and
// appends either way, giving 2, and StorageByKey on it yields nil. A target that is no storage is
// left alone.
TEST(Reader, StoreValueAndStorageByKey)
{
    auto dictionary = std::make_shared<Dictionary>();
    StoreValue(Variant(), 1, dictionary);
    StoreValue("k", 2, dictionary);
    EXPECT_EQ(dictionary->Count(), 1);
    EXPECT_EQ(StorageByKey(dictionary, "k"), Variant(2));
    EXPECT_TRUE(StorageByKey(dictionary, "missing").IsNil());
    auto collection = std::make_shared<Collection>();
    StoreValue("k", 3, collection);
    StoreValue(Variant(), 4, collection);
    EXPECT_EQ(collection->Count(), 2);
    EXPECT_TRUE(StorageByKey(collection, "k").IsNil());
    StoreValue("k", 5, Variant(7));  // not a storage: nothing happens
}

// One entry of every kind, including an integer key, written in each form and read back.
TEST(Reader, RoundTripOfEveryKind)
{
    auto nested = std::make_shared<Dictionary>();
    nested->SetValue("deep", 2.5);
    auto list = std::make_shared<Collection>();
    list->Add("one");
    list->Add(2);
    list->Add(OneEntry("deep", 2.5));
    auto when = std::make_shared<platform::Date>(1797224931);
    auto settings = std::make_shared<Dictionary>();
    settings->SetValue("nothing", Variant());
    settings->SetValue("int", -123456);
    settings->SetValue("real", 1.0 / 7);
    settings->SetValue("date", when);
    settings->SetValue("text", "  a & b < c ]]> \"q\" 'a' \t Grüße\r\n");
    settings->SetValue("dict", nested);
    settings->SetValue("bytes",
                       std::make_shared<platform::MemoryBlock>(std::string("\0\x01\xff rest", 8)));
    settings->SetValue("list", list);
    settings->SetValue("file", std::make_shared<FolderItem>("/srv/sounds/tick.wav"));
    settings->SetValue("yes", true);
    settings->SetValue("no", false);
    settings->SetValue("colour", Color{0x12AB34});
    settings->SetValue(5, "integer key");

    // false writes the xmldict form, true the property-list form.
    for (bool plist : {false, true}) {
        auto back = std::make_shared<Dictionary>();
        ASSERT_TRUE(LoadXML(back, ExportXMLString(settings, plist))) << plist;
        ASSERT_EQ(back->Count(), settings->Count()) << plist;
        // Keys come back in the order written; the integer key 5 returns as the string "5", so
        // each key is compared by its string form.
        for (int i = 0; i < back->Count(); ++i)
            EXPECT_EQ(back->Key(i), Variant(settings->Key(i).StringValue())) << plist;
        // The property-list form has no element for nil, file or colour; these read back as the
        // boolean false, as checked here and below.
        EXPECT_EQ(VarType(back->Value("nothing")), plist ? Kind::Boolean : Kind::Nil);
        EXPECT_EQ(back->Value("int"), Variant(-123456));
        EXPECT_NEAR(back->Value("real").DoubleValue(), 1.0 / 7, 1e-15);
        EXPECT_EQ(back->Value("date").DateValue()->TotalSeconds(), when->TotalSeconds());
        EXPECT_EQ(back->Value("text"), settings->Value("text"));
        EXPECT_EQ(back->Value("dict").As<Dictionary>()->Value("deep"), Variant(2.5));
        EXPECT_EQ(back->Value("bytes").As<platform::MemoryBlock>()->StringValue(),
                  std::string("\0\x01\xff rest", 8));
        auto backList = back->Value("list").As<Collection>();
        ASSERT_EQ(backList->Count(), 3);
        EXPECT_EQ(backList->Item(1), Variant("one"));
        EXPECT_EQ(backList->Item(3).As<Dictionary>()->Value("deep"), Variant(2.5));
        if (plist) {
            EXPECT_EQ(back->Value("file"), Variant(false));
            EXPECT_EQ(back->Value("colour"), Variant(false));
        } else {
            EXPECT_EQ(back->Value("file").As<FolderItem>()->Path(), "/srv/sounds/tick.wav");
            EXPECT_EQ(back->Value("colour"), Variant(Color{0x12AB34}));
        }
        EXPECT_EQ(back->Value("yes"), Variant(true));
        EXPECT_EQ(back->Value("no"), Variant(false));
        EXPECT_EQ(back->Value("5"), Variant("integer key"));
        // What was read writes the same text again.
        if (!plist) {
            EXPECT_EQ(ExportXMLString(back, false), ExportXMLString(settings, false));
        }
    }
}

// The same dictionary stored under two keys comes back as two distinct dictionaries: the first
// with its entry, the second empty.
TEST(Reader, SharedContainerComesBackAsAnEmptyOneOfItsOwn)
{
    auto shared = std::make_shared<Dictionary>();
    shared->SetValue("x", 1);
    auto settings = std::make_shared<Dictionary>();
    settings->SetValue("a", shared);
    settings->SetValue("b", shared);
    auto back = std::make_shared<Dictionary>();
    ASSERT_TRUE(LoadXML(back, ExportXMLString(settings, false)));
    EXPECT_EQ(back->Value("a").As<Dictionary>()->Count(), 1);
    EXPECT_EQ(back->Value("b").As<Dictionary>()->Count(), 0);
    EXPECT_NE(back->Value("a"), back->Value("b"));
}

// SettingsFixture supplies m_root, a folder the tests may write into.
class ReaderFiles : public SettingsFixture {};

// As another program's standard property-list writer lays a file out.
const char* kForeignPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>bpm_setting</key>
	<integer>96</integer>
	<key>LastOpened</key>
	<date>2025-03-01T18:30:05Z</date>
	<key>Gain</key>
	<real>-3.5</real>
	<key>Ratio</key>
	<real>0.75</real>
	<key>Big</key>
	<real>1.5e+20</real>
	<key>show_all_windows</key>
	<true/>
	<key>traditional_bpm</key>
	<false/>
	<key>Blob</key>
	<data>
	AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4v
	MDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5f
	YGFiYw==
	</data>
	<key>Window</key>
	<dict>
		<key>Frame</key>
		<array>
			<integer>10</integer>
			<integer>20</integer>
			<real>300.5</real>
		</array>
		<key>Title</key>
		<string>Brevola &amp; friends</string>
		<key>Empty</key>
		<dict/>
	</dict>
	<key>Recent</key>
	<array>
		<string>a.wav</string>
		<array/>
	</array>
</dict>
</plist>
)";

// The reader passes over the XML declaration and the DOCTYPE line; the ten top-level keys all
// arrive, a date gives back its text, a real with an exponent reads, and the empty dict and array
// come back as empty containers.
TEST_F(ReaderFiles, ReadsPropertyListsOfOtherWriters)
{
    WriteFile(m_root / "foreign.plist", kForeignPlist);
    auto d = std::make_shared<Dictionary>();
    ASSERT_TRUE(LoadXML(d, FolderItem(m_root / "foreign.plist")));
    EXPECT_EQ(d->Count(), 10);
    EXPECT_EQ(d->Value("bpm_setting"), Variant(96));
    ASSERT_TRUE(d->Value("LastOpened").DateValue());
    EXPECT_EQ(d->Value("LastOpened").StringValue(), "2025-03-01T18:30:05Z");
    EXPECT_EQ(d->Value("Gain"), Variant(-3.5));
    EXPECT_EQ(d->Value("Ratio"), Variant(0.75));
    EXPECT_EQ(d->Value("Big"), Variant(1.5e20));
    EXPECT_EQ(d->Value("show_all_windows"), Variant(true));
    EXPECT_EQ(d->Value("traditional_bpm"), Variant(false));
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += char(i);
    EXPECT_EQ(d->Value("Blob").As<platform::MemoryBlock>()->StringValue(), bytes);
    auto window = d->Value("Window").As<Dictionary>();
    ASSERT_TRUE(window);
    auto frame = window->Value("Frame").As<Collection>();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->Count(), 3);
    EXPECT_EQ(frame->Item(2), Variant(20));
    EXPECT_EQ(frame->Item(3), Variant(300.5));
    EXPECT_EQ(window->Value("Title"), Variant("Brevola & friends"));
    EXPECT_EQ(window->Value("Empty").As<Dictionary>()->Count(), 0);
    auto recent = d->Value("Recent").As<Collection>();
    ASSERT_EQ(recent->Count(), 2);
    EXPECT_EQ(recent->Item(2).As<Collection>()->Count(), 0);
}

// Turns every line end into CRLF. After inserting at at, the newline sits at at + 1, so the search
// resumes at at + 2; a newline at 38 becomes a CR at 38 and the next search starts at 40.
TEST_F(ReaderFiles, ReadsAFileWithWindowsLineEnds)
{
    std::string text = kForeignPlist;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, "\r");
    WriteFile(m_root / "crlf.plist", text);
    auto d = std::make_shared<Dictionary>();
    ASSERT_TRUE(LoadXML(d, FolderItem(m_root / "crlf.plist")));
    // The data element still gives 100 bytes, so the carriage returns inside it are passed over
    // like other whitespace.
    EXPECT_EQ(d->Value("Blob").As<platform::MemoryBlock>()->Size(), 100u);
    EXPECT_EQ(d->Value("bpm_setting"), Variant(96));
}

// A missing file and a folder both make LoadXML return false and leave the dictionary empty.
TEST_F(ReaderFiles, FileThatCannotBeOpenedGivesFalse)
{
    auto d = std::make_shared<Dictionary>();
    EXPECT_FALSE(LoadXML(d, FolderItem(m_root / "missing.xml")));
    EXPECT_FALSE(LoadXML(d, FolderItem(m_root)));  // a folder
    EXPECT_EQ(d->Count(), 0);
}
