// The folder tree of the main window: filled one level at a time as nodes are
// expanded, sorted by TreeView1Compare, and the single entry for listing a
// folder (TreeView1Click).

#include <QComboBox>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <stdexcept>

#include "app/MainWindow.h"
#include "app/TreeEvents.h"
#include "app/TreeNode.h"
#include "iconpane/IconPane.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/IconImages.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/UpdateLock.h"
#include "shell/ShellItems.h"

namespace {

using platform::UpdateLock;

using platform::LPCITEMIDLIST;
using platform::LPITEMIDLIST;
using shell::AsTreeNode;
using shell::TreeNode;

constexpr uint32_t kTreeEnumFlags =
    platform::SHCONTF_FOLDERS | platform::SHCONTF_NONFOLDERS | platform::SHCONTF_INCLUDEHIDDEN;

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
    LPITEMIDLIST absolute = shell::ConcatIDListsWith(&allocator, folderList, item);
    if (!absolute) {
        return nullptr;
    }
    std::string name = shell::GetItemDisplayName(&folder, item, false);
    if (!shell::IsFolderItem(&folder, item)) {
        allocator.Free(absolute);
        return nullptr;
    }
    auto* node = new TreeNode(std::move(name), absolute, OpenFolderIconIndex(absolute));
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

}  // namespace

// --- Construction steps ------------------------------------------------------

void TForm1::GetDesktopFolder() {
    DesktopFolder = platform::SHGetDesktopFolder();
    if (!DesktopFolder) {
        throw std::runtime_error("The desktop folder is not available.");
    }
    CurrentFolder = DesktopFolder;
}

// The tree and the file list take their pictures from the system image list
// by index; the tree shows the small pictures.
void TForm1::AttachSystemImageLists() {
    platform::UseDesktopIconTheme();
    platform::SHFILEINFOA info;
    platform::SHGetFileInfoA(
        std::string(), 0, info,
        platform::SHGFI_SYSICONINDEX | platform::SHGFI_ICON | platform::SHGFI_SMALLICON);
    TreeView1->setIconSize(
        QSize(platform::SystemImageList::kSmallSize, platform::SystemImageList::kSmallSize));
}

void TForm1::FillTreeAtDesktop() {
    LPITEMIDLIST desktop = platform::SHGetSpecialFolderLocation(platform::CSIDL_DESKTOP);
    if (!DesktopFolder || !desktop) {
        return;
    }
    FillBranchEx(*DesktopFolder, desktop, nullptr);
    shell::FreeIDList(desktop);
}

void TForm1::SelectFirstTreeNode() {
    SelectNode(TreeView1->topLevelItem(0));
}

void TForm1::ConnectTreeHandlers() {
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        shell::RunTreeHandler([&] { TreeView1Expanding(node); });
    });
    connect(ComboBoxEx1, &QComboBox::activated, this, [this] { ComboBoxEx1Click(); });
    // Once the tree has laid out the new selection, its name is brought into
    // view: deep nodes lie right of a narrow pane.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        QTimer::singleShot(0, TreeView1, [this, node] {
            if (node && node == TreeView1->currentItem()) {
                ScrollTreeToNode(node);
            }
        });
    });
    new shell::TreeEvents(this);
}

// --- The tree ------------------------------------------------------------------

void TForm1::FillBranchEx(const platform::ShellFolder& folder, LPCITEMIDLIST list,
                          QTreeWidgetItem* parent) {
    platform::Malloc* allocator = platform::SHGetMalloc();
    if (!allocator) {
        return;
    }
    std::unique_ptr<platform::EnumIDList> items = folder.EnumObjects(kTreeEnumFlags);
    if (!items) {
        return;
    }
    UpdateLock lock(TreeView1);
    QList<QTreeWidgetItem*> nodes;
    while (LPITEMIDLIST item = items->Next()) {
        if (TreeNode* node = MakeBranchNode(*allocator, folder, list, item)) {
            nodes.append(node);
        }
        allocator->Free(item);
    }
    QTreeWidgetItem* siblings = parent ? parent : TreeView1->invisibleRootItem();
    siblings->addChildren(nodes);
    siblings->sortChildren(0, Qt::AscendingOrder);
}

void TForm1::TreeView1Expanding(QTreeWidgetItem* node) {
    if (node && node->childCount() > 0 && IsPlaceholder(node->child(0))) {
        delete node->takeChild(0);
        std::shared_ptr<platform::ShellFolder> desktop = platform::SHGetDesktopFolder();
        const TreeNode* treeNode = AsTreeNode(node);
        LPCITEMIDLIST list = treeNode ? treeNode->list() : nullptr;
        if (desktop && list && !NamesTheDesktop(list)) {
            // A folder that cannot be bound (gone, or no medium) just ends
            // without children.
            if (std::shared_ptr<platform::ShellFolder> folder = desktop->BindToObject(list)) {
                FillBranchEx(*folder, list, node);
            }
        }
    }
    TreeView1->sortItems(0, Qt::AscendingOrder);
}

int TForm1::TreeView1Compare(const QTreeWidgetItem* node1, const QTreeWidgetItem* node2) {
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

void TForm1::TreeView1Deletion(QTreeWidgetItem* node) {
    if (TreeNode* treeNode = AsTreeNode(node)) {
        shell::FreeIDList(treeNode->takeList());
    }
}

void TForm1::TreeView1Click() {
    ForgetSearchResults();
    Pane->empty();
    const TreeNode* node = AsTreeNode(SelectedNode());
    if (!node || !node->list() || !DesktopFolder) {
        return;
    }
    const std::string path = SelectedFolderParsingName();
    ListFolder(*DesktopFolder, node->list());
    gfx::IconPtr nodeIcon =
        platform::SystemImageList::Instance().GetIcon(node->imageIndex(), false);
    QIcon icon = nodeIcon ? platform::QtIconFromIcon(*nodeIcon) : QIcon();
    ShowCurrentFolderEntry(path, icon);
}

void TForm1::TreeView1KeyDown(int key) {
    if (key == Qt::Key_F5) {
        TreeView1Click();
    }
}

void TForm1::TreeView1MouseMove(const QPoint& position) {
    if (TreeView1->itemAt(position)) {
        TreeView1->viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        TreeView1->viewport()->unsetCursor();
    }
}

std::string TForm1::SelectedFolderParsingName() const {
    const TreeNode* node = AsTreeNode(SelectedNode());
    if (!node || !node->list() || !DesktopFolder) {
        return {};
    }
    return shell::GetItemDisplayName(DesktopFolder.get(), node->list(), true);
}

// --- Helpers -------------------------------------------------------------------

// Scrolls the tree sideways so that the node's expand arrow is the first
// thing in the pane, or as near to it as the scroll bar goes.
void TForm1::ScrollTreeToNode(QTreeWidgetItem* node) {
    QScrollBar* bar = TreeView1->horizontalScrollBar();
    const int nodeLeft = TreeView1->visualItemRect(node).left() + bar->value();
    bar->setValue(std::max(nodeLeft - TreeView1->indentation(), 0));
}

QTreeWidgetItem* TForm1::SelectedNode() const {
    QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TForm1::SelectNode(QTreeWidgetItem* node) {
    if (node) {
        TreeView1->setCurrentItem(node);
    } else {
        TreeView1->clearSelection();
        TreeView1->setCurrentItem(nullptr);
    }
}
