/*
 * Runs the folder picker in one pass: the caller's routine is called first and may preselect a
 * folder through BrowseDialog, then the dialog service asks the user, and the chosen path is
 * turned into an item list.
 */
#include "platform/shell/BrowseForFolder.h"

#include "platform/shell/Namespace.h"
#include "platform/ui/DialogService.h"

namespace platform {

void BrowseDialog::SendMessage(unsigned message, bool isPath, const std::string& path) {
    if (message == BFFM_SETSELECTIONA && isPath) {
        selection_ = path;
    }
}

LPITEMIDLIST SHBrowseForFolderA(const BROWSEINFOA& info) {
    BrowseDialog dialog;
    if (info.lpfn) {
        info.lpfn(dialog, BFFM_INITIALIZED);
    }
    std::string chosen = Dialogs().BrowseForFolder({info.lpszTitle, dialog.selection()});
    // An empty path means the user cancelled; the display name is then left untouched.
    if (chosen.empty()) {
        return nullptr;
    }
    LPITEMIDLIST pidl = ILCreateFromPathA(chosen);
    if (pidl && info.pszDisplayName) {
        ShellObject object;
        if (DescribeIdList(pidl, object)) {
            *info.pszDisplayName = object.displayName;
        }
    }
    return pidl;
}

}  // namespace platform
