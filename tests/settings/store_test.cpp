/*
 * Tests of the settings store's free functions (InitPrefFile, the GetPref and SetPref family, and
 * WritePrefFile) against bv-settings.xml in the Brevola folder of the user's configuration folder.
 * Each test binds the store, reads and sets values, saves, then compares the file's exact text and
 * the recorded message boxes. A restart is simulated by resetting XMLPreferences::prefs and
 * prefFile and binding again. Some tests fork a child so that a file-size limit or a second run
 * acts on the same in-memory store, and the parent then checks that the file on disk stayed whole.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "settings/xmldictionary.h"
#include "settings/xmlpreferences.h"
#include "settings_test_support.h"
#include "support/unknownuser.h"

using namespace brevola;
using namespace brevola::test;
using platform::Variant;
namespace fs = std::filesystem;

namespace {

// A 1 followed by 62 zeros, 63 characters in all, one shorter than the 64-character pattern
// StoreAsAtClose stores, so the default and the stored value cannot be confused.
const std::string kDefaultPattern = "1" + std::string(62, '0');

class Store : public SettingsFixture {
protected:
    fs::path Folder() const { return m_config / "Brevola"; }
    fs::path File() const { return Folder() / "bv-settings.xml"; }
    // Writes a complete xmldict file around body; each entry in body must carry its own leading
    // newline and tab.
    void WriteSettings(const std::string& body)
    {
        fs::create_directories(Folder());
        WriteFile(File(), kXmldictHead + body + kXmldictTail);
    }
    // What the main window stores at its close.
    void StoreAsAtClose()
    {
        SetPrefInteger("bpm_setting", 96);
        SetPrefInteger("cycle_length", 3);
        SetPrefInteger("volume", 70);
        SetPrefString("beat_array_str", "1" + std::string(63, '0'));
    }
    // The exact body expected after StoreAsAtClose and a save: keys appear in the order they were
    // set, each entry on two tab-indented lines.
    const std::string kClosedBody =
        "\n\t<key>bpm_setting</key>\n\t<integer>96</integer>"
        "\n\t<key>cycle_length</key>\n\t<integer>3</integer>"
        "\n\t<key>volume</key>\n\t<integer>70</integer>"
        "\n\t<key>beat_array_str</key>\n\t<string>1" +
        std::string(63, '0') + "</string>";
};

}  // namespace

TEST_F(Store, FirstStartCreatesTheFolderSilently)
{
    InitPrefFile("bv-settings.xml");
    // Binding creates the folder but writes no file; the file first appears at WritePrefFile.
    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(GetPrefInteger("bpm_setting", 120), 120);
    EXPECT_EQ(GetPrefInteger("cycle_length", 4), 4);
    EXPECT_EQ(GetPrefString("beat_array_str", kDefaultPattern), kDefaultPattern);
    EXPECT_FALSE(GetPrefBoolean("show_all_windows", false));
    EXPECT_TRUE(m_messages.empty());

    StoreAsAtClose();
    WritePrefFile();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(ReadFile(File()), kXmldictHead + kClosedBody + kXmldictTail);
}

TEST_F(Store, FirstStartWithoutAConfigurationFolder)
{
    // Neither this folder nor its parents exist yet, so the save itself has to create the whole
    // chain.
    const fs::path fresh = m_root / "new-account" / ".config";
    ::setenv("XDG_CONFIG_HOME", fresh.c_str(), 1);
    InitPrefFile("bv-settings.xml");
    SetPrefInteger("volume", 70);
    WritePrefFile();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(fs::exists(fresh / "Brevola" / "bv-settings.xml"));
}

TEST_F(Store, SettingsComeBackAfterARestart)
{
    InitPrefFile("bv-settings.xml");
    StoreAsAtClose();
    SetPrefBoolean("show_all_windows", true);
    // Built from a count of seconds, which TotalSeconds must return unchanged after the restart
    // below.
    auto when = std::make_shared<platform::Date>(1797224931);
    SetPrefDate("last_run", when);
    EXPECT_EQ(GetPrefDate("last_run", nullptr), nullptr);  // kind of nothing differs from a date
    // Only this first read shows the mismatch; the read with a non-null default adds no message,
    // as the count of one at the end confirms.
    EXPECT_EQ(m_messages, std::vector<std::string>{Message5("last_run")});
    EXPECT_EQ(GetPrefDate("last_run", std::make_shared<platform::Date>()),
              when);  // the caller's own object
    WritePrefFile();

    // Dropping both statics and binding again makes the store read the saved file as a new run
    // would.
    XMLPreferences::prefs.reset();
    XMLPreferences::prefFile.reset();
    InitPrefFile("bv-settings.xml");
    EXPECT_EQ(GetPrefInteger("bpm_setting", 120), 96);
    EXPECT_EQ(GetPrefInteger("volume", 100), 70);
    EXPECT_EQ(GetPrefString("beat_array_str", kDefaultPattern), "1" + std::string(63, '0'));
    EXPECT_TRUE(GetPrefBoolean("show_all_windows", false));
    EXPECT_EQ(GetPrefDate("last_run", std::make_shared<platform::Date>())->TotalSeconds(),
              1797224931);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(Store, EmptyFileNameLeavesTheStoreUninitialised)
{
    InitPrefFile("");
    EXPECT_FALSE(fs::exists(Folder()));
    EXPECT_TRUE(m_messages.empty());

    // Each of these three reads, the set and the save shows kMessage4, five messages in all, while
    // the reads still return their defaults.
    EXPECT_EQ(GetPrefInteger("bpm_setting", 120), 120);
    EXPECT_EQ(GetPrefString("beat_array_str", "x"), "x");
    EXPECT_TRUE(GetPrefBoolean("traditional_bpm", true));
    SetPrefInteger("bpm_setting", 90);
    WritePrefFile();
    EXPECT_EQ(m_messages, std::vector<std::string>(5, kMessage4));
    EXPECT_FALSE(fs::exists(Folder()));
}

TEST_F(Store, NoFileReferenceShowsMessage1)
{
    InitPrefFile("a/b.xml");  // no such child can be named
    EXPECT_EQ(m_messages, std::vector<std::string>{kMessage1});
    // The failed bind leaves prefs null.
    EXPECT_FALSE(XMLPreferences::prefs);

    // An earlier binding stays.
    InitPrefFile("bv-settings.xml");
    SetPrefInteger("volume", 5);
    // A second failed bind shows kMessage1 again but keeps the dictionary bound before it, so
    // volume still reads 5.
    InitPrefFile("a/b.xml");
    EXPECT_EQ(GetPrefInteger("volume", 100), 5);
    EXPECT_EQ(m_messages, (std::vector<std::string>{kMessage1, kMessage1}));
}

// No XDG_CONFIG_HOME, no HOME and no home folder in the password database: the user is told
// once at start and once when the save finds nowhere to go, not at every change; the settings
// of the run work in memory meanwhile. An earlier binding stays.
TEST_F(Store, NoFolderForSettingsAtAll)
{
    // All checks run inside the lambda and fold into the one bool it returns, which is checked
    // after the call.
    const auto asUnknownUser = AsUnknownUser([this] {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
        InitPrefFile("bv-settings.xml");
        const bool startTold = m_messages == std::vector<std::string>{kMessage1};
        // What opening the main window, a drag of the tempo and the close do.
        const bool defaults = GetPrefInteger("bpm_setting", 120) == 120 &&
                              GetPrefInteger("cycle_length", 4) == 4 &&
                              GetPrefString("beat_array_str", "1") == "1";
        // These reads add no message, unlike the unbound store, which shows kMessage4 on every
        // call.
        for (int step = 0; step < 5; ++step) GetPrefBoolean("traditional_bpm", false);
        SetPrefBoolean("traditional_bpm", true);
        // The value lives in memory though there is nowhere to save it.
        const bool kept = GetPrefBoolean("traditional_bpm", false);
        SetPrefInteger("bpm_setting", 96);
        WritePrefFile();
        // Exactly two messages: one at the bind and one at the save, none for the reads and the
        // sets between them.
        const bool once = m_messages == std::vector<std::string>{kMessage1, kMessage3};

        XMLPreferences::prefs.reset();
        m_messages.clear();
        ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        InitPrefFile("bv-settings.xml");
        SetPrefInteger("volume", 5);
        ::unsetenv("XDG_CONFIG_HOME");
        // A bind with no configuration folder shows kMessage1 but keeps both the bound dictionary
        // and the bound file path.
        InitPrefFile("bv-settings.xml");
        const bool bindingStays = GetPrefInteger("volume", 100) == 5 &&
                                  XMLPreferences::prefFile->Path() == File() &&
                                  m_messages == std::vector<std::string>{kMessage1};
        const bool all = startTold && defaults && kept && once && bindingStays;
        if (!all)
            for (const auto& message : m_messages) std::cerr << "[" << message << "]\n";
        return all;
    });
    if (!asUnknownUser)
        GTEST_SKIP() << "only root can run as a user that the password database lacks";
    EXPECT_TRUE(*asUnknownUser);
}

TEST_F(Store, FileThatIsNotXmlGivesDefaultsAndIsReplaced)
{
    fs::create_directories(Folder());
    WriteFile(File(), "bpm=200\nthis is not XML\n");
    InitPrefFile("bv-settings.xml");
    // Unparsable content is reported once, at the bind, and the store starts empty.
    EXPECT_EQ(m_messages, std::vector<std::string>{kMessage2});
    EXPECT_EQ(GetPrefInteger("bpm_setting", 120), 120);

    StoreAsAtClose();
    WritePrefFile();
    EXPECT_EQ(m_messages.size(), 1u);
    // The save replaces the unparsable text with a complete new file.
    EXPECT_EQ(ReadFile(File()), kXmldictHead + kClosedBody + kXmldictTail);
}

TEST_F(Store, RefusedRootGivesMessage2AndEmptySettings)
{
    fs::create_directories(Folder());
    // Well-formed XML with a version the store refuses; its entry is not loaded, and prefs is an
    // empty dictionary rather than null.
    WriteFile(File(), "<xmldict version=\"2\"><key>volume</key><integer>5</integer></xmldict>");
    InitPrefFile("bv-settings.xml");
    EXPECT_EQ(m_messages, std::vector<std::string>{kMessage2});
    EXPECT_EQ(XMLPreferences::prefs->Count(), 0);
}

TEST_F(Store, TextUnderVolumeIsKeptAndReported)
{
    WriteSettings("\n\t<key>volume</key>\n\t<string>loud</string>");
    InitPrefFile("bv-settings.xml");
    EXPECT_TRUE(m_messages.empty());

    // A stored value of another kind makes the read return its default and show Message5.
    EXPECT_EQ(GetPrefInteger("volume", 100), 100);
    ASSERT_EQ(m_messages, std::vector<std::string>{Message5("volume")});
    // Setting an integer over the string is refused with the same message, and the string stays in
    // memory.
    SetPrefInteger("volume", 70);
    EXPECT_EQ(m_messages, std::vector<std::string>(2, Message5("volume")));
    EXPECT_EQ(XMLPreferences::prefs->Value("volume"), Variant("loud"));

    WritePrefFile();
    // The save writes the refused string back exactly as it was read.
    EXPECT_EQ(ReadFile(File()),
              kXmldictHead + "\n\t<key>volume</key>\n\t<string>loud</string>" + kXmldictTail);
}

TEST_F(Store, NullValueCanBeNeitherReadNorReplaced)
{
    WriteSettings("\n\t<key>cycle_length</key>\n\t<null/>");
    InitPrefFile("bv-settings.xml");
    EXPECT_EQ(GetPrefInteger("cycle_length", 4), 4);
    SetPrefInteger("cycle_length", 8);
    // A null value behaves like a value of another kind: both the read and the set show Message5.
    EXPECT_EQ(m_messages, std::vector<std::string>(2, Message5("cycle_length")));
    WritePrefFile();
    EXPECT_EQ(ReadFile(File()),
              kXmldictHead + "\n\t<key>cycle_length</key>\n\t<null/>" + kXmldictTail);
}

TEST_F(Store, DefaultsAreNeverStored)
{
    InitPrefFile("bv-settings.xml");
    // A read that falls back to its default stores nothing, so only the explicitly set key reaches
    // the file.
    EXPECT_EQ(GetPrefInteger("volume", 100), 100);
    SetPrefBoolean("traditional_bpm", false);  // equal to its default, still stored
    WritePrefFile();
    EXPECT_EQ(ReadFile(File()),
              kXmldictHead + "\n\t<key>traditional_bpm</key>\n\t<false/>" + kXmldictTail);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(Store, KeysRegardCase)
{
    InitPrefFile("bv-settings.xml");
    SetPrefInteger("volume", 1);
    // Differs from "volume" only in case, so it becomes a separate entry of another kind with no
    // mismatch.
    SetPrefString("Volume", "x");
    EXPECT_EQ(GetPrefInteger("volume", 100), 1);
    EXPECT_EQ(GetPrefString("Volume", ""), "x");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(Store, UnwritableFolderKeepsTheOldFileAndMemory)
{
    WriteSettings("\n\t<key>volume</key>\n\t<integer>40</integer>");
    const std::string before = ReadFile(File());
    InitPrefFile("bv-settings.xml");
    SetPrefInteger("volume", 90);

    // GIVEN a plain file where the folder "Brevola" should be
    fs::rename(Folder(), m_root / "moved");
    // A plain file named Brevola makes it impossible to create the settings file inside it.
    WriteFile(Folder(), "not a folder");
    // WHEN the settings are written
    WritePrefFile();
    // THEN message 3, memory as it was, and a later write tries again
    EXPECT_EQ(m_messages, std::vector<std::string>{kMessage3});
    // The failed save changes neither the value in memory nor the entry count.
    EXPECT_EQ(GetPrefInteger("volume", 100), 90);
    EXPECT_EQ(XMLPreferences::prefs->Count(), 1);
    fs::remove(Folder());
    // Puts the real folder back, whose file must still hold the text written before the failed
    // save.
    fs::rename(m_root / "moved", Folder());
    EXPECT_EQ(ReadFile(File()), before);
    // This save succeeds with no new message, so a failed save does not block later ones.
    WritePrefFile();
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(ReadFile(File()),
              kXmldictHead + "\n\t<key>volume</key>\n\t<integer>90</integer>" + kXmldictTail);
}

TEST_F(Store, WriteThatFailsHalfWayLeavesThePreviousFileWhole)
{
    WriteSettings("\n\t<key>volume</key>\n\t<integer>40</integer>");
    const std::string before = ReadFile(File());
    InitPrefFile("bv-settings.xml");
    // 4000 characters make the new file text larger than the 1000-byte limit set in the child.
    SetPrefString("beat_array_str", std::string(4000, '1'));

    // A child process may write only 1000 bytes to any file, so the write stops
    // part of the way through the new text.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child ignores SIGXFSZ, so a write past the limit fails with an error instead of killing
    // it. Its m_messages is its own copy after fork, and its exit status reports to the parent
    // whether kMessage3 was its only message.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WritePrefFile();
        ::_exit(m_messages == std::vector<std::string>{kMessage3} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child did not show message 3 alone";
    EXPECT_EQ(ReadFile(File()), before);
    // Exactly one entry remains in the folder, so the failed save leaves no partial file beside
    // the settings file.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST_F(Store, FolderWhereTheFileShouldBe)
{
    // A folder at the file's path: the bind shows kMessage2, the save kMessage3, and the folder is
    // left in place.
    fs::create_directories(File());
    InitPrefFile("bv-settings.xml");
    EXPECT_EQ(m_messages, std::vector<std::string>{kMessage2});
    WritePrefFile();
    EXPECT_EQ(m_messages, (std::vector<std::string>{kMessage2, kMessage3}));
    EXPECT_TRUE(fs::is_directory(File()));
}

namespace {

// A save killed in the middle of its write: the child may write only 1000 bytes to any file and
// dies of SIGXFSZ past them. True when it died so.
bool SaveKilledHalfWay()
{
    // Unlike the test above, the child keeps the default action for SIGXFSZ, so crossing the limit
    // kills it; _exit(0) is reached only if the save never crossed the limit.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        WritePrefFile();
        ::_exit(0);
    }
    int status = 0;
    // A failed fork, a normal exit or any other signal all give false.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGXFSZ;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so the comparison does not depend on the order in which the folder lists its entries.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Every name of the file reads whole after a kill, a file with a second hard link too; what
// the killed save left is gone after the next one.
TEST_F(Store, SaveKilledHalfWayLeavesEveryNameWhole)
{
    // Each pass first removes the folder and the link, so the two passes do not see each other's
    // files.
    for (const bool hardLinked : {false, true}) {
        SCOPED_TRACE(hardLinked ? "a second hard link" : "one name");
        fs::remove_all(Folder());
        fs::remove_all(m_root / "twin.xml");
        WriteSettings("\n\t<key>volume</key>\n\t<integer>40</integer>");
        // The link lies outside the store's folder, so Names below sees only the settings file.
        if (hardLinked) fs::create_hard_link(File(), m_root / "twin.xml");
        const std::string before = ReadFile(File());
        InitPrefFile("bv-settings.xml");
        SetPrefString("beat_array_str", std::string(4000, '1'));

        ASSERT_TRUE(SaveKilledHalfWay());
        EXPECT_EQ(ReadFile(File()), before);
        if (hardLinked) {
            // The link shares the file's data, so unchanged text under both names shows the old
            // data was not overwritten by the killed save.
            EXPECT_EQ(ReadFile(m_root / "twin.xml"), before);
        }

        WritePrefFile();
        EXPECT_TRUE(m_messages.empty());
        EXPECT_EQ(Names(Folder()), std::vector<std::string>{"bv-settings.xml"});
        XMLPreferences::prefs.reset();
        XMLPreferences::prefFile.reset();
        // Binding again reads back all 4000 characters, so the completed save wrote the whole
        // text.
        InitPrefFile("bv-settings.xml");
        EXPECT_EQ(GetPrefString("beat_array_str", ""), std::string(4000, '1'));
        EXPECT_TRUE(m_messages.empty());
    }
}

// A path to the file just short of the system's limit (4095 bytes): the file is read, so it is
// saved too, though the temporary name is longer.
TEST_F(Store, SavesAtThePathLengthLimit)
{
    for (const std::size_t length : {4083u, 4090u, 4095u}) {
        SCOPED_TRACE(length);
        // The part after the configuration folder, 24 characters: "/Brevola/" plus
        // "bv-settings.xml".
        const std::size_t tail = std::string("/Brevola/bv-settings.xml").size();
        fs::path config = m_root / ("c" + std::to_string(length));
        // Appends folder names of at most 200 'd's; each append also adds one separator, hence the
        // -1, which makes the last name fill the path up to exactly length.
        while (config.string().size() + tail + 1 < length)
            config /= std::string(
                std::min<std::size_t>(200, length - tail - config.string().size() - 1), 'd');
        // Total path length, every separator included, equals the target.
        ASSERT_EQ(config.string().size() + tail, length);
        fs::create_directories(config / "Brevola");
        WriteFile(config / "Brevola" / "bv-settings.xml",
                  kXmldictHead + "\n\t<key>volume</key>\n\t<integer>40</integer>" + kXmldictTail);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        XMLPreferences::prefs.reset();
        // Cleared on each pass so the bind reads this pass's file rather than the one from the
        // pass before.
        XMLPreferences::prefFile.reset();

        InitPrefFile("bv-settings.xml");
        EXPECT_EQ(GetPrefInteger("volume", 100), 40);
        SetPrefInteger("volume", 70);
        WritePrefFile();
        // The streamed text is evaluated only when the expectation fails, which is when the vector
        // is non-empty, so front() has an element.
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        m_messages.clear();
        EXPECT_EQ(ReadFile(config / "Brevola" / "bv-settings.xml"),
                  kXmldictHead + "\n\t<key>volume</key>\n\t<integer>70</integer>" + kXmldictTail);
        // Only the settings file remains after the save.
        EXPECT_EQ(Names(config / "Brevola"), std::vector<std::string>{"bv-settings.xml"});
    }
}

// Two runs start on the same unreadable file and close one after the other. The first keeps it
// as .unreadable and saves; the second finds a file that is no longer the one it could not
// read, and leaves that copy alone.
TEST_F(Store, SecondRunLeavesTheKeptCopyOfAnUnreadableFile)
{
    // Text the store cannot parse, so the bind reports kMessage2.
    const std::string damaged = "bpm_setting=96\n\x01\xff damaged\n";
    fs::create_directories(Folder());
    WriteFile(File(), damaged);
    InitPrefFile("bv-settings.xml");
    ASSERT_EQ(m_messages, std::vector<std::string>{kMessage2});
    m_messages.clear();

    // The pipe holds the child back until the parent has finished its own save.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t second = ::fork();  // started on the same file, as far as the store goes
    ASSERT_GE(second, 0);
    if (second == 0) {
        char byte;
        // Blocks until the parent writes one byte; told records that the byte arrived.
        const bool told = ::read(go[0], &byte, 1) == 1;
        // The child's store is a copy from before the parent's save, so it still treats the file
        // as the unreadable one it was bound to.
        SetPrefInteger("volume", 20);
        WritePrefFile();
        ::_exit(told && m_messages.empty() ? 0 : 1);
    }
    SetPrefInteger("volume", 70);
    WritePrefFile();
    EXPECT_TRUE(m_messages.empty());
    // The parent's save keeps the unreadable text under the .unreadable suffix.
    EXPECT_EQ(ReadFile(Folder() / "bv-settings.xml.unreadable"), damaged);

    // Releases the child to set its value and save.
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    // Passes only if the child got the byte and showed no message.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(go[0]);
    ::close(go[1]);
    // Still the damaged bytes, so the child's save did not replace the .unreadable copy with the
    // parent's new file.
    EXPECT_EQ(ReadFile(Folder() / "bv-settings.xml.unreadable"), damaged);
    // The file holds the child's value, since its save came last.
    EXPECT_EQ(ReadFile(File()),
              kXmldictHead + "\n\t<key>volume</key>\n\t<integer>20</integer>" + kXmldictTail);
}
