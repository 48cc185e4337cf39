#include "foldertree/FolderTree.h"

#include <QComboBox>
#include <QLocale>
#include <QScrollBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <optional>
#include <stdexcept>

#include "foldertree/TreeNode.h"
#include "platform/paths/Paths.h"
#include "platform/shell/Drives.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/IconImages.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UpdateLock.h"
#include "shell/ShellItems.h"

namespace foldertree {

namespace {

using platform::ItemIdListPtr;
using platform::LPCITEMIDLIST;
using platform::UpdateLock;

constexpr uint32_t kTreeEnumFlags =
    platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS | platform::SHCONTF_INCLUDEHIDDEN;

// The placeholder entry's text until the first listing.
constexpr const char* kFolderPlaceholder = "Ordner";

// The image index of a tree node: the object's open-folder picture.
int OpenFolderIconIndex(LPCITEMIDLIST absolute) {
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        absolute, 0, info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_PIDL | platform::SHGFI_OPENICON);
    return info.iIcon;
}

// The node for one object of folder, or null when it is no folder (files are
// never tree nodes) or its list cannot be made. item stays the caller's.
TreeNode* MakeBranchNode(platform::Malloc& allocator, const platform::ShellFolder& folder,
                         LPCITEMIDLIST folderList, LPCITEMIDLIST item) {
    ItemIdListPtr absolute = shell::ConcatIDListsWith(&allocator, folderList, item);
    if (!absolute) {
        return nullptr;
    }
    std::string name = shell::GetItemDisplayName(&folder, item, false);
    if (!shell::IsFolderItem(&folder, item)) {
        return nullptr;
    }
    const int iconIndex = OpenFolderIconIndex(absolute.get());
    auto* node = new TreeNode(std::move(name), std::move(absolute), iconIndex);
    if (shell::HasSubFolders(&folder, item)) {
        node->addChild(TreeNode::MakePlaceholder());
    }
    return node;
}

bool IsPlaceholder(const QTreeWidgetItem* item) {
    const TreeNode* node = AsTreeNode(item);
    return node && node->isPlaceholder();
}

// The first byte count of the desktop's list is the terminator.
bool NamesTheDesktop(LPCITEMIDLIST list) {
    return shell::GetIDListSize(list) == 2;
}

bool IsBelow(const QTreeWidgetItem* node, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* up = node ? node->parent() : nullptr; up; up = up->parent()) {
        if (up == ancestor) {
            return true;
        }
    }
    return false;
}

QIcon IconOf(const gfx::IconPtr& icon) {
    return icon ? platform::QtIconFromIcon(*icon) : QIcon();
}

std::string UpperText(const std::string& text) {
    return platform::ToUtf8(QLocale().toUpper(platform::ToQString(text)));
}

// A path that cannot be opened in the tree.
struct PathNotFound {};

}  // namespace

FolderTree::FolderTree(QTreeWidget* tree, QComboBox* addressBar, QObject* parent)
    : QObject(parent), tree_(tree), addressBar_(addressBar) {
    // The tree scrolls sideways only when the user scrolls it: the view
    // brings a new current node or an expanded branch into view in both
    // directions, which leaves the upper levels cut to a letter or two in a
    // narrow pane. The user's scrolls (arrows, wheel, a drag of the slider)
    // set the place; any other change of it is taken back.
    QScrollBar* sideways = tree_->horizontalScrollBar();
    connect(sideways, &QAbstractSlider::actionTriggered, this,
            [this, sideways] { userSideways_ = sideways->sliderPosition(); });
    connect(sideways, &QAbstractSlider::valueChanged, this, [this, sideways](int value) {
        if (sideways->isSliderDown()) {
            userSideways_ = value;
        } else if (value != userSideways_) {
            sideways->setValue(userSideways_);
        }
    });
}

void FolderTree::listSelected() {
    if (listSelectedFolder) {
        listSelectedFolder();
    }
}

// --- Start-up ----------------------------------------------------------------

void FolderTree::GetDesktopFolder() {
    desktopFolder_ = platform::SHGetDesktopFolder();
    if (!desktopFolder_) {
        throw std::runtime_error("The desktop folder is not available.");
    }
}

