// The address bar: the drives folder's entries, the current-folder slot that
// follows every listing, and going to a chosen drive through the tree.

#include <QComboBox>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/IconImages.h"
#include "platform/shell/Namespace.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UpdateLock.h"
#include "shell/ShellItems.h"

namespace {

using platform::LPCITEMIDLIST;
using platform::LPITEMIDLIST;

// The placeholder entry's text until the first listing.
constexpr const char* kFolderPlaceholder = "Ordner";

QIcon IconOf(const gfx::IconPtr& icon) {
    return icon ? platform::QtIconFromIcon(*icon) : QIcon();
}

}  // namespace

void TForm1::GetHDPidls() {
    LPITEMIDLIST drives = platform::SHGetSpecialFolderLocation(platform::CSIDL_DRIVES);
    if (!DesktopFolder || !drives) {
        return;
    }
    if (std::shared_ptr<platform::ShellFolder> folder = DesktopFolder->BindToObject(drives)) {
        GetHDPidls(*folder, drives);
    }
    shell::FreeIDList(drives);
}

void TForm1::GetHDPidls(const platform::ShellFolder& drivesFolder, LPCITEMIDLIST drivesList) {
    DriveList.clear();
    ImageList4.clear();
    size_t counter = 0;
    platform::Malloc* allocator = platform::SHGetMalloc();
    auto items = drivesFolder.EnumObjects(platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS);
    while (LPITEMIDLIST item = items ? items->Next() : nullptr) {
        if (LPITEMIDLIST joined = shell::ConcatIDListsWith(allocator, drivesList, item)) {
            platform::SHFILEINFOA info;
            platform::SHGetFileInfoA(joined, 0, info,
                                     platform::SHGFI_DISPLAYNAME | platform::SHGFI_ICON |
                                         platform::SHGFI_PIDL | platform::SHGFI_SMALLICON);
            DriveList.push_back(info.szDisplayName);
            ImageList4.insert(ImageList4.begin() + static_cast<std::ptrdiff_t>(counter),
                              IconOf(info.hIcon));
            ++counter;
            allocator->Free(joined);
        }
        allocator->Free(item);
    }
    // The placeholder shows a plain folder until the first listing replaces it.
    DriveList.emplace_back(kFolderPlaceholder);
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        std::string(kFolderPlaceholder), platform::FILE_ATTRIBUTE_DIRECTORY, info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_ICON | platform::SHGFI_USEFILEATTRIBUTES);
    ImageList4.insert(ImageList4.begin() + static_cast<std::ptrdiff_t>(counter),
                      IconOf(info.hIcon));
    LastAddressIndex = static_cast<int>(counter);
}

// The slot after the drive entries shows the listed folder's path and icon.
void TForm1::ShowCurrentFolderEntry(const std::string& path, const QIcon& icon) {
    size_t slot = static_cast<size_t>(std::max(LastAddressIndex, 0));
    ImageList4.insert(
        ImageList4.begin() + static_cast<std::ptrdiff_t>(std::min(slot, ImageList4.size())), icon);
    if (LastAddressIndex > 0) {
        ComboBoxEx1->removeItem(LastAddressIndex);
    }
    ComboBoxEx1->addItem(icon, platform::ToQString(path));
    ComboBoxEx1->setItemData(ComboBoxEx1->count() - 1, 1, AddressIndentRole);
    ComboBoxEx1->setCurrentIndex(LastAddressIndex);
}

void TForm1::ComboBoxEx1Click() {
    platform::UpdateLock lock(TreeView1);
    try {
        int chosen = ComboBoxEx1->currentIndex();
        if (chosen != LastAddressIndex) {
            QTreeWidgetItem* first = TreeView1->topLevelItem(0);
            SelectNode(first);
            if (first && !first->isExpanded()) {
                first->setExpanded(true);
            }
            // Drive entries carry the drives folder's names as DriveList has them.
            std::string caption = chosen >= 0 && static_cast<size_t>(chosen) < DriveList.size()
                                      ? DriveList[static_cast<size_t>(chosen)]
                                      : platform::ToUtf8(ComboBoxEx1->itemText(chosen));
            SelectNode(FindNodeByName(TreeView1, caption));
            TreeView1Click();
        }
    } catch (...) {
        // The address bar gives up quietly; the file list keeps what it shows.
    }
}
