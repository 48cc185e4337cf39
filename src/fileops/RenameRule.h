#pragma once

// The new path of a rename: the old path's folder part, the name as typed,
// and the old extension, so that a user renames without retyping the type.

#include <optional>
#include <string>

namespace fileops {

// Folder part (up to and including the last "/") + typed + the old name's
// extension (from its last point, the point included; empty without one).
// Nothing when typed is refused: empty, or holding "/" or a NUL (it would
// name another folder), or giving the name "." or "..".
std::optional<std::string> RenamedPath(const std::string& oldPath, const std::string& typed);

}  // namespace fileops