// The tree and the file list take their pictures from the system image list
// by index; the tree shows the small pictures.
void FolderTree::AttachSystemImageLists() {
    platform::UseDesktopIconTheme();
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        std::string(), 0, info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_ICON | platform::SHGFI_SMALLICON);
    tree_->setIconSize(
        QSize(platform::SystemImageList::kSmallSize, platform::SystemImageList::kSmallSize));
}

void FolderTree::FillTreeAtDesktop() {
    ItemIdListPtr desktop(platform::SHGetSpecialFolderLocation(platform::CSIDL_DESKTOP));
    if (desktopFolder_ && desktop) {
        FillBranchEx(*desktopFolder_, desktop.get(), nullptr);
    }
}

void FolderTree::SelectFirstTreeNode() {
    selectNode(tree_->topLevelItem(0));
}

void FolderTree::GetHDPidls() {
    ItemIdListPtr drives(platform::SHGetSpecialFolderLocation(platform::CSIDL_DRIVES));
    if (desktopFolder_ && drives) {
        if (std::shared_ptr<platform::ShellFolder> folder =
                desktopFolder_->BindToObject(drives.get())) {
            GetHDPidls(*folder, drives.get());
        }
    }
}

void FolderTree::GetHDPidls(const platform::ShellFolder& drivesFolder, LPCITEMIDLIST drivesList) {
    driveList_.clear();
    addressIcons_.clear();
    platform::Malloc* allocator = platform::SHGetMalloc();
    auto items = drivesFolder.EnumObjects(platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS);
    while (ItemIdListPtr item{items ? items->Next() : nullptr}) {
        if (ItemIdListPtr joined = shell::ConcatIDListsWith(allocator, drivesList, item.get())) {
            platform::SHFILEINFOA info;
            platform::SHGetFileInfoA(joined.get(), 0, info,
                                     platform::SHGFI_DISPLAYNAME | platform::SHGFI_ICON |
                                         platform::SHGFI_PIDL | platform::SHGFI_SMALLICON);
            driveList_.push_back(info.szDisplayName);
            addressIcons_.push_back(IconOf(info.hIcon));
        }
    }
    // The placeholder shows a plain folder until the first listing replaces it.
    lastAddressIndex_ = static_cast<int>(driveList_.size());
    driveList_.emplace_back(kFolderPlaceholder);
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        std::string(kFolderPlaceholder), platform::FILE_ATTRIBUTE_DIRECTORY, info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_ICON | platform::SHGFI_USEFILEATTRIBUTES);
    addressIcons_.push_back(IconOf(info.hIcon));
}

// One entry per drive list text with the icon of the same index, indented
// when the text names a drive; the first is selected.
void FolderTree::ShowDriveList() {
    addressBar_->clear();
    for (size_t i = 0; i < driveList_.size(); ++i) {
        addressBar_->addItem(platform::ToQString(driveList_[i]));
        if (i < addressIcons_.size()) {
            addressBar_->setItemIcon(static_cast<int>(i), addressIcons_[i]);
        }
        int indent = platform::IsDriveName(driveList_[i]) ? 1 : 0;
        addressBar_->setItemData(static_cast<int>(i), indent, AddressIndentRole);
    }
    addressBar_->setCurrentIndex(0);
    lastAddressIndex_ = addressBar_->count() - 1;
}

// --- The tree -------------------------------------------------------------------

void FolderTree::FillBranchEx(const platform::ShellFolder& folder, LPCITEMIDLIST list,
                              QTreeWidgetItem* parent) {
    platform::Malloc* allocator = platform::SHGetMalloc();
    if (!allocator) {
        return;
    }
    std::unique_ptr<platform::EnumIDList> items = folder.EnumObjects(kTreeEnumFlags);
    if (!items) {
        return;
    }
    UpdateLock lock(tree_);
    QList<QTreeWidgetItem*> nodes;
    while (ItemIdListPtr item{items->Next()}) {
        if (TreeNode* node = MakeBranchNode(*allocator, folder, list, item.get())) {
            nodes.append(node);
        }
    }
    QTreeWidgetItem* siblings = parent ? parent : tree_->invisibleRootItem();
    siblings->addChildren(nodes);
    siblings->sortChildren(0, Qt::AscendingOrder);
}

