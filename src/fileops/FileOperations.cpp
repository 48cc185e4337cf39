/*
 * Connects the file list and the folder tree to shell commands, through context menus and keys. A
 * right click or key ends in a shell context menu object, built for the selected rows, the listed
 * folder or a tree node, whose commands are invoked by number. Commands that change a folder come
 * back through a callback that rereads a tree node and then asks for a new listing by signal.
 * shellMenu_ is shared by the menu methods: it is set before a popup runs, receives the popup's
 * messages, and is reset afterwards. Rename and the tree's delete run here instead of through the
 * shell menu.
 */
#include "fileops/FileOperations.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include "filelist/FileList.h"
#include "fileops/Rename.h"
#include "fileops/RenameRule.h"
#include "foldertree/FolderTree.h"
#include "foldertree/TreeNode.h"
#include "platform/shell/FileOperations.h"
#include "platform/shell/FileProgress.h"
#include "platform/shell/ItemQueries.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/ShellContextMenu.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"
#include "state/WindowState.h"

namespace fileops {

namespace {

constexpr int kRenameId = 1601;
constexpr int kScanId = 1600;
constexpr int kLastShellId = 0x7fff;

QAction* AppendItem(QMenu* menu, int id, const std::string& text) {
    QAction* action = menu->addAction(platform::ToQString(text));
    // The id travels in the action's data, where ChosenId finds it after the menu has closed.
    action->setData(id);
    return action;
}

int ChosenId(QAction* chosen) {
    // 0 stands for no command: the menu was dismissed, or the chosen entry carries no id.
    return chosen != nullptr && chosen->data().isValid() ? chosen->data().toInt() : 0;
}

// Hands the key presses of a view to its handler; goes with the file
// operations, so that no key reaches them after they are gone.
class FileKeys final : public QObject {
public:
    FileKeys(QWidget* view, QObject* owner, std::function<bool(const QKeyEvent&)> onKey)
        : QObject(owner), onKey_(std::move(onKey)) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            // The handler's answer is the filter's: true keeps the key from the view, false lets
            // the view have it.
            return onKey_(static_cast<const QKeyEvent&>(*event));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent&)> onKey_;
};

// Enter opens the selection as a double click does.
bool IsOpenKey(const QKeyEvent& key) {
    // The Enter key of the number pad carries KeypadModifier, which must not count as a held
    // modifier.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsMenuKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Menu ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

bool IsPlainKey(const QKeyEvent& key, Qt::Key code) {
    // The modifiers must match exactly: Shift+Delete is no plain Delete and goes on to the Cut
    // test in listKeyPressed, as Qt binds it to Cut on some platforms.
    return key.key() == code && key.modifiers() == Qt::NoModifier;
}

bool ChangesTheFolder(int id) {
    return id == platform::kShellNewFolder || id == platform::kShellPaste ||
           id == platform::kShellDelete || id == platform::kShellLink;
}

}  // namespace

FileOperations::FileOperations(QWidget* window, filelist::FileList& files,
                               foldertree::FolderTree& folders, const state::WindowState& state)
    : QObject(window),
      window_(window),
      tree_(folders.treeView()),
      files_(files),
      folders_(folders),
      state_(state) {
    // Both presentations are watched from the start, since the view style can change later without
    // this class being told.
    watchListView(files_.view()->iconView());
    watchListView(files_.view()->reportView());
    watchTreeView();
}

void FileOperations::watchListView(QAbstractItemView* view) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
        // A right click on empty space is about the folder, as in a file
        // manager: the selection goes and the folder's menu shows.
        if (!view->indexAt(at).isValid()) {
            // Cleared before the popup call, because ListView1ContextPopup chooses between the
            // folder's menu and the rows' menu by the selection alone.
            files_.clearSelection();
        }
        ListView1ContextPopup(view->viewport()->mapToGlobal(at));
    });
    new FileKeys(view, this,
                 [this, view](const QKeyEvent& key) { return listKeyPressed(view, key); });
}

