#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "platform/core/folderitem.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;
constexpr int kUniqueNameAttempts = 100;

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

std::string UniqueSuffix()
{
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::string suffix(8, ' ');
    for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
    return suffix;
}

// A new file of a name that nothing else uses, beside the file of that name.
// Created exclusively, so never through a link or into anything planted at
// that name. The descriptor, or -1.
int CreateUniqueFile(const fs::path& folder, const std::string& name, fs::path& created)
{
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        created = folder / (name + ".tmp-" + UniqueSuffix());
        const int fd =
            ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A rename is on the disk only once its folder is.
bool SyncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL: the file system cannot sync a folder; the rename is all it offers.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

// Writes the new contents to the stream; false when they could not be had or
// written whole.
using ContentWriter = std::function<bool(BinaryStream&)>;

// For a file that other names share: a rename would give this name a file of
// its own and leave the other names with the old text.
bool RewriteInPlace(const fs::path& path, const struct stat& before, off_t size,
                    const ContentWriter& write)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    BinaryStream stream(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_dev != before.st_dev || info.st_ino != before.st_ino)
        return false;
    // Room for the whole text first, so that a full disk fails the save before
    // a byte of the old text is overwritten.
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS)
        return false;
    if (!write(stream)) return false;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    return end >= 0 && ::ftruncate(fd, end) == 0 && stream.Flush() && stream.Close();
}

// Replace for contents of the given size that the writer produces. A file
// made anew gets newFileMode, else the mode that the umask leaves.
bool ReplaceFile(const fs::path& path, off_t size, const ContentWriter& write,
                 std::optional<mode_t> newFileMode = std::nullopt)
{
    const auto target = LinkTarget(path);
    if (!target) return false;
    struct stat old {};
    const bool exists = ::lstat(target->c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists) {
        // A folder, FIFO or device in the file's place was put there on purpose
        // (a link to /dev/null, say); a file written over it would destroy it.
        if (!S_ISREG(old.st_mode)) return false;
        // Renaming over a file that the user may not write would go round its
        // permissions.
        if (::faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) return false;
        if (old.st_nlink > 1) return RewriteInPlace(*target, old, size, write);
    }

    const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(".");
    fs::path temporary;
    const int fd = CreateUniqueFile(folder, target->filename().string(), temporary);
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
           ::rename(temporary.c_str(), target->c_str()) == 0;
    if (!done) {
        stream.Close();
        ::unlink(temporary.c_str());
        return false;
    }
    return SyncFolder(folder);
}

}  // namespace

bool FolderItem::Replace(std::string_view bytes) const
{
    return ReplaceFile(m_path, off_t(bytes.size()),
                       [bytes](BinaryStream& out) { return out.Write(bytes); });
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
        destination.m_path, source.st_size,
        [&in](BinaryStream& out) {
            for (std::string piece; !(piece = in->Read(kPieceBytes)).empty();)
                if (!out.Write(piece)) return false;
            return !in->ReadError();
        },
        source.st_mode & 07777);
}

}  // namespace platform
