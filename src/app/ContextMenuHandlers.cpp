// The shell's context menus of the folder tree and the file list with the
// program's own items, the tree's delete, the rename of a file list row, and
// the keys a file manager offers for them (Delete, F2, the menu key and
// Shift+F10).

#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTreeView>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "app/TreeEvents.h"
#include "app/TreeNode.h"
#include "fileops/Rename.h"
#include "fileops/RenameRule.h"
#include "platform/shell/FileOperations.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/ShellContextMenu.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UpdateLock.h"
#include "settings/Localisation.h"
#include "shell/ShellItems.h"

namespace {

constexpr int kRenameId = 1601;
constexpr int kScanId = 1600;
constexpr int kLastShellId = 0x7fff;

std::string Pick(int germanTexts, std::string_view german, std::string_view english) {
    return std::string(settings::PickText(germanTexts, german, english));
}

QAction* AppendItem(QMenu* menu, int id, const std::string& text) {
    QAction* action = menu->addAction(platform::ToQString(text));
    action->setData(id);
    return action;
}

int ChosenId(QAction* chosen) {
    return chosen != nullptr && chosen->data().isValid() ? chosen->data().toInt() : 0;
}

// Hands the keys of the file operations of a view to the main window.
class FileKeys final : public QObject {
public:
    FileKeys(QWidget* view, std::function<bool(const QKeyEvent&)> onKey)
        : QObject(view), onKey_(std::move(onKey)) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            return onKey_(static_cast<const QKeyEvent&>(*event));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent&)> onKey_;
};

bool IsMenuKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Menu ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

}  // namespace

void TForm1::ConnectFileOperationHandlers() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1->iconView()),
                                    static_cast<QAbstractItemView*>(ListView1->reportView())}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            ListView1ContextPopup(view->viewport()->mapToGlobal(at));
        });
        new FileKeys(view, [this, view](const QKeyEvent& key) {
            if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
                DeleteSelectedFiles();
                return true;
            }
            if (key.key() == Qt::Key_F2 && key.modifiers() == Qt::NoModifier) {
                Umbenennen2Click();
                return true;
            }
            if (IsMenuKey(key)) {
                QRect place = view->visualRect(view->currentIndex());
                QPoint at = place.isValid() ? place.center() : QPoint(4, 4);
                ListView1ContextPopup(view->viewport()->mapToGlobal(at));
                return true;
            }
            return false;
        });
    }
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TreeView1ContextPopup(at); });
    new FileKeys(TreeView1, [this](const QKeyEvent& key) {
        if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
            if (TreeDeleteOffered(TreeView1->currentItem())) {
                LoeschenBaum(TreeView1);
            }
            return true;
        }
        if (IsMenuKey(key)) {
            QTreeWidgetItem* node = TreeView1->currentItem();
            if (node != nullptr) {
                TreeView1ContextPopup(TreeView1->visualItemRect(node).center());
            }
            return true;
        }
        return false;
    });
}

// --- The file list's menu --------------------------------------------------------

void TForm1::ListView1ContextPopup(const QPoint& screenPoint) {
    if (SelectedFileRows().empty()) {
        PopupMenu1->exec(screenPoint);
        return;
    }
    const int first = SelectedFileRows().front();
    DoTheMenuThing(this, FolderItems[static_cast<size_t>(first)]->Folder, screenPoint);
}

int TForm1::DoTheMenuThing(QWidget* owner, platform::ShellFolder* folder, const QPoint& point) {
    const std::vector<int> rows = SelectedFileRows();
    if (folder == nullptr || rows.empty()) {
        return 0;
    }
    std::vector<platform::LPCITEMIDLIST> lists;
    for (int row : rows) {
        lists.push_back(FolderItems[static_cast<size_t>(row)]->RelativeIDList);
    }
    ShellContextMenu = platform::GetContextMenuOf(*folder, lists, GermanTexts != 0);
    if (!ShellContextMenu) {
        return 0;
    }
    QMenu menu(owner);
    menu.setObjectName(QStringLiteral("ShellMenu"));
    AppendItem(&menu, kRenameId, Pick(GermanTexts, "Umbenennen", "Rename"));
    const shell::PShellItem& row = *FolderItems[static_cast<size_t>(rows.front())];
    if (shell::IsFolderItem(CurrentFolder.get(), row.RelativeIDList)) {
        menu.addSeparator();
        AppendItem(&menu, kScanId, Pick(GermanTexts, "Suchen nach Icons ", "Search for Icons "));
    }
    if (!ShellContextMenu->QueryContextMenu(&menu, 1, kLastShellId, platform::kCmfExplore)) {
        ShellContextMenu.reset();
        return 0;
    }
    RouteMenuMessages(&menu);
    const int id = ChosenId(menu.exec(point));
    if (id == kScanId) {
        OrdnermitUnterordnernnachIconsscannen1Click();
    } else if (id == kRenameId) {
        Umbenennen2Click();
    } else if (id != 0) {
        ShellContextMenu->InvokeCommand(id - 1, this);
    }
    ShellContextMenu.reset();
    if (id == platform::kShellPaste || id == platform::kShellDelete || id == platform::kShellLink) {
        RereadTreeNode(SelectedNode());
        shell::RunTreeHandler([this] { TreeView1Click(); });
    }
    return 1;
}