void FileOperations::watchTreeView() {
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TreeView1ContextPopup(at); });
    new FileKeys(tree_, this, [this](const QKeyEvent& key) { return treeKeyPressed(key); });
}

bool FileOperations::listKeyPressed(QAbstractItemView* view, const QKeyEvent& key) {
    // A key that matches a branch counts as taken even when its command finds nothing selected, so
    // the view does not act on it as well. Other keys, such as the arrows, return false and stay
    // with the view.
    if (IsPlainKey(key, Qt::Key_Delete)) {
        DeleteSelectedFiles();
    } else if (IsPlainKey(key, Qt::Key_F2)) {
        Umbenennen2Click();
    } else if (IsOpenKey(key)) {
        if (!files_.selectedRows().empty()) {
            files_.ListView1DblClick();
        }
    } else if (key.matches(QKeySequence::Copy)) {
        copySelectedFiles();
    } else if (key.matches(QKeySequence::Cut)) {
        cutSelectedFiles();
    } else if (key.matches(QKeySequence::Paste)) {
        pasteIntoListedFolder();
    } else if (IsMenuKey(key)) {
        const QRect place = view->visualRect(view->currentIndex());
        // Without a current item visualRect gives an empty rectangle, and the menu opens near the
        // viewport's upper left corner.
        const QPoint at = place.isValid() ? place.center() : QPoint(4, 4);
        ListView1ContextPopup(view->viewport()->mapToGlobal(at));
    } else {
        return false;
    }
    return true;
}

bool FileOperations::treeKeyPressed(const QKeyEvent& key) {
    if (IsPlainKey(key, Qt::Key_Delete)) {
        // Delete is swallowed even where deleting is not offered, so it has no other effect in the
        // tree.
        if (TreeDeleteOffered(tree_->currentItem())) {
            LoeschenBaum();
        }
        return true;
    }
    if (IsMenuKey(key)) {
        if (QTreeWidgetItem* node = tree_->currentItem()) {
            // The centre of the node's rectangle stands in for a mouse position; showTreeMenu
            // finds the node again from that point.
            TreeView1ContextPopup(tree_->visualItemRect(node).center());
        }
        return true;
    }
    return false;
}

void FileOperations::ListView1ContextPopup(const QPoint& screenPoint) {
    const std::vector<int> rows = files_.selectedRows();
    if (rows.empty()) {
        showFolderMenu(files_.backgroundMenu()->actions(), screenPoint);
        return;
    }
    // The first selected row supplies the folder for the whole selection, since the rows' relative
    // lists are read against one folder.
    DoTheMenuThing(window_, files_.rows()[static_cast<size_t>(rows.front())]->Folder, screenPoint);
}

void FileOperations::TreeView1ContextPopup(const QPoint& position) {
    showTreeMenu(position);
}

void FileOperations::OrdnermitUnterordnernnachIconsscannen1Click() {
    const std::vector<int> rows = files_.selectedRows();
    // The row number is checked against the current rows before it is used as an index.
    if (rows.empty() || static_cast<size_t>(rows.front()) >= files_.rows().size()) {
        return;
    }
    emit searchRequested(files_.rows()[static_cast<size_t>(rows.front())]->ParsingName);
}

// Only a folder of the file system is searched.
void FileOperations::BaumScan() {
    const std::string folder = folders_.selectedFolderPath();
    // "/home/pictures" is searched; an empty path or a name without a leading slash, as objects
    // outside the file system have, is passed over.
    if (!folder.empty() && folder[0] == '/') {
        emit searchRequested(folder);
    }
}

std::string FileOperations::pick(const char* german, const char* english) const {
    return std::string(settings::PickText(state_.germanTexts(), german, english));
}

void FileOperations::listAgain() {
    emit listAgainRequested();
}

