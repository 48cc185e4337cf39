#pragma once

// Moving to the trash the way freedesktop.org desktops keep it (the file
// under Trash/files, its origin and date under Trash/info), so that file
// managers can list and restore it.

#include <string>

#include "platform/shell/FileCopy.h"
#include "platform/shell/FileResult.h"

namespace platform {

// The home trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
std::string HomeTrashFolder();

// The trash an object goes to, as freedesktop.org desktops choose it: the
// home trash for objects on the file system of $XDG_DATA_HOME; for objects on
// another file system mounted on TOP, TOP/.Trash/UID when TOP/.Trash is a
// folder (no link) with the sticky bit, else TOP/.Trash-UID (made with mode
// 0700), each only when it is a folder of the user and no link. When neither
// can be used: the home trash, which the object then reaches by a copy.
struct TrashChoice {
    std::string folder;   // holds files/ and info/
    std::string topdir;   // empty for the home trash
    bool copies = false;  // the object is on another file system than folder
};
TrashChoice ChooseTrash(const std::string& path);

// Moves path to its trash (ChooseTrash): writes info/NAME.trashinfo (Path,
// absolute in the home trash and relative to TOP in a trash of TOP;
// DeletionDate) and then moves the object to files/NAME, NAME being free in
// both. Nothing is deleted when the move is not possible (no permission, or
// cancelled through progress while copying): a failure with the reason.
FileResult MoveToTrash(const std::string& path, OperationProgress* progress = nullptr);

}  // namespace platform
