#pragma once

// The folder tree and the address bar of the main window. The tree pane (its
// title strip with the close button, then the tree) and the address bar are
// built here; the window places them. The tree is filled one level at a time
// as nodes are expanded; the address bar lists the drives and, after them, the
// folder listed last, and takes a typed path. Both hold the shell's item-ID
// lists of their objects; the desktop folder bound at the start names them.
//
// Which folder is listed is the window's business: when the user chooses one
// here (a click, a key, an address bar entry, a path opened), the tree selects
// its node and emits folderChosen; the window lists the selected node's
// folder and shows it with ShowCurrentFolderEntry.

#include <QIcon>
#include <QObject>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/ItemIdList.h"

class QComboBox;
class QFrame;
class QLabel;
class QPoint;
class QToolButton;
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

    // Builds the tree pane and the address bar as children of window, which
    // puts them into its layout.
    explicit FolderTree(QWidget* window);

    // The tree pane (Panel3) and the address bar (Panel5), for the layout.
    QWidget* treePane() const;
    QWidget* addressBar() const;
    // The tree itself, for the file operations' menus and keys.
    QTreeWidget* treeView() const { return TreeView1; }

    // --- The tree pane -------------------------------------------------------
    // "X" hides the pane; "Ordner" shows it. Either way treePaneShown tells
    // whether it is shown now.
    void SpeedButton1Click();
    void Ordner1Click();
    // The pane's width in the splitter the window placed it in.
    void SetTreeWidth(int width);
    // The width stored at close: a hidden pane keeps the width it had when
    // it was last shown.
    int treePaneWidth() const;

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
    void ShowDriveList();

    const std::shared_ptr<platform::ShellFolder>& desktopFolder() const { return desktopFolder_; }

    // --- The tree's input ----------------------------------------------------
    // A left click anywhere in the tree, F5 and Enter list the selected node;
    // a key that only moves the selection lists nothing.
    void TreeView1Click();
    void TreeView1KeyDown(int key);
    // A node about to open reads its subfolders the first time.
    void TreeView1Expanding(QTreeWidgetItem* node);
    // The pointing hand over a node.
    void TreeView1MouseMove(const QPoint& position);

    // Siblings' order: as enumerated on the top level and under the first
    // top-level node, elsewhere by upper-cased text.
    static int compareNodes(const QTreeWidgetItem* node1, const QTreeWidgetItem* node2);

    // The selected node (null when none); selecting a node (null clears the
    // selection) does not list its folder.
    QTreeWidgetItem* selectedNode() const;
    void selectNode(QTreeWidgetItem* node);
    // The selected node's absolute list (null when none) and its picture.
    const platform::ItemIdListPtr& selectedList() const;
    QIcon selectedIcon() const;
    // The path of the selected node's folder; empty when none.
    std::string selectedFolderPath() const;
    // The path of a node's folder; empty for a placeholder or no node.
    std::string pathOfNode(const QTreeWidgetItem* node) const;

    // Reads a node's subfolders again: its children go, a placeholder stands
    // in, and expanding the node fills it anew. The selected node keeps its
    // place when it was one of the children and is still there.
    void rereadNode(QTreeWidgetItem* node);
    // Selects the node of a folder shown in the file list, a child of the
    // selected node (which is expanded so that its children are nodes), and
    // emits folderChosen; nothing when there is no such node.
    void openChildFolder(const std::string& path);
    // Selects the parent node of the listed folder's node and emits
    // folderChosen; nothing for a top-level node.
    void openParentFolder();
    // The path of the folder listed last (the one stored as the start
    // folder); empty before the first listing.
    const std::string& listedFolderPath() const { return listedPath_; }

    // --- Finding and opening nodes -------------------------------------------
    QTreeWidgetItem* FindNodeByName(const std::string& text);
    QTreeWidgetItem* FindNodeByPath(const std::string& text);
    QTreeWidgetItem* FindNodeByNameNoCase(const std::string& text);
    QTreeWidgetItem* FindNodeByPathNoCase(const std::string& text);
    // Expands the tree down to the folder of path, selects its node and emits
    // folderChosen; when a component is missing or the folder cannot be
    // opened, the first node is selected instead.
    void OpenSearchNode(const std::string& path);

    // --- The address bar -------------------------------------------------------
    // The selected node's folder was listed: the slot after the drive entries
    // shows its path and icon, and the node is brought into view (once the
    // tree shows, when it does not yet).
    void ShowCurrentFolderEntry(const std::string& path, const QIcon& icon);
    // The user chose an entry: a drive is selected in the tree and listed.
    void ComboBoxEx1Click();

signals:
    // The user chose the selected node's folder to be listed.
    void folderChosen();
    // The user typed a path into the address bar and pressed Enter.
    void pathEntered(const std::string& path);
    void treePaneShown(bool shown);

protected:
    // Keeps the address bar's width and the "X" in place as their panels
    // change size; takes Enter in the address bar; brings the listed node
    // into view once the tree shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateTreePane(QWidget* window);
    void CreateAddressBar(QWidget* window);
    void ConnectHandlers();
    void KeepSidewaysScrollOfUser();
    // Scrolls the tree so that the selected node is shown whole, its name
    // from its start and, as far as the pane allows, to its end.
    void RevealSelectedNode();
    // Makes the slot after the drive entries show the listed folder.
    void ShowListedEntry();
    void PlaceCloseButton();
    void FitAddressBar();
    // One child node per folder object of folder under parent (top level when
    // null); a placeholder under each that has subfolders.
    void FillBranchEx(const platform::ShellFolder& folder, const platform::ItemIdListPtr& list,
                      QTreeWidgetItem* parent);
    void GetHDPidls(const platform::ShellFolder& drivesFolder,
                    const platform::ItemIdListPtr& drivesList);
    QTreeWidgetItem* FindNode(const std::string& text, bool forParsing, bool ignoreCase);
    // Expands the tree down to the folder of path and selects its node; false
    // when a component is missing or the folder cannot be opened.
    bool SelectNodeOfPath(const std::string& path);

    QWidget* Panel3 = nullptr;
    QFrame* Panel8 = nullptr;             // the tree pane's title strip
    QLabel* Label17 = nullptr;            // "Ordner"
    QToolButton* SpeedButton1 = nullptr;  // "X"
    QTreeWidget* TreeView1 = nullptr;
    QWidget* treeViewport_ = nullptr;  // watched for the tree's first show
    QWidget* Panel5 = nullptr;
    QLabel* Label1 = nullptr;  // "Adresse"
    QComboBox* ComboBoxEx1 = nullptr;

    std::shared_ptr<platform::ShellFolder> desktopFolder_;
    // The address bar's texts and icons, one per entry, and the index of the
    // entry that shows the listed folder.
    std::vector<std::string> driveList_;
    std::vector<QIcon> addressIcons_;
    int lastAddressIndex_ = 0;
    // The folder listed last and its picture.
    std::string listedPath_;
    QIcon listedIcon_;
    // The listed node is still to be brought into view when the tree shows.
    bool revealPending_ = false;
    // The sideways scroll place the user chose (0: fully left).
    int userSideways_ = 0;
    // The tree pane's width when it was last shown.
    int shownTreeWidth_ = 0;
};

}  // namespace foldertree