// The node reads its subfolders again, then the selected folder is listed.
void FileOperations::relistAfterChangeBelow(QTreeWidgetItem* node) {
    // The tree comes first, so that the listing that follows works from a selection that has
    // already been brought up to date.
    folders_.rereadNode(node);
    listAgain();
}

// Qt's own handling of the popup has run when aboutToShow comes; what is left
// is the shell menu's part.
void FileOperations::RouteMenuMessages(QMenu* menu) {
    // findChildren sees the submenus that exist at this moment, so this has to be called after
    // QueryContextMenu has filled the menu and before exec shows it.
    QList<QMenu*> popups = menu->findChildren<QMenu*>();
    popups.prepend(menu);
    for (QMenu* popup : popups) {
        connect(popup, &QMenu::aboutToShow, this, [this, popup] {
            // Checked at each opening, because shellMenu_ is reset once a menu is done with and
            // may be empty in showFolderMenu.
            if (shellMenu_) {
                shellMenu_->HandleMenuMsg(platform::MenuMessage::InitMenuPopup, popup);
            }
        });
    }
}

// --- The file list's menu ----------------------------------------------------------

int FileOperations::DoTheMenuThing(QWidget* owner, platform::ShellFolder* folder,
                                   const QPoint& point) {
    // The result is 0 when no menu could be shown and 1 once one has been, even if the user
    // dismissed it without a choice.
    const std::vector<int> rows = files_.selectedRows();
    if (folder == nullptr || rows.empty()) {
        return 0;
    }
    std::vector<platform::LPCITEMIDLIST> lists;
    for (int row : rows) {
        // These are plain pointers into lists that the rows own, so the rows must stay as they are
        // while the menu object is made from them.
        lists.push_back(files_.rows()[static_cast<size_t>(row)]->RelativeIDList.get());
    }
    shellMenu_ = platform::GetContextMenuOf(*folder, lists, state_.germanTexts() != 0);
    if (!shellMenu_) {
        return 0;
    }
    QMenu menu(owner);
    menu.setObjectName(QStringLiteral("ShellMenu"));
    AppendItem(&menu, kRenameId, pick("Umbenennen", "Rename"));
    // Only the first selected row decides whether the search is offered, just as the search
    // command itself takes the first row.
    if (files_.isFolderRow(rows.front())) {
        menu.addSeparator();
        AppendItem(&menu, kScanId, pick("Suchen nach Icons ", "Search for Icons "));
    }
    // Shell ids start at 1, which keeps 0 free for "nothing chosen". InvokeCommand counts from 0,
    // hence the id - 1 below: a chosen id of 5 runs command 4. If the query fails, the popup is
    // not shown at all, the entries added above included.
    if (!shellMenu_->QueryContextMenu(&menu, 1, kLastShellId, platform::kCmfExplore)) {
        shellMenu_.reset();
        return 0;
    }
    RouteMenuMessages(&menu);
    const int id = ChosenId(menu.exec(point));
    if (id == kScanId) {
        OrdnermitUnterordnernnachIconsscannen1Click();
    } else if (id == kRenameId) {
        Umbenennen2Click();
    } else if (id != 0) {
        // A paste and a move to the trash end later: the folder is listed
        // again then.
        shellMenu_->InvokeCommand(id - 1, window_, this, [this, id] {
            // The callback can run after this method has returned, so it holds a copy of the id.
            // The selected node is asked for only then, and is the one selected when the command
            // ends.
            if (id == platform::kShellPaste || id == platform::kShellDelete ||
                id == platform::kShellLink) {
                relistAfterChangeBelow(folders_.selectedNode());
            }
        });
    }
    shellMenu_.reset();
    return 1;
}

