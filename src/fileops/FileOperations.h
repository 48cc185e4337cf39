#pragma once

// The file operations of the main window: the shell's context menus of the
// folder tree and the file list with the program's own items ("Umbenennen",
// "Suchen nach Icons "), the tree's own delete, the rename of a file list row,
// and the keys a file manager offers for them (Delete, F2, Enter, the
// clipboard keys, the menu key and Shift+F10). After an operation that
// changes a folder, the tree reads the node's subfolders again (through its
// rereadNode) and the listing is asked for again; a menu shown for a tree
// node selects that node first (through the tree's selectNode).

#include <QList>
#include <QObject>
#include <memory>
#include <string>

#include "platform/shell/ItemIdList.h"

class QAbstractItemView;
class QAction;
class QKeyEvent;
class QMenu;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace filelist {
class FileList;
}
namespace foldertree {
class FolderTree;
}
namespace platform {
class ContextMenu;
class ShellFolder;
}  // namespace platform
namespace state {
class WindowState;
}

namespace fileops {

class FileOperations final : public QObject {
    Q_OBJECT

public:
    // Watches the keys and menu requests of the file list's views and the
    // tree's view; window owns the menus and dialogs. Of the file list only
    // the selection changes (a right click on empty space clears it); the
    // shared state is only read.
    FileOperations(QWidget* window, filelist::FileList& files, foldertree::FolderTree& folders,
                   const state::WindowState& state);

    // Without a selection the list's background menu and the listed folder's
    // own items, else the shell menu of the selection (screen coordinates).
    void ListView1ContextPopup(const QPoint& screenPoint);
    // The shell menu of the tree node at position (the tree's viewport).
    void TreeView1ContextPopup(const QPoint& position);
    // "Suchen nach Icons " on the file list's folder row and on the tree's node.
    void OrdnermitUnterordnernnachIconsscannen1Click();
    void BaumScan();

    // The shell menu of the selected rows at point (screen coordinates), with
    // "Umbenennen" and, on a folder, "Suchen nach Icons "; 0 when there is no
    // menu to show.
    int DoTheMenuThing(QWidget* owner, platform::ShellFolder* folder, const QPoint& point);
    // The shell menu of the tree node at position (the tree's viewport).
    void showTreeMenu(const QPoint& position);
    void DoExplorerMenu(const platform::ItemIdListPtr& list, QWidget* view, const QPoint& point);
    // The tree's own delete of the selected node's folder, into the trash.
    void LoeschenBaum();
    bool TreeDeleteOffered(QTreeWidgetItem* node) const;
    // Delete on the selected rows: the menu's delete, with its question.
    void DeleteSelectedFiles();
    // Ctrl+C and Ctrl+X on the selected rows: onto the clipboard as file
    // managers put files there; Ctrl+V pastes into the listed folder.
    void copySelectedFiles();
    void cutSelectedFiles();
    void pasteIntoListedFolder();
    // The menu of the list's empty space at point (screen coordinates): the
    // view's items first, then what the listed folder itself offers (paste,
    // new folder).
    void showFolderMenu(const QList<QAction*>& viewItems, const QPoint& point);
    // The rename dialog for the first selected row (F2, "Umbenennen").
    void Umbenennen2Click();
    // False when the typed name is refused (the dialog stays open).
    bool RenameFile(const std::string& typed);

signals:
    // The listed folder is to be listed again.
    void listAgainRequested();
    // The folder and every folder below it are to be searched for icons.
    void searchRequested(const std::string& folder);

private:
    // The keys and the menu requests of the views.
    void watchListView(QAbstractItemView* view);
    void watchTreeView();
    bool listKeyPressed(QAbstractItemView* view, const QKeyEvent& key);
    bool treeKeyPressed(const QKeyEvent& key);
    // A popup of menu (or of its submenus) about to show is handled by the
    // shell menu being shown.
    void RouteMenuMessages(QMenu* menu);
    void relistAfterChangeBelow(QTreeWidgetItem* node);
    // The shell menu of the selected rows, and of the listed folder itself;
    // null when there is none.
    std::shared_ptr<platform::ContextMenu> selectionMenu() const;
    std::shared_ptr<platform::ContextMenu> listedFolderMenu() const;
    void listAgain();
    std::string pick(const char* german, const char* english) const;

    QWidget* window_;
    QTreeWidget* tree_;
    filelist::FileList& files_;
    foldertree::FolderTree& folders_;
    const state::WindowState& state_;
    // The shell context menu being shown, if any.
    std::shared_ptr<platform::ContextMenu> shellMenu_;
};

}  // namespace fileops
