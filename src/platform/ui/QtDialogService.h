#pragma once

// The dialogs of the desktop: QMessageBox, QFileDialog and QColorDialog, owned
// by the application's active window.

#include <QString>
#include <QStringList>

#include "platform/ui/DialogService.h"

namespace platform {

class QtDialogService final : public DialogService {
public:
    MessageAnswer MessageBox(const MessageBoxRequest& request) override;
    SaveDialogResult SaveFile(const SaveDialogRequest& request) override;
    std::string BrowseForFolder(const FolderDialogRequest& request) override;
    std::optional<ColorRef> ChooseColor(ColorRef initial) override;
};

// The Qt name filter of a filter: "description (patterns)". The patterns match
// without regard to case, as the extensions of the files they are meant for
// do elsewhere: "*.ICO" finds "a.ico" too.
QString QtNameFilter(const FileFilter& filter);

}  // namespace platform
