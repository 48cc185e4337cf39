#pragma once

// Opening a file with the desktop's default application (the shell's "open"
// verb), through the desktop's own association of file types. Tests put their
// own opener in place, so that nothing is started.

#include <functional>
#include <string>

namespace platform {

// True when an application took the file.
using FileOpener = std::function<bool(const std::string& path)>;

// Opens the file; false when no application could be started for it (none is
// associated with its type, or it failed to start).
bool OpenWithDefaultApplication(const std::string& path);

// Installs opener (an empty one restores the desktop's) and returns the one
// it replaces.
FileOpener SetFileOpener(FileOpener opener);

}  // namespace platform
