#pragma once

// The system Save dialog of the single-icon save, and the folder picker of
// the saves.

#include <string>

class QWidget;

namespace iconexport {

// Shows the Save dialog with the icon, bitmap, JPEG and PNG filters in the
// language of germanTexts, the filter of dialogIndex (0 icon, 1 bitmap, 2 JPEG,
// 3 PNG)
// preselected with its default extension, the name field preset to
// defaultName, opening in initialFolder (the system's choice when empty), and
// the question before an existing file is replaced. The chosen path, or an
// empty text when the user cancelled.
std::string AskSaveFileName(const std::string& defaultName, const std::string& title,
                            int germanTexts, int dialogIndex,
                            const std::string& initialFolder = {});

// The same for one icon file (a cursor file when cursor is set): only that
// type is offered, and a name typed without an extension takes its
// extension.
std::string AskIconFileName(const std::string& defaultName, const std::string& title,
                            int germanTexts, bool cursor, const std::string& initialFolder = {});

// The folder picker in the language of germanTexts, opening on startFolder
// (on the process's current folder when it is empty). The chosen folder's
// path, or an empty text when the user cancelled. The picker belongs to owner
// (a dialog it is opened from), else to the active window.
std::string BrowseDirectory(int germanTexts, const std::string& startFolder,
                            QWidget* owner = nullptr);

}  // namespace iconexport
