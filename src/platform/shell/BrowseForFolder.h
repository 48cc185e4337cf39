#pragma once

// The folder picker (SHBrowseForFolderA), shown through the dialog service of
// platform/ui, so that tests can answer it.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/shell/ItemIdList.h"

namespace platform {

inline constexpr uint32_t BIF_RETURNONLYFSDIRS = 0x1;
inline constexpr uint32_t BIF_RETURNFSANCESTORS = 0x8;

// Messages between the picker and its notification routine.
inline constexpr unsigned BFFM_INITIALIZED = 1;
inline constexpr unsigned BFFM_SETSELECTIONA = 0x400 + 102;

// The picker as its notification routine sees it.
class BrowseDialog {
public:
    // BFFM_SETSELECTIONA with wParam TRUE: the folder (a path) to select.
    void SendMessage(unsigned message, bool isPath, const std::string& path);

    const std::string& selection() const { return selection_; }

private:
    std::string selection_;
};

struct BROWSEINFOA {
    void* hwndOwner = nullptr;              // the dialogs belong to the active window
    LPCITEMIDLIST pidlRoot = nullptr;       // null: the desktop
    std::string* pszDisplayName = nullptr;  // receives the chosen folder's name
    std::string lpszTitle;
    uint32_t ulFlags = 0;
    // Called with BFFM_INITIALIZED before the picker shows.
    std::function<int(BrowseDialog& dialog, unsigned message)> lpfn;
};

// Shows the picker; the chosen folder's absolute list (the caller frees it with
// the shell allocator), or null when the user cancelled.
LPITEMIDLIST SHBrowseForFolderA(const BROWSEINFOA& info);

}  // namespace platform
