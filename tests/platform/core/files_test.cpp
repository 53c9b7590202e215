/*
 * Tests FolderItem, SpecialFolder, ResourceFolder, ApplicationIcon and MsgBox against a real file
 * system. The Files fixture gives each test a private temporary folder made with mkdtemp and
 * removes it afterwards. ScopedEnv sets or unsets an environment variable for one scope and
 * restores it in its destructor, so the application-data tests can try each HOME and
 * XDG_CONFIG_HOME case without leaking into later tests. Cases cover building child paths,
 * creating, writing, replacing, moving, copying and deleting files, reporting failures,
 * round-tripping save info, and where the config, resource and icon folders resolve.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/core/folderitem.h"
#include "platform/core/msgbox.h"
#include "platform/core/specialfolder.h"
#include "support/unknownuser.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "brevola-core-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern then
        // holds the real path; on failure it returns null and the test stops.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    // remove_all takes the folder together with whatever the test left in it.
    void TearDown() override { fs::remove_all(m_root); }

    std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_root;
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        // The old value is copied at once, because the pointer getenv returns may not stay valid
        // once the environment changes; a null value means unset.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Restores the exact state: a variable that was unset before is unset again, rather than
        // set to empty text.
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Points at the caller's name, which must outlive this object; the tests pass string literals.
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

TEST_F(Files, ChildRefusesNamesThatLeaveTheFolder)
{
    FolderItem folder(m_root);
    // Empty, dot, dot-dot and any name holding a slash would name the folder itself or leave it,
    // so Child refuses them.
    for (const char* name : {"", ".", "..", "a/b"}) EXPECT_FALSE(folder.Child(name)) << name;
    auto child = folder.Child("bv-settings.xml");
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Path(), m_root / "bv-settings.xml");
    EXPECT_EQ(child->Name(), "bv-settings.xml");
    EXPECT_EQ(child->Parent()->Path(), m_root);
    // Child only builds a path and creates nothing.
    EXPECT_FALSE(child->Exists());
}

TEST_F(Files, CreateWriteReadReplace)
{
    FolderItem folder(m_root);
    auto sub = folder.Child("Brevola");
    EXPECT_TRUE(sub->CreateAsFolder());
    EXPECT_TRUE(sub->Directory());
    // A folder cannot be opened as a text file.
    EXPECT_FALSE(sub->OpenAsTextFile());

    auto file = sub->Child("f.txt");
    {
        // The second CreateBinaryFile below must truncate, so the shorter "new" must not keep the
        // tail of this longer first content.
        auto out = file->CreateBinaryFile("");
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->Write("a longer first content"));
        EXPECT_TRUE(out->Close());
    }
    {
        auto out = file->CreateBinaryFile("");
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->Write("new"));
        EXPECT_TRUE(out->Flush());
        EXPECT_TRUE(out->Close());
    }
    auto in = file->OpenAsTextFile();
    ASSERT_TRUE(in);
    EXPECT_EQ(in->ReadAll(), "new");

    auto moved = sub->Child("g.txt");
    // After the move the old item is gone, and the new path holds the same bytes.
    EXPECT_TRUE(file->MoveFileTo(*moved));
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(Read(moved->Path()), "new");
    EXPECT_TRUE(moved->Delete());
    EXPECT_FALSE(moved->Exists());
}

TEST_F(Files, FailuresAreReported)
{
    FolderItem folder(m_root);
    std::ofstream(m_root / "plain") << "x";
    // A regular file where a folder should be.
    auto under = folder.Child("plain")->Child("f.txt");
    // Any path under a regular file fails, whether it creates a file, opens one or makes a folder.
    EXPECT_FALSE(under->CreateBinaryFile(""));
    EXPECT_FALSE(under->OpenAsTextFile());
    EXPECT_FALSE(folder.Child("plain")->Child("sub")->CreateAsFolder());

    // /dev/full opens, but writes to it fail for lack of space, and the test expects both Write
    // and Close to report false.
    auto full = FolderItem("/dev/full").CreateBinaryFile("");
    ASSERT_TRUE(full);
    EXPECT_FALSE(full->Write("no room"));
    EXPECT_FALSE(full->Close());
}

// Copied a piece at a time: every byte arrives, over the old contents; a new
// copy is as private as its source; a source that cannot be read leaves the
// destination as it was.
TEST_F(Files, CopyFileToKeepsEveryByte)
{
    std::string bytes(200'001, '\0');
    // The length is odd, so no even piece size divides it and the copy must end on a partial
    // piece; i × 7 % 251 varies the bytes and includes zero.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 % 251);
    std::ofstream(m_root / "source", std::ios::binary) << bytes;
    // The destination already holds other text, so the copy must replace it.
    std::ofstream(m_root / "copy") << "older, longer contents than nothing";
    FolderItem copy(m_root / "copy");
    EXPECT_TRUE(FolderItem(m_root / "source").CopyFileTo(copy));
    EXPECT_EQ(Read(m_root / "copy"), bytes);

    // The source is made owner-only, and the new copy must carry the same 0600 bits.
    fs::permissions(m_root / "source", fs::perms(0600));
    EXPECT_TRUE(FolderItem(m_root / "source").CopyFileTo(FolderItem(m_root / "new copy")));
    EXPECT_EQ(fs::status(m_root / "new copy").permissions() & fs::perms::mask, fs::perms(0600));

    std::ofstream(m_root / "copy") << "kept";
    // A missing source and a folder used as a source both fail, and "kept" shows the destination
    // was neither truncated nor written.
    EXPECT_FALSE(FolderItem(m_root / "missing").CopyFileTo(copy));
    EXPECT_FALSE(FolderItem(m_root).CopyFileTo(copy));
    EXPECT_EQ(Read(m_root / "copy"), "kept");
}

TEST_F(Files, SaveInfoResolvesToTheSameItem)
{
    FolderItem file(m_root / "x y.wav");
    // The text from GetSaveInfo, passed back through GetFolderItem, gives the same absolute path,
    // and the space in the name must survive the trip.
    auto back = GetFolderItem(file.GetSaveInfo(nullptr, 0), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Path(), file.Path());
    // Empty and relative save info are both refused.
    EXPECT_FALSE(GetFolderItem(""));
    EXPECT_FALSE(GetFolderItem("relative/path"));
}

TEST_F(Files, TypeAndCreatorCodesAreNotKept)
{
    FolderItem file(m_root / "f");
    file.SetMacType("TEXT");
    file.SetMacCreator("ttxt");
    // The setters are accepted but store nothing, so the getters give empty text.
    EXPECT_EQ(file.MacType(), "");
    EXPECT_EQ(file.MacCreator(), "");
}

TEST_F(Files, ApplicationDataFollowsTheBaseDirectoryRules)
{
    const std::string config = (m_root / "x" / "config").string();
    const std::string home = (m_root / "home").string();
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
        ScopedEnv user("HOME", home.c_str());
        EXPECT_EQ(SpecialFolder::ApplicationData()->Path(), config);
        EXPECT_TRUE(fs::is_directory(config));  // made when missing
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "relative");
        ScopedEnv user("HOME", home.c_str());
        EXPECT_EQ(SpecialFolder::ApplicationData()->Path(), m_root / "home" / ".config");
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv user("HOME", home.c_str());
        EXPECT_EQ(SpecialFolder::ApplicationData()->Path(), m_root / "home" / ".config");
    }
}

// A session without HOME (a service, a broken login script) or with a relative one still finds
// the user's own folder, not one beside wherever the program was started.
TEST_F(Files, ApplicationDataWithoutAUsableHomeIsThePasswordDatabasesHome)
{
    const passwd* user = ::getpwuid(::getuid());
    // The test needs an absolute home in the password database to compare against.
    ASSERT_TRUE(user && user->pw_dir && user->pw_dir[0] == '/') << "this user has no home folder";
    const fs::path expected = fs::path(user->pw_dir) / ".config";
    const fs::path started = fs::current_path();
    // Runs from the temporary folder, so any folder made relative to the current one would appear
    // there and be caught below.
    fs::current_path(m_root);
    // Unset, empty, relative and dot HOME are all unusable, so each must fall back to the database
    // home; an empty XDG_CONFIG_HOME is likewise ignored.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home", "."}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", "");
        ScopedEnv user("HOME", home);
        const auto folder = SpecialFolder::ApplicationData();
        EXPECT_TRUE(folder && folder->Path() == expected)
            << "HOME " << (home ? home : "unset") << ": "
            << (folder ? folder->Path().string() : "no folder");
    }
    // The working folder is restored before the checks, so a failing check cannot leave it
    // changed.
    fs::current_path(started);
    EXPECT_FALSE(fs::exists(m_root / "relative"));
    EXPECT_FALSE(fs::exists(m_root / ".config"));

    // No home at all: no folder, rather than one in the current folder.
    const auto none = brevola::test::AsUnknownUser([] {
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("HOME");
        // With no environment variables and no database entry, ApplicationData gives nothing.
        return !SpecialFolder::ApplicationData();
    });
    // An empty result means the code could not run as a user the database lacks.
    if (!none) GTEST_SKIP() << "only root can run as a user that the password database lacks";
    EXPECT_TRUE(*none);
}

TEST(ResourceFolder, IsShareBrevolaBesideTheExecutablesFolder)
{
    // On Linux, /proc/self/exe links to the running test binary.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    auto folder = ResourceFolder();
    ASSERT_TRUE(folder);
    // share/<name> under the folder that holds the executable's own folder, as in an installed
    // layout.
    EXPECT_EQ(folder->Path(), exe.parent_path().parent_path() / "share" / "brevola");
}

TEST(ApplicationIcon, IsTheInstalledIconBesideTheExecutablesFolder)
{
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    auto icon = ApplicationIcon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Path(),
              exe.parent_path().parent_path() / "share/icons/hicolor/scalable/apps/brevola.svg");
    // The build tree is laid out like an install, so the program run from it finds its icon.
    EXPECT_TRUE(icon->Exists());
}

TEST(MsgBox, GoesToTheInstalledSink)
{
    std::vector<std::string> shown;
    // While a sink is installed, MsgBox hands it the text unchanged, newlines included; resetting
    // the sink to null sends text to stderr with one newline added.
    SetMsgBoxSink([&](const std::string& text) { shown.push_back(text); });
    MsgBox("one");
    MsgBox("two\n\nlines");
    SetMsgBoxSink(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "two\n\nlines"}));

    ::testing::internal::CaptureStderr();
    MsgBox("to stderr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
}
