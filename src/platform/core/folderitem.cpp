#include "platform/core/folderitem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace platform {

std::shared_ptr<FolderItem> FolderItem::Child(const std::string& name) const
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return nullptr;
    return std::make_shared<FolderItem>(m_path / name);
}

std::shared_ptr<FolderItem> FolderItem::Parent() const
{
    if (!m_path.has_parent_path() || m_path.parent_path() == m_path) return nullptr;
    return std::make_shared<FolderItem>(m_path.parent_path());
}

bool FolderItem::Exists() const
{
    std::error_code error;
    return std::filesystem::exists(m_path, error);
}

bool FolderItem::Directory() const
{
    std::error_code error;
    return std::filesystem::is_directory(m_path, error);
}

bool FolderItem::CreateAsFolder() const
{
    std::error_code error;
    return std::filesystem::create_directory(m_path, error);
}

std::shared_ptr<BinaryStream> FolderItem::CreateBinaryFile(const std::string&) const
{
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_shared<BinaryStream>(fd);
}

namespace {

// A descriptor for reading the regular file at the path (through links), with what fstat says
// of the file it opened; -1 for anything else. Opening a FIFO blocks until a writer comes, and
// a device reads without end: only a regular file is opened. O_NONBLOCK keeps a FIFO that takes
// the file's place between the two looks from blocking the open.
int OpenRegularFile(const std::filesystem::path& path, struct stat& info)
{
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::shared_ptr<TextInputStream> FolderItem::OpenAsTextFile() const
{
    struct stat info {};
    const int fd = OpenRegularFile(m_path, info);
    if (fd < 0) return nullptr;
    return std::make_shared<TextInputStream>(fd);
}

FileSnapshot FolderItem::Snapshot() const
{
    FileSnapshot snapshot;
    struct stat info {};
    const int fd = OpenRegularFile(m_path, info);
    // What is not a regular file, or cannot be opened, is told by its identity alone.
    if (fd < 0 && ::stat(m_path.c_str(), &info) != 0) return snapshot;
    snapshot.exists = true;
    snapshot.device = info.st_dev;
    snapshot.inode = info.st_ino;
    snapshot.mode = info.st_mode & 07777;
    if (fd < 0) return snapshot;
    TextInputStream in(fd);
    snapshot.bytes = in.ReadAll();
    snapshot.read = !in.ReadError();
    if (!snapshot.read) snapshot.bytes.clear();
    return snapshot;
}

bool FolderItem::MoveFileTo(const FolderItem& destination) const
{
    return ::rename(m_path.c_str(), destination.m_path.c_str()) == 0;
}

bool FolderItem::Delete() const
{
    std::error_code error;
    return std::filesystem::remove(m_path, error);
}

std::string FolderItem::GetSaveInfo(const FolderItem*, int) const
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(m_path, error);
    return error ? m_path.string() : absolute.string();
}

std::shared_ptr<FolderItem> GetFolderItem(const std::string& saveInfo, int)
{
    if (saveInfo.empty() || saveInfo.front() != '/' || saveInfo.find('\0') != std::string::npos)
        return nullptr;
    return std::make_shared<FolderItem>(saveInfo);
}

}  // namespace platform
