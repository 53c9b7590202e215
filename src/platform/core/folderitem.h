#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/binarystream.h"
#include "platform/core/object.h"
#include "platform/core/textinputstream.h"

namespace platform {

// What stood at a path when it was looked at: which file (through links) and,
// for a regular file that could be read whole, its bytes.
struct FileSnapshot {
    bool exists = false;
    bool read = false;
    std::string bytes;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    unsigned mode = 0;  // permission bits
    // The same file on the disk, read both times with the same bytes or unread both times.
    bool SameAs(const FileSnapshot& other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode &&
               read == other.read && bytes == other.bytes;
    }
};

// A reference to a file or folder by path; the item need not exist.
class FolderItem : public Object {
public:
    explicit FolderItem(std::filesystem::path path) : m_path(std::move(path)) {}

    const std::filesystem::path& Path() const { return m_path; }
    std::string Name() const { return m_path.filename().string(); }
    // The item of that name inside this folder; nullptr for a name that is
    // empty, "." or "..", or holds a "/".
    std::shared_ptr<FolderItem> Child(const std::string& name) const;
    std::shared_ptr<FolderItem> Parent() const;
    bool Exists() const;
    bool Directory() const;

    bool CreateAsFolder() const;
    // Creates the file anew (an existing file is emptied); nullptr when it
    // cannot be created. The file type means nothing here.
    std::shared_ptr<BinaryStream> CreateBinaryFile(const std::string& fileType) const;
    // nullptr unless the item is a regular file (through links) that can be
    // opened: a FIFO, device or folder is never opened for reading.
    std::shared_ptr<TextInputStream> OpenAsTextFile() const;
    // Gives the file these bytes as a whole, or leaves it untouched and gives
    // false. A symbolic link is written through: the file it leads to is
    // replaced (made when only it is missing, with newFileMode when given) and
    // the link stays. An existing file must be a regular one that the user may
    // write; the new one keeps its permission bits. The text goes to a new file
    // of a unique name beside it, which is renamed over it and then synced with
    // its folder, so a crash leaves the old file or the new one; a file with
    // other hard links thus leaves them the old text. Temporary files that
    // killed saves of this file left beside it are removed.
    bool Replace(std::string_view bytes, std::optional<unsigned> newFileMode = std::nullopt) const;
    // The file's bytes, read whole, and which file they came from.
    FileSnapshot Snapshot() const;
    // Replaces the destination (as Replace does) with this file's bytes; false,
    // with the destination untouched, when this file cannot be read whole.
    bool CopyFileTo(const FolderItem& destination) const;
    // Renames this file to the destination in one step, replacing a file there.
    bool MoveFileTo(const FolderItem& destination) const;
    bool Delete() const;

    // An opaque text that GetFolderItem turns back into this item. Linux keeps
    // the absolute path; the folder and mode arguments change nothing.
    std::string GetSaveInfo(const FolderItem* relativeTo = nullptr, int mode = 0) const;

    // Type and creator codes belong to the file, not to the reference. Linux
    // files have none, so setting them does nothing and reading gives "".
    std::string MacType() const { return {}; }
    void SetMacType(const std::string&) const {}
    std::string MacCreator() const { return {}; }
    void SetMacCreator(const std::string&) const {}

private:
    std::filesystem::path m_path;
};

// Resolves a saved reference from FolderItem::GetSaveInfo; nullptr when the
// text is not one.
std::shared_ptr<FolderItem> GetFolderItem(const std::string& saveInfo, int pathMode = 0);

}  // namespace platform
