#include "platform/core/specialfolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

namespace {

bool Absolute(const char* path) { return path && path[0] == '/'; }

// The user's home folder: $HOME when it is an absolute path, else the password database's.
// A relative HOME would put the settings wherever the program happened to be started.
std::optional<std::filesystem::path> HomeFolder()
{
    if (const char* home = std::getenv("HOME"); Absolute(home)) return home;
    constexpr std::size_t kMaxEntryBytes = 1 << 20;
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? std::size_t(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int error;
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < kMaxEntryBytes)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || !Absolute(found->pw_dir)) return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::shared_ptr<FolderItem> SpecialFolder::ApplicationData()
{
    std::filesystem::path folder;
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); Absolute(config))
        folder = config;
    else if (const auto home = HomeFolder())
        folder = *home / ".config";
    else
        return nullptr;
    // A new account may have no such folder yet; callers create only their own
    // folder inside it.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::make_shared<FolderItem>(folder);
}

namespace {
// share/ beside the executable's bin/ folder, in the build tree as in an install.
std::optional<std::filesystem::path> ShareFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return executable.parent_path().parent_path() / "share";
}
}  // namespace

std::shared_ptr<FolderItem> ResourceFolder()
{
    const auto share = ShareFolder();
    return share ? std::make_shared<FolderItem>(*share / "brevola") : nullptr;
}

std::shared_ptr<FolderItem> ApplicationIcon()
{
    const auto share = ShareFolder();
    return share ? std::make_shared<FolderItem>(*share / "icons" / "hicolor" / "scalable" / "apps" /
                                                "brevola.svg")
                 : nullptr;
}

}  // namespace platform
