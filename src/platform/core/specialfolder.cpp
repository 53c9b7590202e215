#include "platform/core/specialfolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace platform {

std::shared_ptr<FolderItem> SpecialFolder::ApplicationData() {
  // A relative XDG_CONFIG_HOME is to be ignored, as the base directory rules say.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    return std::make_shared<FolderItem>(config);
  if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
    return std::make_shared<FolderItem>(std::filesystem::path(home) / ".config");
  return nullptr;
}

std::shared_ptr<FolderItem> ResourceFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return nullptr;
  return std::make_shared<FolderItem>(executable.parent_path().parent_path() / "share" / "brevola");
}

}  // namespace platform