void FolderTree::expandNode(QTreeWidgetItem* node) {
    if (node && node->childCount() > 0 && IsPlaceholder(node->child(0))) {
        delete node->takeChild(0);
        const TreeNode* treeNode = AsTreeNode(node);
        LPCITEMIDLIST list = treeNode ? treeNode->list() : nullptr;
        if (desktopFolder_ && list && !NamesTheDesktop(list)) {
            // A folder that cannot be bound (gone, or no medium) just ends
            // without children.
            if (std::shared_ptr<platform::ShellFolder> folder =
                    desktopFolder_->BindToObject(list)) {
                FillBranchEx(*folder, list, node);
            }
        }
    }
    tree_->sortItems(0, Qt::AscendingOrder);
}

int FolderTree::compareNodes(const QTreeWidgetItem* node1, const QTreeWidgetItem* node2) {
    const QTreeWidgetItem* parent = node1->parent();
    QTreeWidget* tree = node1->treeWidget();
    if (!parent || !tree || parent == tree->topLevelItem(0)) {
        return 0;
    }
    auto keyOf = [](const QTreeWidgetItem* node) {
        const TreeNode* treeNode = AsTreeNode(node);
        return treeNode ? treeNode->sortKey() : QLocale().toUpper(node->text(0)).toUtf8();
    };
    int order = keyOf(node1).compare(keyOf(node2));
    return (order > 0) - (order < 0);
}

void FolderTree::showPointerAt(const QPoint& position) {
    if (tree_->itemAt(position)) {
        tree_->viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        tree_->viewport()->unsetCursor();
    }
}

QTreeWidgetItem* FolderTree::selectedNode() const {
    QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void FolderTree::selectNode(QTreeWidgetItem* node) {
    if (node) {
        tree_->setCurrentItem(node);
    } else {
        tree_->clearSelection();
        tree_->setCurrentItem(nullptr);
    }
}

LPCITEMIDLIST FolderTree::selectedList() const {
    const TreeNode* node = AsTreeNode(selectedNode());
    return node ? node->list() : nullptr;
}

QIcon FolderTree::selectedIcon() const {
    const TreeNode* node = AsTreeNode(selectedNode());
    gfx::IconPtr icon =
        node ? platform::SystemImageList::Instance().GetIcon(node->imageIndex(), false) : nullptr;
    return IconOf(icon);
}

std::string FolderTree::selectedFolderPath() const {
    return pathOfNode(selectedNode());
}

std::string FolderTree::pathOfNode(const QTreeWidgetItem* node) const {
    const TreeNode* treeNode = AsTreeNode(node);
    if (!treeNode || !treeNode->list() || !desktopFolder_) {
        return {};
    }
    return shell::GetItemDisplayName(desktopFolder_.get(), treeNode->list(), true);
}

void FolderTree::rereadNode(QTreeWidgetItem* node) {
    if (node == nullptr) {
        return;
    }
    const std::string selectedPath = selectedFolderPath();
    UpdateLock lock(tree_);
    const bool selectedBelow = IsBelow(selectedNode(), node);
    if (selectedBelow) {
        selectNode(node);
    }
    node->setExpanded(false);
    qDeleteAll(node->takeChildren());
    node->addChild(TreeNode::MakePlaceholder());
    node->setExpanded(true);
    if (selectedBelow) {
        for (int i = 0; i < node->childCount(); ++i) {
            if (pathOfNode(node->child(i)) == selectedPath) {
                selectNode(node->child(i));
                break;
            }
        }
    }
}

QTreeWidgetItem* FolderTree::childFolderNode(const std::string& path) {
    if (QTreeWidgetItem* node = selectedNode(); node && !node->isExpanded()) {
        node->setExpanded(true);
    }
    return FindNodeByPath(path);
}

// --- Finding and opening nodes ----------------------------------------------------

QTreeWidgetItem* FolderTree::FindNodeByName(const std::string& text) {
    return FindNode(text, false, false);
}

QTreeWidgetItem* FolderTree::FindNodeByPath(const std::string& text) {
    return FindNode(text, true, false);
}

QTreeWidgetItem* FolderTree::FindNodeByNameNoCase(const std::string& text) {
    return FindNode(text, false, true);
}

QTreeWidgetItem* FolderTree::FindNodeByPathNoCase(const std::string& text) {
    return FindNode(text, true, true);
}

// Walks every node in node order (collapsed ones included) and compares the
// name the desktop gives its list; a placeholder's name is empty. Without
// regard to case, a node whose name matches exactly wins over an earlier one
// that differs in case only: file names here may differ in case alone.
QTreeWidgetItem* FolderTree::FindNode(const std::string& text, bool forParsing, bool ignoreCase) {
    std::string upperText = ignoreCase ? UpperText(text) : std::string();
    QTreeWidgetItem* firstWithoutCase = nullptr;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const TreeNode* node = AsTreeNode(*it);
        std::string name;
        if (node && node->list()) {
            name = shell::GetItemDisplayName(desktopFolder_.get(), node->list(), forParsing);
        }
        if (name == text) {
            return *it;
        }
        if (ignoreCase && !firstWithoutCase && UpperText(name) == upperText) {
            firstWithoutCase = *it;
        }
    }
    return firstWithoutCase;
}

