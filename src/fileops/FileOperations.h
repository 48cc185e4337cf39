#pragma once

// The file operations of the main window: the shell's context menus of the
// folder tree and the file list with the program's own items ("Umbenennen",
// "Suchen nach Icons "), the tree's own delete, and the rename of a file list
// row. After an operation that changes a folder, the tree reads the node's
// subfolders again and the window lists the folder again.

#include <QList>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "platform/shell/ItemIdList.h"

class QAction;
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
    // window owns the menus and dialogs; the file list and the shared state
    // are only read. The tree is changed in two ways: the node a menu is
    // shown for is selected, and a node whose subfolders an operation changed
    // reads them again (rereadNode).
    FileOperations(QWidget* window, QTreeWidget* tree, filelist::FileList& files,
                   foldertree::FolderTree& folders, const state::WindowState& state);

    // Set by the window: list the selected folder again (its errors are the
    // window's), search the selected row's folder, search the tree's folder.
    std::function<void()> listSelectedFolder;
    std::function<void()> searchSelectedRow;
    std::function<void()> searchTreeFolder;

    // The shell menu of the selected rows at point (screen coordinates), with
    // "Umbenennen" and, on a folder, "Suchen nach Icons "; 0 when there is no
    // menu to show.
    int DoTheMenuThing(QWidget* owner, platform::ShellFolder* folder, const QPoint& point);
    // The shell menu of the tree node at position (the tree's viewport).
    void showTreeMenu(const QPoint& position);
    void DoExplorerMenu(platform::LPCITEMIDLIST list, QWidget* view, const QPoint& point);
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
    // The rename dialog for the first selected row.
    void renameSelectedRow();
    // False when the typed name is refused (the dialog stays open).
    bool RenameFile(const std::string& typed);

private:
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
