#pragma once

// The file operations of the shell on this desktop that make one object:
// renaming with a free name on collision, new folders and links. Copying is
// in FileCopy.h, the trash in Trash.h.

#include <string>

#include "platform/shell/FileResult.h"

namespace platform {

// "name (2).ext", "name (3).ext", ... the first that does not exist in the
// folder of path; path itself when it does not exist. A folder's name keeps
// its whole name before the number ("a.b" gives "a.b (2)").
std::string FreeName(const std::string& path, bool isFolder);

// Renames from to to; when to exists, to a free name (FreeName): done with
// the final path, or a failure with the reason.
FileResult RenameOnCollision(const std::string& from, const std::string& to);

// Makes a new folder named name in folder (a free name when it exists): done
// with its path.
FileResult MakeNewFolder(const std::string& folder, const std::string& name);

// Makes a symbolic link to target beside it, named linkName (made free): done
// with its path.
FileResult MakeLink(const std::string& target, const std::string& linkName);

}  // namespace platform
