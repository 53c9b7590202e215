#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <iostream>
#include <set>
#include <string>

#include "settings/xmlpreferences.h"
#include "settings_test_support.h"

using namespace brevola;
using namespace brevola::test;
namespace fs = std::filesystem;

namespace {

const std::string kOld =
    kXmldictHead + "\n\t<key>volume</key>\n\t<integer>40</integer>" + kXmldictTail;
const std::string kSaved =
    kXmldictHead + "\n\t<key>volume</key>\n\t<integer>70</integer>" + kXmldictTail;
const std::string kNotXml = "volume=40\n\x01\xff damaged\n";
constexpr uid_t kNobody = 65534;
// Long enough for any save; a FIFO opened for reading would block for ever.
constexpr unsigned kHangSeconds = 20;

// Where a case plants its state: the settings file, and a dotfiles folder
// beside the configuration folder that links may lead into.
struct Paths {
    fs::path folder;
    fs::path file;
    fs::path dotfiles;
    fs::path copy;  // where an unreadable file is kept
};

enum class User { Any, Root, Nobody };

// One state of the settings path, and what a start (load) and a close (save)
// do with it. The outcome is "<load message>, volume <n> | <save result>".
struct FileState {
    const char* name;
    User user;
    std::function<void(const Paths&)> plant;
    const char* outcome;
    std::function<void(const Paths&)> check;
};

// Names the case in test failures.
void PrintTo(const FileState& state, std::ostream* out) { *out << state.name; }

fs::perms Mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

void Plant(const fs::path& path, const std::string& text, fs::perms mode)
{
    WriteFile(path, text);
    fs::permissions(path, mode);
}

mode_t Umask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

const FileState kStates[] = {
    {"regular file", User::Any, [](const Paths& p) { Plant(p.file, kOld, fs::perms(0644)); },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(p.file)));
         EXPECT_EQ(ReadFile(p.file), kSaved);
         EXPECT_EQ(Mode(p.file), fs::perms(0644));
     }},
    {"0600 file", User::Any, [](const Paths& p) { Plant(p.file, kOld, fs::perms(0600)); },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         EXPECT_EQ(ReadFile(p.file), kSaved);
         EXPECT_EQ(Mode(p.file), fs::perms(0600));
     }},
    // Root may write any file, so a read-only file is saved, and stays read-only.
    {"0444 file", User::Root, [](const Paths& p) { Plant(p.file, kOld, fs::perms(0444)); },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         EXPECT_EQ(ReadFile(p.file), kSaved);
         EXPECT_EQ(Mode(p.file), fs::perms(0444));
     }},
    // The folder is the user's, so only the file's own mode refuses the save.
    {"0444 file", User::Nobody, [](const Paths& p) { Plant(p.file, kOld, fs::perms(0444)); },
     "no message, volume 40 | message 3",
     [](const Paths& p) {
         EXPECT_EQ(ReadFile(p.file), kOld);
         EXPECT_EQ(Mode(p.file), fs::perms(0444));
     }},
    // A relative link to an absolute one: both followed, both kept.
    {"symbolic link chain", User::Any,
     [](const Paths& p) {
         Plant(p.dotfiles / "real.xml", kOld, fs::perms(0640));
         fs::create_symlink(p.dotfiles / "real.xml", p.dotfiles / "link");
         fs::create_symlink("../../dotfiles/link", p.file);
     },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         ASSERT_TRUE(fs::is_symlink(p.file));
         EXPECT_EQ(fs::read_symlink(p.file), "../../dotfiles/link");
         EXPECT_TRUE(fs::is_symlink(p.dotfiles / "link"));
         EXPECT_EQ(ReadFile(p.dotfiles / "real.xml"), kSaved);
         EXPECT_EQ(Mode(p.dotfiles / "real.xml"), fs::perms(0640));
     }},
    // The link's target is made, as a new file would be without the link.
    {"dangling symbolic link", User::Any,
     [](const Paths& p) { fs::create_symlink(p.dotfiles / "new.xml", p.file); },
     "no message, volume 100 | saved",
     [](const Paths& p) {
         EXPECT_TRUE(fs::is_symlink(p.file));
         EXPECT_EQ(ReadFile(p.dotfiles / "new.xml"), kSaved);
         EXPECT_EQ(Mode(p.dotfiles / "new.xml"), fs::perms(0666 & ~Umask()));
     }},
    {"link into a missing folder", User::Any,
     [](const Paths& p) { fs::create_symlink(p.dotfiles / "gone" / "new.xml", p.file); },
     "no message, volume 100 | message 3",
     [](const Paths& p) {
         EXPECT_TRUE(fs::is_symlink(p.file));
         EXPECT_FALSE(fs::exists(p.dotfiles / "gone"));
     }},
    {"loop of links", User::Any,
     [](const Paths& p) {
         fs::create_symlink(p.dotfiles / "b", p.dotfiles / "a");
         fs::create_symlink(p.dotfiles / "a", p.dotfiles / "b");
         fs::create_symlink(p.dotfiles / "a", p.file);
     },
     "no message, volume 100 | message 3",
     [](const Paths& p) { EXPECT_TRUE(fs::is_symlink(p.dotfiles / "a")); }},
    // Written beside and renamed over, as any file: a save killed half way cannot leave both
    // names unreadable. The other name keeps the old text.
    {"second hard link", User::Any,
     [](const Paths& p) {
         Plant(p.file, kOld, fs::perms(0640));
         fs::create_hard_link(p.file, p.dotfiles / "twin.xml");
     },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         EXPECT_EQ(ReadFile(p.file), kSaved);
         EXPECT_EQ(Mode(p.file), fs::perms(0640));
         EXPECT_EQ(ReadFile(p.dotfiles / "twin.xml"), kOld);
         EXPECT_EQ(fs::hard_link_count(p.dotfiles / "twin.xml"), 1u);
     }},
    // The temporary name would pass the file system's limit of 255 bytes on a name.
    {"link to a file of a 250-byte name", User::Any,
     [](const Paths& p) {
         Plant(p.dotfiles / (std::string(246, 'n') + ".xml"), kOld, fs::perms(0644));
         fs::create_symlink(p.dotfiles / (std::string(246, 'n') + ".xml"), p.file);
     },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         EXPECT_TRUE(fs::is_symlink(p.file));
         EXPECT_EQ(ReadFile(p.dotfiles / (std::string(246, 'n') + ".xml")), kSaved);
     }},
    // Saves killed before their rename left their temporary files; the next save clears
    // those, and nothing else.
    {"temporary files of killed saves", User::Any,
     [](const Paths& p) {
         Plant(p.file, kOld, fs::perms(0644));
         for (const char* name : {"bv-settings.xml.tmp-Ab3dEf7h", "bv-settings.xml.tmp-00000000"})
             WriteFile(p.folder / name, kSaved.substr(0, 40));
         for (const char* name : {"bv-settings.xml.tmp-1234567", "bv-settings.xml.tmp-123456789",
                                  "bv-settings.xml.tmp-abc.defg", "notes.xml.tmp-Ab3dEf7h"})
             WriteFile(p.folder / name, "not a save's");
         fs::create_directory(p.folder / "bv-settings.xml.tmp-Folder12");
         WriteFile(p.dotfiles / "victim", "victim");
         fs::create_symlink(p.dotfiles / "victim", p.folder / "bv-settings.xml.tmp-Link1234");
     },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         EXPECT_EQ(ReadFile(p.file), kSaved);
         EXPECT_FALSE(fs::exists(p.folder / "bv-settings.xml.tmp-Ab3dEf7h"));
         EXPECT_FALSE(fs::exists(p.folder / "bv-settings.xml.tmp-00000000"));
         for (const char* name : {"bv-settings.xml.tmp-1234567", "bv-settings.xml.tmp-123456789",
                                  "bv-settings.xml.tmp-abc.defg", "notes.xml.tmp-Ab3dEf7h"})
             EXPECT_EQ(ReadFile(p.folder / name), "not a save's") << name;
         EXPECT_TRUE(fs::is_directory(p.folder / "bv-settings.xml.tmp-Folder12"));
         EXPECT_TRUE(fs::is_symlink(p.folder / "bv-settings.xml.tmp-Link1234"));
         EXPECT_EQ(ReadFile(p.dotfiles / "victim"), "victim");
     }},
    {"FIFO", User::Any, [](const Paths& p) { ASSERT_EQ(::mkfifo(p.file.c_str(), 0644), 0); },
     "message 2, volume 100 | message 3", [](const Paths& p) { EXPECT_TRUE(fs::is_fifo(p.file)); }},
    // Saved as nobody: a fault here must not be able to replace the device.
    {"link to /dev/zero", User::Nobody,
     [](const Paths& p) { fs::create_symlink("/dev/zero", p.file); },
     "message 2, volume 100 | message 3",
     [](const Paths& p) {
         EXPECT_EQ(fs::read_symlink(p.file), "/dev/zero");
         EXPECT_TRUE(fs::is_character_file("/dev/zero"));
     }},
    {"folder", User::Any, [](const Paths& p) { fs::create_directory(p.file); },
     "message 2, volume 100 | message 3",
     [](const Paths& p) { EXPECT_TRUE(fs::is_directory(p.file)); }},
    // The temporary file's name was once fixed, and opened through a link.
    {"link at the old temporary name", User::Any,
     [](const Paths& p) {
         Plant(p.file, kOld, fs::perms(0644));
         WriteFile(p.dotfiles / "victim", "victim");
         fs::create_symlink(p.dotfiles / "victim", p.folder / "bv-settings.xml.tmp");
     },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         EXPECT_EQ(ReadFile(p.file), kSaved);
         EXPECT_EQ(ReadFile(p.dotfiles / "victim"), "victim");
         EXPECT_TRUE(fs::is_symlink(p.folder / "bv-settings.xml.tmp"));
     }},
    {"folder at the old temporary name", User::Any,
     [](const Paths& p) {
         Plant(p.file, kOld, fs::perms(0644));
         fs::create_directory(p.folder / "bv-settings.xml.tmp");
     },
     "no message, volume 40 | saved",
     [](const Paths& p) {
         EXPECT_EQ(ReadFile(p.file), kSaved);
         EXPECT_TRUE(fs::is_directory(p.folder / "bv-settings.xml.tmp"));
     }},
    // Kept byte for byte before the save, over an older copy.
    {"unreadable content", User::Any,
     [](const Paths& p) {
         Plant(p.file, kNotXml, fs::perms(0644));
         WriteFile(p.copy, "an older copy");
     },
     "message 2, volume 100 | saved",
     [](const Paths& p) {
         EXPECT_EQ(ReadFile(p.copy), kNotXml);
         EXPECT_EQ(ReadFile(p.file), kSaved);
     }},
    // What cannot be kept is not written over.
    {"0200 file (write only)", User::Nobody,
     [](const Paths& p) { Plant(p.file, kOld, fs::perms(0200)); },
     "message 2, volume 100 | message 3",
     [](const Paths& p) {
         EXPECT_FALSE(fs::exists(p.copy));
         EXPECT_EQ(Mode(p.file), fs::perms(0200));
         fs::permissions(p.file, fs::perms(0600));  // to read it back, as a user who is not root
         EXPECT_EQ(ReadFile(p.file), kOld);
     }},
};

