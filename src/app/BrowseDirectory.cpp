// The folder picker of the save dialog.

#include <stdexcept>

#include "app/MainWindow.h"
#include "platform/paths/Paths.h"
#include "platform/shell/BrowseForFolder.h"
#include "platform/shell/Namespace.h"
#include "settings/Localisation.h"

// The picker opens on startFolder, or on the process's current folder when it
// is empty; the chosen folder's path replaces result, which stays as it was
// when the user cancels.
void TForm1::BrowseDirectory(std::string& result, const std::string& startFolder) {
    const std::string current = startFolder.empty() ? platform::CurrentDirectory() : startFolder;
    platform::Malloc* allocator = platform::SHGetMalloc();
    if (!allocator) {
        throw std::runtime_error("MALLOC function failure!");
    }
    std::string displayName;
    platform::BROWSEINFOA info;
    info.pszDisplayName = &displayName;
    info.lpszTitle =
        std::string(settings::PickText(State->germanTexts(), settings::kFolderPickerTitle));
    info.ulFlags = platform::BIF_RETURNONLYFSDIRS | platform::BIF_RETURNFSANCESTORS;
    info.lpfn = [&current](platform::BrowseDialog& dialog, unsigned message) {
        if (message == platform::BFFM_INITIALIZED) {
            dialog.SendMessage(platform::BFFM_SETSELECTIONA, true, current);
        }
        return 0;
    };
    platform::ItemIdListPtr chosen(platform::SHBrowseForFolderA(info), {allocator});
    std::string path;
    if (chosen && platform::SHGetPathFromIDListA(chosen.get(), path)) {
        result = path;
    }
}