// Delete on a selection of the list: the menu's delete, with its question.
void TForm1::DeleteSelectedFiles() {
    const std::vector<int> rows = SelectedFileRows();
    if (rows.empty()) {
        return;
    }
    std::vector<platform::LPCITEMIDLIST> lists;
    for (int row : rows) {
        lists.push_back(FolderItems[static_cast<size_t>(row)]->RelativeIDList);
    }
    auto menu = platform::GetContextMenuOf(*FolderItems[static_cast<size_t>(rows.front())]->Folder,
                                           lists, GermanTexts != 0);
    if (!menu) {
        return;
    }
    menu->InvokeCommand(platform::kShellDelete - 1, this);
    RereadTreeNode(SelectedNode());
    shell::RunTreeHandler([this] { TreeView1Click(); });
}

// --- The tree's menu ---------------------------------------------------------------

void TForm1::TreeView1ContextPopup(const QPoint& position) {
    QTreeWidgetItem* node = TreeView1->itemAt(position);
    const shell::TreeNode* treeNode = shell::AsTreeNode(node);
    if (treeNode == nullptr || treeNode->list() == nullptr) {
        return;
    }
    SelectNode(node);
    DoExplorerMenu(treeNode->list(), TreeView1, TreeView1->viewport()->mapToGlobal(position));
}

// The own delete is not offered on a top-level node (it has no parent to
// read again), nor on objects outside the file system ("Computer") or "/".
bool TForm1::TreeDeleteOffered(QTreeWidgetItem* node) const {
    const shell::TreeNode* treeNode = shell::AsTreeNode(node);
    if (treeNode == nullptr || treeNode->list() == nullptr || node->parent() == nullptr ||
        !DesktopFolder) {
        return false;
    }
    const std::string path = shell::GetItemDisplayName(DesktopFolder.get(), treeNode->list(), true);
    return !path.empty() && path[0] == '/' && path != "/";
}

void TForm1::DoExplorerMenu(platform::LPCITEMIDLIST list, QWidget* view, const QPoint& point) {
    int id = 0;
    try {
        ShellContextMenu = platform::GetContextMenuOf(*DesktopFolder, {list}, GermanTexts != 0);
        if (!ShellContextMenu) {
            return;
        }
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("ShellMenu"));
        const std::string parsingName = shell::GetItemDisplayName(DesktopFolder.get(), list, true);
        // "a path on a drive": a file-system path here.
        if (!parsingName.empty() && parsingName[0] == '/') {
            AppendItem(&menu, kScanId,
                       Pick(GermanTexts, "Suchen nach Icons ", "Search for Icons "));
        }
        if (ShellContextMenu->QueryContextMenu(&menu, 1, kLastShellId, platform::kCmfExplore)) {
            if (!TreeDeleteOffered(SelectedNode())) {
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
                LoeschenBaum(view);
            } else if (id != 0) {
                ShellContextMenu->InvokeCommand(id - 1, view);
            }
        }
        ShellContextMenu.reset();
        shell::RunTreeHandler([this] { TreeView1Click(); });
        if (id == kScanId) {
            BaumScan(view);
        }
        if (id == platform::kShellNewFolder || id == platform::kShellPaste ||
            id == platform::kShellDelete || id == platform::kShellLink) {
            RereadTreeNode(SelectedNode());
            shell::RunTreeHandler([this] { TreeView1Click(); });
        }
    } catch (...) {
        ShellContextMenu.reset();
    }
}

