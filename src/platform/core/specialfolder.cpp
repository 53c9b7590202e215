#include "platform/core/specialfolder.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

namespace platform {

std::shared_ptr<FolderItem> SpecialFolder::ApplicationData()
{
    std::filesystem::path folder;
    // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        folder = std::filesystem::path(home) / ".config";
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
