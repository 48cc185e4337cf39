#pragma once

// The file operations of the shell on this desktop: moving to the trash the
// way freedesktop.org desktops keep it (the file under
// Trash/files, its origin and date under Trash/info, so that file managers can
// list and restore it), renaming with a free name on collision, new folders,
// links, and copying or moving files into a folder.
//
// Operations that copy (a paste, a move to another file system, a trash that
// lives on another file system) report their progress between objects and
// between pieces of large files, and stop when told to. A copy is made under
// a hidden working name beside its target and takes the target's name only
// when complete, so a cancelled or failed copy leaves nothing half-done under
// that name, and the source of a move is removed only after its copy is whole.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// What a long operation has done so far (totals are 0 while unknown).
struct ProgressState {
    std::string current;  // the object being worked on
    uint64_t objectsDone = 0;
    uint64_t objectsTotal = 0;
    uint64_t bytesDone = 0;
    uint64_t bytesTotal = 0;
};

// Receives the progress of a long operation; the operation stops at the next
// object (or piece of a file) once Step answers false.
class OperationProgress {
public:
    virtual ~OperationProgress() = default;
    virtual bool Step(const ProgressState& state) = 0;
};

// The folder the file system holding path is mounted on ("/" for the root's):
// the topmost folder above path on the same device. path need not exist; its
// nearest existing folder counts.
std::string MountPointOf(const std::string& path);

// Replaces the answer of MountPointOf (an empty function restores it), so
// that the choice of trash and of copy against rename can be tried without
// mounting anything.
using MountPointFunction = std::function<std::string(const std::string& path)>;
void SetMountPointFunction(MountPointFunction function);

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

// What a file operation did: done, with the path it made where it makes one,
// or failed, with the reason in words for the user, in the shell's language
// (ShellLanguage.h; a cancel through progress
// is a failure too; its caller knows it from the progress).
struct FileResult {
    std::string path;
    std::string error;

    static FileResult done(std::string path = {}) { return {std::move(path), {}}; }
    static FileResult failed(std::string reason);
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// Moves path to its trash (ChooseTrash): writes info/NAME.trashinfo (Path,
// absolute in the home trash and relative to TOP in a trash of TOP;
// DeletionDate) and then moves the object to files/NAME, NAME being free in
// both. Nothing is deleted when the move is not possible (no permission, or
// cancelled through progress while copying): a failure with the reason.
FileResult MoveToTrash(const std::string& path, OperationProgress* progress = nullptr);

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

// Copies (or, with move, moves) each source into folder under its own name,
// made free when taken. Folders are copied with their contents; a move to
// another file system (MountPointOf) copies, then removes the source. A
// failure when any item failed or progress stopped the operation; the items
// before are done, the one being copied is left as it was, the rest are not
// begun.
FileResult CopyInto(const std::vector<std::string>& sources, const std::string& folder, bool move,
                    OperationProgress* progress = nullptr);

// The number of objects below path (path included), counted up to limit.
size_t CountObjects(const std::string& path, size_t limit);

}  // namespace platform
