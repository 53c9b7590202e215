#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/folderitem.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;
constexpr int kUniqueNameAttempts = 100;
// A temporary file is named <file>.tmp-<eight letters>.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kSuffixLetters = 8;
constexpr std::string_view kLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// How long a save waits for another program's save in the same folder: about a second.
constexpr int kLockAttempts = 100;
constexpr useconds_t kLockWaitUs = 10000;

// The file that a write through this path reaches: symbolic links followed,
// down to the last one's target even when that is missing. Nothing for a loop.
std::optional<fs::path> LinkTarget(fs::path path)
{
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::error_code error;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        // Not normalised: a ".." in the target goes up from where the link really is.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return std::nullopt;
}

// The folder a save works in, open: files in it are named relative to it, so a path near the
// system's limit leaves room for the temporary name.
class OpenFolder {
public:
    explicit OpenFolder(const fs::path& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {}
    ~OpenFolder()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int Fd() const { return m_fd; }
    // A rename is on the disk only once its folder is. EINVAL: the file system cannot sync a
    // folder; the rename is all it offers.
    bool Sync() const { return ::fsync(m_fd) == 0 || errno == EINVAL; }

private:
    int m_fd;
};

// Held while a save works in its folder, so that no other save there takes this one's
// temporary file for one that a killed save left. The kernel lets go of it when its holder
// dies. Not held (a file system without locks, or a save that takes too long): then nothing is
// cleared away.
class FolderLock {
public:
    explicit FolderLock(int folder)
    {
        for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
            if (::flock(folder, LOCK_EX | LOCK_NB) == 0) {
                m_fd = folder;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            ::usleep(kLockWaitUs);
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0) ::flock(m_fd, LOCK_UN);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// What the temporary names of a file's saves begin with: the file's name, cut so that the whole
// name stays within the folder's limit (between two characters of UTF-8), and the mark.
std::string TemporaryPrefix(int folder, const std::string& name)
{
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    const std::size_t room = std::size_t(std::max(limit > 0 ? limit : 255L, 14L)) -
                             kTemporaryMark.size() - kSuffixLetters;
    std::size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() &&
           (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return name.substr(0, keep) + std::string(kTemporaryMark);
}

std::string UniqueSuffix()
{
    std::random_device random;
    std::string suffix(kSuffixLetters, ' ');
    for (char& c : suffix) c = kLetters[random() % kLetters.size()];
    return suffix;
}

bool IsTemporaryName(std::string_view entry, std::string_view prefix)
{
    return entry.size() == prefix.size() + kSuffixLetters &&
           entry.substr(0, prefix.size()) == prefix &&
           entry.substr(prefix.size()).find_first_not_of(kLetters) == std::string_view::npos;
}

// Removes what saves of this file left when they were killed before their rename: names of its
// saves only, and only regular files of this user. Call with the folder locked.
void RemoveLeftovers(int folder, const std::string& prefix)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(entries))
        if (IsTemporaryName(entry->d_name, prefix)) found.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : found) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            ::unlinkat(folder, name.c_str(), 0);
    }
}

// A new file of a name that nothing else uses, in the folder. Created
// exclusively, so never through a link or into anything planted at that name.
// The descriptor, or -1.
int CreateUniqueFile(int folder, const std::string& prefix, std::string& created)
{
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        created = prefix + UniqueSuffix();
        const int fd = ::openat(folder, created.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Writes the new contents to the stream; false when they could not be had or
// written whole.
using ContentWriter = std::function<bool(BinaryStream&)>;

// Replace for contents that the writer produces. A file made anew gets
// newFileMode, else the mode that the umask leaves.
bool ReplaceFile(const fs::path& path, const ContentWriter& write,
                 std::optional<mode_t> newFileMode = std::nullopt)
{
    const auto target = LinkTarget(path);
    if (!target) return false;
    const OpenFolder folder(target->has_parent_path() ? target->parent_path() : fs::path("."));
    if (folder.Fd() < 0) return false;
    const std::string name = target->filename().string();
    struct stat old {};
    const bool exists = ::fstatat(folder.Fd(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists) {
        // A folder, FIFO or device in the file's place was put there on purpose
        // (a link to /dev/null, say); a file written over it would destroy it.
        if (!S_ISREG(old.st_mode)) return false;
        // Renaming over a file that the user may not write would go round its
        // permissions.
        if (::faccessat(folder.Fd(), name.c_str(), W_OK, AT_EACCESS) != 0) return false;
    }

    // Always a new file renamed over the old one, so that a crash leaves one or the other
    // whole; a file with other hard links thus gets a name of its own.
    const std::string prefix = TemporaryPrefix(folder.Fd(), name);
    const FolderLock lock(folder.Fd());
    if (lock.Held()) RemoveLeftovers(folder.Fd(), prefix);
    std::string temporary;
    const int fd = CreateUniqueFile(folder.Fd(), prefix, temporary);
    if (fd < 0) return false;
    BinaryStream stream(fd);
    bool done = true;
    if (exists) {
        // The owner stays where the user may give it (root may), the permission
        // bits always; fchown first, as it clears the set-id bits.
        [[maybe_unused]] const int ownerKept = ::fchown(fd, old.st_uid, old.st_gid);
        done = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else if (newFileMode) {
        done = ::fchmod(fd, *newFileMode) == 0;
    }
    done = done && write(stream) && stream.Flush() && stream.Close() &&
           ::renameat(folder.Fd(), temporary.c_str(), folder.Fd(), name.c_str()) == 0;
    if (!done) {
        stream.Close();
        ::unlinkat(folder.Fd(), temporary.c_str(), 0);
        return false;
    }
    return folder.Sync();
}

}  // namespace

bool FolderItem::Replace(std::string_view bytes, std::optional<unsigned> newFileMode) const
{
    return ReplaceFile(
        m_path, [bytes](BinaryStream& out) { return out.Write(bytes); },
        newFileMode ? std::optional<mode_t>(*newFileMode & 07777) : std::nullopt);
}

bool FolderItem::CopyFileTo(const FolderItem& destination) const
{
    // Copied a piece at a time: a file too big to hold in memory is still kept.
    constexpr std::size_t kPieceBytes = 65536;
    const auto in = OpenAsTextFile();
    struct stat source {};
    if (!in || ::stat(m_path.c_str(), &source) != 0) return false;
    // A new copy is no easier to read than the file it copies.
    return ReplaceFile(
        destination.m_path,
        [&in](BinaryStream& out) {
            for (std::string piece; !(piece = in->Read(kPieceBytes)).empty();)
                if (!out.Write(piece)) return false;
            return !in->ReadError();
        },
        source.st_mode & 07777);
}

}  // namespace platform
