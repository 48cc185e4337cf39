#pragma once

// Opening a file with the desktop's default application (the shell's "open"
// verb). Tests put their own opener in place, so that nothing is started.

#include <functional>
#include <string>

namespace filelist {

using FileOpener = std::function<void(const std::string& path)>;

// Opens the file; the result is not looked at.
void OpenWithDefaultApplication(const std::string& path);

// Installs opener (an empty one restores the desktop's) and returns the one
// it replaces.
FileOpener SetFileOpener(FileOpener opener);

}  // namespace filelist