// Makes the shell's menu object for the selected rows without showing a menu, so that the key
// commands run the same shell commands as the popup. Null when nothing is selected.
std::shared_ptr<platform::ContextMenu> FileOperations::selectionMenu() const {
    const std::vector<int> rows = files_.selectedRows();
    if (rows.empty()) {
        return nullptr;
    }
    std::vector<platform::LPCITEMIDLIST> lists;
    for (int row : rows) {
        lists.push_back(files_.rows()[static_cast<size_t>(row)]->RelativeIDList.get());
    }
    return platform::GetContextMenuOf(*files_.rows()[static_cast<size_t>(rows.front())]->Folder,
                                      lists, state_.germanTexts() != 0);
}

std::shared_ptr<platform::ContextMenu> FileOperations::listedFolderMenu() const {
    // The tree's selected node stands for the listed folder. Its list is resolved from the desktop
    // folder, so both have to be there.
    platform::LPCITEMIDLIST list = folders_.selectedList().get();
    if (list == nullptr || !folders_.desktopFolder()) {
        return nullptr;
    }
    return platform::GetContextMenuOf(*folders_.desktopFolder(), {list}, state_.germanTexts() != 0);
}

void FileOperations::DeleteSelectedFiles() {
    if (auto menu = selectionMenu()) {
        // The kShell constants are menu ids counted from 1, so they are lowered by one here as a
        // chosen id is. The refresh waits for the callback, because the move to the trash ends
        // later.
        menu->InvokeCommand(platform::kShellDelete - 1, window_, this,
                            [this] { relistAfterChangeBelow(folders_.selectedNode()); });
    }
}

void FileOperations::copySelectedFiles() {
    if (auto menu = selectionMenu()) {
        // No callback is passed: copying leaves the folder as it is, so there is nothing to list
        // again.
        menu->InvokeCommand(platform::kShellCopy - 1, window_);
    }
}

void FileOperations::cutSelectedFiles() {
    if (auto menu = selectionMenu()) {
        menu->InvokeCommand(platform::kShellCut - 1, window_);
    }
}

void FileOperations::pasteIntoListedFolder() {
    if (auto menu = listedFolderMenu()) {
        // The target is the listed folder, not a selected row: a paste with a subfolder selected
        // still goes into the folder on show.
        menu->InvokeCommand(platform::kShellPaste - 1, window_, this,
                            [this] { relistAfterChangeBelow(folders_.selectedNode()); });
    }
}

void FileOperations::showFolderMenu(const QList<QAction*>& viewItems, const QPoint& point) {
    QMenu menu(window_);
    menu.setObjectName(QStringLiteral("FolderMenu"));
    shellMenu_ = listedFolderMenu();
    // When there is no shell menu or its query fails, the popup still opens with the view's own
    // entries.
    if (shellMenu_ && shellMenu_->QueryContextMenu(&menu, 1, kLastShellId, platform::kCmfExplore)) {
        // actions() returns a copy of the list, so entries can be removed during the loop.
        // Separators go as well, since the groups they divided are mostly gone; of the shell's
        // entries, paste and new folder remain.
        for (QAction* action : menu.actions()) {
            const int id = ChosenId(action);
            if (action->isSeparator() ||
                (id != platform::kShellPaste && id != platform::kShellNewFolder)) {
                menu.removeAction(action);
            }
        }
    }
    // value(0) gives null for an empty menu, and insertActions then appends. Otherwise the view's
    // entries go on top, followed by a separator and the shell's entries.
    QAction* first = menu.actions().value(0);
    menu.insertActions(first, viewItems);
    if (first != nullptr) {
        menu.insertSeparator(first);
    }
    RouteMenuMessages(&menu);
    const int id = ChosenId(menu.exec(point));
    // Only the two shell entries are carried out here; any other choice ends without a shell
    // command.
    if (shellMenu_ && (id == platform::kShellPaste || id == platform::kShellNewFolder)) {
        shellMenu_->InvokeCommand(id - 1, window_, this,
                                  [this] { relistAfterChangeBelow(folders_.selectedNode()); });
    }
    shellMenu_.reset();
}

// --- The tree's menu ------------------------------------------------------------------

