#pragma once

// The file operations of the shell on this desktop: moving to the trash the
// way freedesktop.org desktops keep it (the file under
// Trash/files, its origin and date under Trash/info, so that file managers can
// list and restore it), renaming with a free name on collision, new folders,
// links, and copying or moving files into a folder.

#include <string>
#include <vector>

namespace platform {

// The home trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
std::string HomeTrashFolder();

// Moves path to the home trash: writes Trash/info/NAME.trashinfo (Path,
// DeletionDate) and then renames the object to Trash/files/NAME, NAME being
// free in both. Nothing is deleted when the move is not possible (another
// file system, no permission): false, with the reason in error.
bool MoveToTrash(const std::string& path, std::string* error = nullptr);

// "name (2).ext", "name (3).ext", ... the first that does not exist in the
// folder of path; path itself when it does not exist. A folder's name keeps
// its whole name before the number ("a.b" gives "a.b (2)").
std::string FreeName(const std::string& path, bool isFolder);

// Renames from to to; when to exists, to a free name (FreeName). The final
// path goes to finalPath. False, with the reason, when the rename failed.
bool RenameOnCollision(const std::string& from, const std::string& to, std::string* finalPath,
                       std::string* error = nullptr);

// Makes a new folder named name in folder (a free name when it exists).
bool MakeNewFolder(const std::string& folder, const std::string& name, std::string* made,
                   std::string* error = nullptr);

// Makes a symbolic link to target beside it, named linkName (made free).
bool MakeLink(const std::string& target, const std::string& linkName, std::string* made,
              std::string* error = nullptr);

// Copies (or, with move, moves) each source into folder under its own name,
// made free when taken. Folders are copied with their contents; a move to
// another file system copies, then removes the source. False when any item
// failed; the others are done.
bool CopyInto(const std::vector<std::string>& sources, const std::string& folder, bool move,
              std::string* error = nullptr);

// The number of objects below path (path included), counted up to limit.
size_t CountObjects(const std::string& path, size_t limit);

}  // namespace platform
