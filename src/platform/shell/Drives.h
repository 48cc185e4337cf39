#pragma once

// The drives of this system, the entries of the Computer folder: the root "/"
// first, then every volume mounted under /media, /mnt or /run/media, in mount
// order. Plain C++.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The name the root "/" shows under in the shell's language (ShellLanguage.h):
// "Dateisystem" or "File System"; other drives show their folder's name.
std::string_view RootDriveName();

// The drive roots named by a mounts table in the format of /proc/self/mounts
// (device, mount point with octal escapes, type, options, ...). "/" is always
// the first root; a mount point mounted again is listed once, where it first
// appears.
std::vector<std::string> DriveRootsFromMounts(std::string_view mountsText);

// The drive roots of this system, from /proc/self/mounts (only "/" when that
// cannot be read).
std::vector<std::string> DriveRoots();

// The display name of a drive root.
std::string DriveDisplayName(std::string_view root);

// True when text is the display name of one of the drives: the address bar's
// drive entries ("C:" in the name elsewhere).
bool IsDriveName(std::string_view text);

// Lets tests give the drive roots; returns the provider it replaces. An empty
// provider restores the system's.
using DriveRootsProvider = std::function<std::vector<std::string>()>;
DriveRootsProvider SetDriveRootsProvider(DriveRootsProvider provider);

}  // namespace platform