void FileOperations::showTreeMenu(const QPoint& position) {
    QTreeWidgetItem* node = tree_->itemAt(position);
    const foldertree::TreeNode* treeNode = foldertree::AsTreeNode(node);
    if (treeNode == nullptr || !treeNode->list()) {
        return;
    }
    // Selected before the menu opens, because the delete check, the delete, the search and the
    // refresh all go by the selected node and not by the clicked position.
    folders_.selectNode(node);
    DoExplorerMenu(treeNode->list(), tree_, tree_->viewport()->mapToGlobal(position));
}

// The own delete is not offered on a top-level node (it has no parent to
// read again), nor on objects outside the file system ("Computer") or "/".
bool FileOperations::TreeDeleteOffered(QTreeWidgetItem* node) const {
    if (node == nullptr || node->parent() == nullptr) {
        return false;
    }
    const std::string path = folders_.pathOfNode(node);
    // "/home/pictures" passes; an empty path, a path without a leading slash and the root "/" do
    // not.
    return !path.empty() && path[0] == '/' && path != "/";
}

void FileOperations::DoExplorerMenu(const platform::ItemIdListPtr& list, QWidget* view,
                                    const QPoint& point) {
    const std::shared_ptr<platform::ShellFolder>& desktop = folders_.desktopFolder();
    if (!desktop) {
        return;
    }
    // Kept outside the menu's block, as the choice is needed again after the listing. It stays 0
    // when the query fails or the menu is dismissed.
    int id = 0;
    try {
        shellMenu_ = platform::GetContextMenuOf(*desktop, {list.get()}, state_.germanTexts() != 0);
        if (!shellMenu_) {
            return;
        }
        QMenu menu(window_);
        menu.setObjectName(QStringLiteral("ShellMenu"));
        const std::string parsingName =
            platform::GetItemDisplayName(desktop.get(), list.get(), true);
        // "a path on a drive": a file-system path here.
        if (!parsingName.empty() && parsingName[0] == '/') {
            AppendItem(&menu, kScanId, pick("Suchen nach Icons ", "Search for Icons "));
        }
        if (shellMenu_->QueryContextMenu(&menu, 1, kLastShellId, platform::kCmfExplore)) {
            // The shell adds its delete entry without regard to the rules for the tree, so it is
            // taken out again where TreeDeleteOffered says no.
            if (!TreeDeleteOffered(folders_.selectedNode())) {
                for (QAction* action : menu.actions()) {
                    if (ChosenId(action) == platform::kShellDelete) {
                        menu.removeAction(action);
                    }
                }
            }
            RouteMenuMessages(&menu);
            id = ChosenId(menu.exec(point));
            if (id == kScanId) {
                // The search starts once the node's folder is listed below.
            } else if (id == platform::kShellDelete) {
                // The shell's own delete command is not invoked: here the selected node itself
                // goes away, so its parent has to be reread, while the branch below rereads the
                // selected node.
                LoeschenBaum();
            } else if (id != 0) {
                shellMenu_->InvokeCommand(id - 1, view, this, [this, id] {
                    if (ChangesTheFolder(id)) {
                        // Commands such as copy leave the folders alone and need no refresh.
                        relistAfterChangeBelow(folders_.selectedNode());
                    }
                });
            }
        }
        shellMenu_.reset();
        // The folder is listed again after each menu, even a dismissed one. The search request
        // comes after it, so that the listing does not follow a search that has already been asked
        // for.
        listAgain();
        if (id == kScanId) {
            BaumScan();
        }
    } catch (...) {
        // An exception from the shell calls or the popup ends here: the menu object is dropped,
        // and neither the new listing nor the search takes place if it came before them.
        shellMenu_.reset();
    }
}