std::string Describe(const std::vector<std::string>& messages, const char* none)
{
    if (messages.empty()) return none;
    if (messages == std::vector<std::string>{kMessage2}) return "message 2";
    if (messages == std::vector<std::string>{kMessage3}) return "message 3";
    std::string all;
    for (const auto& message : messages) all += "[" + message + "]";
    return all;
}

class FileStates : public SettingsFixture, public ::testing::WithParamInterface<FileState> {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        m_paths.folder = m_config / "Brevola";
        m_paths.file = m_paths.folder / "bv-settings.xml";
        m_paths.copy = m_paths.folder / "bv-settings.xml.unreadable";
        m_paths.dotfiles = m_root / "dotfiles";
        fs::create_directories(m_paths.folder);
        fs::create_directories(m_paths.dotfiles);
    }

    // A start and a close of the program, as far as the settings go.
    std::string StartAndClose()
    {
        ::alarm(kHangSeconds);
        InitPrefFile("bv-settings.xml");
        const std::string load = Describe(m_messages, "no message") + ", volume " +
                                 std::to_string(GetPrefInteger("volume", 100));
        m_messages.clear();
        SetPrefInteger("volume", 70);
        WritePrefFile();
        ::alarm(0);
        return load + " | " + Describe(m_messages, "saved");
    }

    // The same in a child process that runs as the user "nobody", who owns
    // everything in the test's folder. Empty when the child could not drop, or
    // could not reach the folder.
    std::string StartAndCloseAsNobody()
    {
        for (const auto& entry : fs::recursive_directory_iterator(m_root))
            EXPECT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        EXPECT_EQ(::lchown(m_root.c_str(), kNobody, kNobody), 0);
        int out[2];
        if (::pipe(out) != 0) return {};
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            std::string outcome;
            if (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
                ::setresuid(kNobody, kNobody, kNobody) == 0 &&
                ::access(m_root.c_str(), R_OK | W_OK | X_OK) == 0)
                outcome = StartAndClose();
            const bool sent =
                ::write(out[1], outcome.data(), outcome.size()) == ssize_t(outcome.size());
            ::_exit(sent ? 0 : 1);
        }
        ::close(out[1]);
        std::string outcome;
        char buffer[512];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            outcome.append(buffer, std::size_t(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child ended with status " << status;
        return outcome;
    }

    // What the two folders hold.
    std::set<fs::path> Entries() const
    {
        std::set<fs::path> entries;
        for (const fs::path& folder : {m_paths.folder, m_paths.dotfiles})
            for (const auto& entry : fs::directory_iterator(folder)) entries.insert(entry.path());
        return entries;
    }

    Paths m_paths;
};

