#include "platform/core/specialfolder.h"

#include <cstdlib>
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

std::shared_ptr<FolderItem> ResourceFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return nullptr;
    return std::make_shared<FolderItem>(executable.parent_path().parent_path() / "share" /
                                        "brevola");
}

}  // namespace platform