void FolderTree::OpenSearchNode(const std::string& path) {
    std::optional<UpdateLock> lock(std::in_place, tree_);
    try {
        // Computer first, so that the drives exist as nodes.
        if (QTreeWidgetItem* first = tree_->topLevelItem(0)) {
            const TreeNode* firstNode = AsTreeNode(first);
            if (QTreeWidgetItem* top =
                    FindNodeByNameNoCase(firstNode ? firstNode->name() : std::string())) {
                top->setExpanded(true);
            }
        }
        auto openProbe = [this](const std::string& probe) {
            QTreeWidgetItem* node = FindNodeByPathNoCase(probe);
            if (!node) {
                throw PathNotFound{};
            }
            selectNode(node);
            node->setExpanded(true);
        };
        if (QTreeWidgetItem* node = FindNodeByPathNoCase(path)) {
            selectNode(node);
        } else {
            // Down from the drive: "/", "/home", "/home/me", ... each found
            // and expanded, which reads its children.
            const char separator = platform::kPathSeparator;
            std::string rest = path;
            std::string prefix;
            bool firstComponent = true;
            for (size_t at = rest.find(separator); at != std::string::npos;
                 at = rest.find(separator)) {
                std::string component = rest.substr(0, at);
                prefix = firstComponent ? component : prefix + separator + component;
                firstComponent = false;
                openProbe(platform::IsDrivePrefix(prefix) ? prefix + separator : prefix);
                rest.erase(0, at + 1);
            }
            openProbe(prefix + separator + rest);
        }
        // The tree paints its new state before the folder is listed.
        lock.reset();
        listSelected();
    } catch (...) {
        // A component is missing (or the folder cannot be listed): the tree
        // keeps what was expanded, the first node is selected and the file
        // list keeps what it shows.
        selectNode(tree_->topLevelItem(0));
    }
}

// --- The address bar -----------------------------------------------------------------

void FolderTree::ShowCurrentFolderEntry(const std::string& path, const QIcon& icon) {
    const size_t slot = static_cast<size_t>(std::max(lastAddressIndex_, 0));
    if (slot < addressIcons_.size()) {
        addressIcons_[slot] = icon;
    } else {
        addressIcons_.push_back(icon);
    }
    if (lastAddressIndex_ > 0) {
        addressBar_->removeItem(lastAddressIndex_);
    }
    addressBar_->addItem(icon, platform::ToQString(path));
    addressBar_->setItemData(addressBar_->count() - 1, 1, AddressIndentRole);
    addressBar_->setCurrentIndex(lastAddressIndex_);
}

void FolderTree::chooseAddress() {
    UpdateLock lock(tree_);
    try {
        int chosen = addressBar_->currentIndex();
        if (chosen != lastAddressIndex_) {
            QTreeWidgetItem* first = tree_->topLevelItem(0);
            selectNode(first);
            if (first && !first->isExpanded()) {
                first->setExpanded(true);
            }
            // Drive entries carry the drives folder's names as the drive list
            // has them.
            std::string caption = chosen >= 0 && static_cast<size_t>(chosen) < driveList_.size()
                                      ? driveList_[static_cast<size_t>(chosen)]
                                      : platform::ToUtf8(addressBar_->itemText(chosen));
            selectNode(FindNodeByName(caption));
            listSelected();
        }
    } catch (...) {
        // The address bar gives up quietly; the file list keeps what it shows.
    }
}

}  // namespace foldertree
