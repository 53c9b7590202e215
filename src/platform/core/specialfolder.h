#pragma once

#include <memory>

#include "platform/core/folderitem.h"

namespace platform {

namespace SpecialFolder {
// The per-user application-data folder: $XDG_CONFIG_HOME when it is an
// absolute path, else .config in the home folder ($HOME when it is an absolute
// path, else the password database's), created when missing; nullptr when no
// home folder is known.
std::shared_ptr<FolderItem> ApplicationData();
}  // namespace SpecialFolder

// The program's resources: share/brevola beside the folder that holds the
// executable (bin/); nullptr when the executable's path cannot be read.
std::shared_ptr<FolderItem> ResourceFolder();

// The program's icon, where the install puts it for the desktop's menus:
// share/icons/hicolor/scalable/apps/brevola.svg beside bin/; nullptr as above.
// The item need not exist.
std::shared_ptr<FolderItem> ApplicationIcon();

}  // namespace platform
