#pragma once

// The user's own folders on this desktop.

#include <optional>
#include <string>

namespace platform {

// The home folder ($HOME, else the user database's entry).
std::string HomeFolder();

// The desktop directory (xdg-user-dir DESKTOP: XDG_DESKTOP_DIR from
// user-dirs.dirs, ~/Desktop when that names none), when it exists as a folder
// and is not the home folder itself (which the desktop lists already).
std::optional<std::string> DesktopDirectory();

}  // namespace platform
