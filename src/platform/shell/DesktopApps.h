#pragma once

// The applications the desktop associates with a file type: the desktop
// entries (*.desktop) of the XDG application folders whose MimeType names the
// type, the user's and the system's mimeapps.list defaults first.

#include <string>
#include <vector>

namespace platform {

struct DesktopApp {
    std::string id;    // "org.gnome.gedit.desktop"
    std::string name;  // Name=
    std::string exec;  // Exec=
};

// The applications for a MIME type, default first, each once; hidden entries
// are left out.
std::vector<DesktopApp> ApplicationsForType(const std::string& mimeType);

// The program and arguments of an Exec line for the files: %f and %u take the
// first file, %F and %U all of them, other field codes go; a line without a
// file code gets the files at its end.
std::vector<std::string> ExecArguments(const std::string& exec,
                                       const std::vector<std::string>& files);

// Starts the application with the files; false when it could not be started.
bool LaunchApplication(const DesktopApp& app, const std::vector<std::string>& files);

}  // namespace platform
