#pragma once

// Copying or moving files into a folder, as a paste does.
//
// Operations that copy (a paste, a move to another file system, a trash that
// lives on another file system) report their progress between objects and
// between pieces of large files, and stop when told to. A copy is made under
// a hidden working name beside its target and takes the target's name only
// when complete, so a cancelled or failed copy leaves nothing half-done under
// that name, and the source of a move is removed only after its copy is whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/FileResult.h"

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