TEST_P(FileStates, LoadAndSave)
{
    const FileState& state = GetParam();
    const bool root = ::geteuid() == 0;
    if (state.user == User::Root && !root)
        GTEST_SKIP() << "only root may write a file whatever its mode; this run is not root";
    state.plant(m_paths);
    const auto before = Entries();

    std::string outcome;
    const char* as = "this user";
    if (state.user == User::Nobody && root) {
        as = "nobody";
        outcome = StartAndCloseAsNobody();
        if (outcome.empty())
            GTEST_SKIP() << "root could not become the user nobody (65534), or nobody cannot reach "
                         << m_root;
    } else {
        if (root) as = "root";
        outcome = StartAndClose();
    }
    std::cout << "| " << state.name << " | " << as << " | " << outcome << " |\n";

    EXPECT_EQ(outcome, state.outcome);
    state.check(m_paths);
    for (const fs::path& entry : Entries()) {
        if (before.count(entry)) continue;
        EXPECT_EQ(entry.filename().string().find(".tmp-"), std::string::npos)
            << "left behind: " << entry;
    }
    if (std::string_view(state.name) != "unreadable content") {
        EXPECT_FALSE(fs::exists(m_paths.copy));
    }
}

std::string CaseName(const ::testing::TestParamInfo<FileState>& info)
{
    std::string name = std::to_string(info.index) + "_";
    for (const char* c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Settings, FileStates, ::testing::ValuesIn(kStates), CaseName);

}  // namespace