void FileOperations::LoeschenBaum() {
    // Both callers ask TreeDeleteOffered first, which demands a parent node; the refreshes below
    // rely on that parent.
    QTreeWidgetItem* node = folders_.selectedNode();
    const std::string path = folders_.pathOfNode(node);
    if (path.empty()) {
        return;
    }
    // Once the move has ended (or at once when it did not begin), the parent
    // reads its subfolders again; the folder's node stays selected when it is
    // still there, else its parent is. The node stays meanwhile: the progress
    // window holds the user's input.
    platform::FileOperationRun* run =
        platform::DeleteToTrash({path}, state_.germanTexts() != 0, window_);
    // Null means that the move did not begin, so no finished signal will come and the refresh is
    // done here.
    if (run == nullptr) {
        relistAfterChangeBelow(node->parent());
        return;
    }
    // With this object as the context, the connection ends if the file operations are destroyed
    // before the move has finished.
    connect(run, &platform::FileOperationRun::finished, this,
            [this, node] { relistAfterChangeBelow(node->parent()); });
}

// --- Rename ---------------------------------------------------------------------------

// The dialog is modal to the window and goes when it closes; OK renames.
void FileOperations::Umbenennen2Click() {
    const std::vector<int> rows = files_.selectedRows();
    if (rows.empty()) {
        return;
    }
    // The dialog calls back later, when this method has long returned. The QPointer turns null if
    // the file operations are gone by then, and the callback answers true without renaming.
    auto* dialog = new TForm9(window_, state_.germanTexts(),
                              [self = QPointer<FileOperations>(this)](const std::string& typed) {
                                  return self ? self->RenameFile(typed) : true;
                              });
    // open() returns at once and no pointer to the dialog is kept here, so it has to delete itself
    // on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The edit field starts with the displayed name, while RenameFile builds the new path from the
    // row's full path.
    const std::string& caption = files_.rows()[static_cast<size_t>(rows.front())]->DisplayName;
    dialog->Edit1->setText(platform::ToQString(caption));
    dialog->open();
}

bool FileOperations::RenameFile(const std::string& typed) {
    // The selection is read afresh when the user confirms, and with several rows selected only the
    // first is renamed. The answer is false only for a name that cannot be used; a rename that
    // failed on disk is reported and still answers true.
    const std::vector<int> rows = files_.selectedRows();
    if (rows.empty()) {
        return true;
    }
    // A copy, not a reference into the rows, so the path does not depend on the listing staying
    // unchanged.
    const std::string path = files_.rows()[static_cast<size_t>(rows.front())]->ParsingName;
    const bool isFolder = files_.isFolderRow(rows.front());
    // RenamedPath gives no value for a name it refuses, and nothing on disk has been touched at
    // that point.
    std::optional<std::string> target = RenamedPath(path, typed);
    if (!target) {
        platform::MessageBoxRequest refused;
        refused.text = pick(
            "Der neue Name ist ungültig: Er darf nicht leer sein und weder \"/\" "
            "noch ein Nullzeichen enthalten, und er darf nicht \".\" oder \"..\" "
            "sein.",
            "The new name is not valid: it must not be empty, must not contain "
            "\"/\" or a null character, and must not be \".\" or \"..\".");
        refused.caption = pick("Umbenennen", "Rename");
        refused.icon = platform::MessageIcon::Warning;
        platform::Dialogs().MessageBox(refused);
        return false;
    }
    // A failed rename shows the error text of the result and skips the refresh below.
    if (platform::FileResult renamed = platform::RenameOnCollision(path, *target); !renamed) {
        platform::MessageBoxRequest failed;
        failed.text = renamed.error;
        failed.caption = pick("Fehler", "Error");
        failed.icon = platform::MessageIcon::Error;
        platform::Dialogs().MessageBox(failed);
        return true;
    }
    // Renaming a file needs only the new listing; a folder also appears in the tree below the
    // selected node, whose subfolders are therefore read again first.
    if (isFolder) {
        folders_.rereadNode(folders_.selectedNode());
    }
    listAgain();
    return true;
}

}  // namespace fileops