void TForm1::LoeschenBaum(QWidget* /*view*/) {
    QTreeWidgetItem* node = SelectedNode();
    const shell::TreeNode* treeNode = shell::AsTreeNode(node);
    if (treeNode == nullptr || treeNode->list() == nullptr || !DesktopFolder) {
        return;
    }
    const std::string path = shell::GetItemDisplayName(DesktopFolder.get(), treeNode->list(), true);
    platform::DeleteToTrash({path}, GermanTexts != 0, nullptr, this);
    // The parent reads its subfolders again; the folder's node stays selected
    // when it is still there, else its parent is.
    RereadTreeNode(node->parent());
    shell::RunTreeHandler([this] { TreeView1Click(); });
}

// Reads a node's subfolders again: its children go, a placeholder stands in,
// and expanding the node fills it anew. The selected node keeps its place
// when it was one of the children and is still there.
void TForm1::RereadTreeNode(QTreeWidgetItem* node) {
    if (node == nullptr) {
        return;
    }
    std::string selectedPath;
    if (const shell::TreeNode* selected = shell::AsTreeNode(SelectedNode());
        selected != nullptr && selected->list() != nullptr && DesktopFolder) {
        selectedPath = shell::GetItemDisplayName(DesktopFolder.get(), selected->list(), true);
    }
    {
        platform::UpdateLock lock(TreeView1);
        const bool selectedBelow = SelectedNode() != nullptr && SelectedNode() != node && [&] {
            for (QTreeWidgetItem* up = SelectedNode()->parent(); up; up = up->parent()) {
                if (up == node) {
                    return true;
                }
            }
            return false;
        }();
        if (selectedBelow) {
            SelectNode(node);
        }
        node->setExpanded(false);
        qDeleteAll(node->takeChildren());
        node->addChild(shell::TreeNode::MakePlaceholder());
        node->setExpanded(true);
        if (selectedBelow) {
            for (int i = 0; i < node->childCount(); ++i) {
                const shell::TreeNode* child = shell::AsTreeNode(node->child(i));
                if (child != nullptr && child->list() != nullptr &&
                    shell::GetItemDisplayName(DesktopFolder.get(), child->list(), true) ==
                        selectedPath) {
                    SelectNode(node->child(i));
                    break;
                }
            }
        }
    }
}

// --- Rename ------------------------------------------------------------------------------

void TForm1::Umbenennen2Click() {
    const std::vector<int> rows = SelectedFileRows();
    if (rows.empty()) {
        return;
    }
    QPointer<fileops::TForm9> dialog = new fileops::TForm9(
        this, GermanTexts, [this](const std::string& typed) { return RenameFile(typed); });
    const std::string& caption = FolderItems[static_cast<size_t>(rows.front())]->DisplayName;
    dialog->Edit1->setText(platform::ToQString(caption));
    dialog->exec();
    delete dialog.data();
}

bool TForm1::RenameFile(const std::string& typed) {
    const std::vector<int> rows = SelectedFileRows();
    if (rows.empty()) {
        return true;
    }
    const shell::PShellItem& row = *FolderItems[static_cast<size_t>(rows.front())];
    const bool isFolder = shell::IsFolderItem(CurrentFolder.get(), row.RelativeIDList);
    std::optional<std::string> target = fileops::RenamedPath(row.ParsingName, typed);
    if (!target) {
        platform::MessageBoxRequest refused;
        refused.text = Pick(GermanTexts,
                            "Der neue Name ist ungültig: Er darf nicht leer sein und weder \"/\" "
                            "noch ein Nullzeichen enthalten, und er darf nicht \".\" oder \"..\" "
                            "sein.",
                            "The new name is not valid: it must not be empty, must not contain "
                            "\"/\" or a null character, and must not be \".\" or \"..\".");
        refused.caption = Pick(GermanTexts, "Umbenennen", "Rename");
        refused.icon = platform::MessageIcon::Warning;
        platform::Dialogs().MessageBox(refused);
        return false;
    }
    if (platform::FileResult renamed = platform::RenameOnCollision(row.ParsingName, *target);
        !renamed) {
        platform::MessageBoxRequest failed;
        failed.text = renamed.error;
        failed.caption = Pick(GermanTexts, "Fehler", "Error");
        failed.icon = platform::MessageIcon::Error;
        platform::Dialogs().MessageBox(failed);
        return true;
    }
    if (isFolder) {
        RereadTreeNode(SelectedNode());
    }
    shell::RunTreeHandler([this] { TreeView1Click(); });
    return true;
}
