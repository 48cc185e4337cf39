// The folder picker of the save dialog.

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/MainWindow.h"
#include "platform/shell/BrowseForFolder.h"
#include "platform/shell/Namespace.h"

// The picker opens on the process's current folder; the chosen folder's path
// replaces result, which stays as it was when the user cancels.
void TForm1::BrowseDirectory(std::string& result) {
    std::error_code error;
    std::string current = std::filesystem::current_path(error).string();
    platform::Malloc* allocator = platform::SHGetMalloc();
    if (!allocator) {
        throw std::runtime_error("MALLOC function failure!");
    }
    std::string displayName;
    platform::BROWSEINFOA info;
    info.pszDisplayName = &displayName;
    info.lpszTitle = GermanTexts ? "Ordner bestimmen" : "Search folder";
    info.ulFlags = platform::BIF_RETURNONLYFSDIRS | platform::BIF_RETURNFSANCESTORS;
    info.lpfn = [&current](platform::BrowseDialog& dialog, unsigned message) {
        if (message == platform::BFFM_INITIALIZED) {
            dialog.SendMessage(platform::BFFM_SETSELECTIONA, true, current);
        }
        return 0;
    };
    platform::LPITEMIDLIST chosen = platform::SHBrowseForFolderA(info);
    std::string path;
    if (chosen && platform::SHGetPathFromIDListA(chosen, path)) {
        result = path;
    }
    allocator->Free(chosen);
}
