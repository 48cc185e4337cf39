#pragma once

// The shell's "open" verb on this desktop: a file, folder or address (a web
// page, "mailto:...") handed to the desktop's default application. Tests put
// their own opener in place, so that nothing is started.

#include <functional>
#include <string>

namespace platform {

// True when an application took the target.
using ShellOpener = std::function<bool(const std::string& target)>;

// Opens target: an address when it names a scheme ("https:", "mailto:"),
// otherwise a path. False when no application could be started for it.
bool ShellExecuteOpen(const std::string& target);

// Installs opener (an empty one restores the desktop's) and returns the one
// it replaces.
ShellOpener SetShellOpener(ShellOpener opener);

}  // namespace platform
