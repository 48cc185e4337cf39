#pragma once

// The dialogs the program asks the user through: message boxes, the Save
// dialog, the folder picker and the colour dialog, behind one interface. The
// application installs the Qt dialogs (QtDialogService); tests install scripted
// answers (ScriptedDialogService). Plain C++: callers need no Qt types.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"

namespace platform {

// A colour with red in the low byte, then green, then blue (16777215 is white).
using ColorRef = uint32_t;

struct FileFilter {
    std::string description;  // "Icon-Dateien (*.ico)"
    std::string patterns;     // "*.ICO"; several separated by ";"
    // Without dot: added to a name typed without one while this filter is
    // chosen; empty: the first pattern's.
    std::string extension;
};

struct SaveDialogRequest {
    std::string title;
    std::vector<FileFilter> filters;
    int filterIndex = 1;           // the preselected filter, counted from 1
    std::string defaultExtension;  // without dot, added when the name has none
    std::string fileName;          // the name the field starts with
    std::string initialFolder;     // empty: the system's choice
    bool overwritePrompt = true;   // ask before replacing an existing file
    // Shown when the name chosen is no regular file (a device, FIFO, socket
    // or symbolic link), which is never replaced: "%1" stands for the name.
    // The dialog then stays open for another name.
    std::string notRegularFileText = "“%1” is not a regular file and is not replaced.";
};

struct SaveDialogResult {
    std::string path;     // empty when the user cancelled
    int filterIndex = 0;  // the filter selected at the end, counted from 1
};

struct FolderDialogRequest {
    std::string title;
    std::string initialFolder;  // the folder the picker opens on
    QWidget* owner = nullptr;   // as MessageBoxRequest::owner
};

class DialogService {
public:
    virtual ~DialogService() = default;

    // Shows the box and waits for the answer.
    virtual MessageAnswer MessageBox(const MessageBoxRequest& request) = 0;
    virtual SaveDialogResult SaveFile(const SaveDialogRequest& request) = 0;
    // The chosen folder's path, or empty when the user cancelled.
    virtual std::string BrowseForFolder(const FolderDialogRequest& request) = 0;
    // The chosen colour, or nullopt when the user cancelled.
    virtual std::optional<ColorRef> ChooseColor(ColorRef initial) = 0;
};

// The installed service. Before any is installed the dialogs answer as if
// cancelled and message boxes go to stderr.
DialogService& Dialogs();

// Installs service (not owned; nullptr restores the default) and returns the
// one it replaces.
DialogService* SetDialogService(DialogService* service);

// Lets ShowMessageBox show its boxes through Dialogs().
void RouteMessageBoxesToDialogs();

}  // namespace platform
