#pragma once

// The folder tree and the address bar of the main window. The tree is filled
// one level at a time as nodes are expanded; the address bar lists the drives
// and, after them, the folder listed last. Both hold the shell's item-ID lists
// of their objects; the desktop folder bound at the start names them.
//
// Which folder is listed is the window's business: when the user chooses one
// here (a click, a key, an address bar entry, a path opened), the tree selects
// its node and calls listSelectedFolder, which may throw when the folder
// cannot be listed.

#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/ItemIdList.h"

class QComboBox;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class ShellFolder;
}

namespace foldertree {

class FolderTree final : public QObject {
    Q_OBJECT

public:
    // Where an address bar entry keeps its indent level (0 or 1).
    static constexpr int AddressIndentRole = Qt::UserRole + 1;

    FolderTree(QTreeWidget* tree, QComboBox* addressBar, QObject* parent = nullptr);

    // Lists the selected node's folder; set by the window.
    std::function<void()> listSelectedFolder;

    // --- Start-up ------------------------------------------------------------
    // The desktop folder (throws when the desktop is not available), the
    // system image lists, the first level of the tree, the first node selected.
    void GetDesktopFolder();
    void AttachSystemImageLists();
    void FillTreeAtDesktop();
    void SelectFirstTreeNode();
    // The address bar's entries: the drives folder's objects and the
    // placeholder "Ordner", each with its small picture.
    void GetHDPidls();
    void GetHDPidls(const platform::ShellFolder& drivesFolder, platform::LPCITEMIDLIST drivesList);
    void ShowDriveList();

    const std::shared_ptr<platform::ShellFolder>& desktopFolder() const { return desktopFolder_; }

    // --- The tree ------------------------------------------------------------
    // One child node per folder object of folder under parent (top level when
    // null); a placeholder under each that has subfolders.
    void FillBranchEx(const platform::ShellFolder& folder, platform::LPCITEMIDLIST list,
                      QTreeWidgetItem* parent);
    // A node about to open reads its subfolders the first time.
    void expandNode(QTreeWidgetItem* node);
    // Siblings' order: as enumerated on the top level and under the first
    // top-level node, elsewhere by upper-cased text.
    static int compareNodes(const QTreeWidgetItem* node1, const QTreeWidgetItem* node2);
    // The pointing hand over a node.
    void showPointerAt(const QPoint& position);

    // The selected node (null when none); selecting a node (null clears the
    // selection) does not list its folder.
    QTreeWidgetItem* selectedNode() const;
    void selectNode(QTreeWidgetItem* node);
    // The selected node's absolute list (null when none) and its picture.
    platform::LPCITEMIDLIST selectedList() const;
    QIcon selectedIcon() const;
    // The path of the selected node's folder; empty when none.
    std::string selectedFolderPath() const;
    // The path of a node's folder; empty for a placeholder or no node.
    std::string pathOfNode(const QTreeWidgetItem* node) const;

    // Reads a node's subfolders again: its children go, a placeholder stands
    // in, and expanding the node fills it anew. The selected node keeps its
    // place when it was one of the children and is still there.
    void rereadNode(QTreeWidgetItem* node);
    // The node of a folder shown in the file list, a child of the selected
    // node: the selected node is expanded so that its children are nodes.
    QTreeWidgetItem* childFolderNode(const std::string& path);

    // --- Finding and opening nodes -------------------------------------------
    QTreeWidgetItem* FindNodeByName(const std::string& text);
    QTreeWidgetItem* FindNodeByPath(const std::string& text);
    QTreeWidgetItem* FindNodeByNameNoCase(const std::string& text);
    QTreeWidgetItem* FindNodeByPathNoCase(const std::string& text);
    // Expands the tree down to the folder of path, selects its node and lists
    // it; when a component is missing, the first node is selected instead.
    void OpenSearchNode(const std::string& path);

    // --- The address bar -------------------------------------------------------
    // The slot after the drive entries shows the listed folder's path and icon.
    void ShowCurrentFolderEntry(const std::string& path, const QIcon& icon);
    // The user chose an entry: a drive is selected in the tree and listed.
    void chooseAddress();
    const std::vector<std::string>& driveList() const { return driveList_; }
    int lastAddressIndex() const { return lastAddressIndex_; }

private:
    QTreeWidgetItem* FindNode(const std::string& text, bool forParsing, bool ignoreCase);
    void listSelected();

    QTreeWidget* tree_;
    QComboBox* addressBar_;
    std::shared_ptr<platform::ShellFolder> desktopFolder_;
    // The address bar's texts and icons, one per entry, and the index of the
    // entry that shows the listed folder.
    std::vector<std::string> driveList_;
    std::vector<QIcon> addressIcons_;
    int lastAddressIndex_ = 0;
    // The sideways scroll place the user chose (0: fully left).
    int userSideways_ = 0;
};

}  // namespace foldertree
