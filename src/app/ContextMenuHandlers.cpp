// The handlers of the file operations: the context menus of the folder tree
// and the file list, the tree's delete, the rename of a file list row, and
// the keys a file manager offers for them (Delete, F2, the menu key and
// Shift+F10). The file operations do the work.

#include <QKeyEvent>
#include <QKeySequence>
#include <QListView>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "filelist/FileList.h"
#include "fileops/FileOperations.h"
#include "platform/ui/MessageBox.h"

namespace {

// Hands the keys of the file operations of a view to the main window.
class FileKeys final : public QObject {
public:
    // The view becomes this object's parent and deletes it, so callers use a bare new and keep no
    // pointer. It also keeps the view captured in onKey_ valid for as long as keys can arrive.
    FileKeys(QWidget* view, std::function<bool(const QKeyEvent&)> onKey)
        : QObject(view), onKey_(std::move(onKey)) {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            // True from onKey_ ends the key press here and the view never sees it; false lets the
            // view handle it as usual, arrow keys for example.
            return onKey_(static_cast<const QKeyEvent&>(*event));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QKeyEvent&)> onKey_;
};

// Enter opens the selection as a double click does.
bool IsOpenKey(const QKeyEvent& key) {
    // Enter on the number pad carries KeypadModifier, so that bit is masked out; Ctrl, Shift or
    // Alt with Enter still does not count.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool IsMenuKey(const QKeyEvent& key) {
    // The menu key counts with any modifiers, F10 with Shift alone.
    return key.key() == Qt::Key_Menu ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

}  // namespace

void TForm1::ConnectFileOperationHandlers() {
    // Files, Tree and State are dereferenced here, so they must exist before this call, and
    // Operations must be set before the callbacks below are assigned to it.
    Operations = new fileops::FileOperations(this, TreeView1, *Files, *Tree, *State);
    Operations->listSelectedFolder = [this] {
        platform::RunReportingErrors([this] { TreeView1Click(); });
    };
    Operations->searchSelectedRow = [this] { OrdnermitUnterordnernnachIconsscannen1Click(); };
    Operations->searchTreeFolder = [this] { BaumScan(TreeView1); };
    // Both views of the list get the same menu and keys; the casts give the braced list one
    // element type.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1->iconView()),
                                    static_cast<QAbstractItemView*>(ListView1->reportView())}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // Item views report this position in viewport coordinates, hence the mapping through
        // viewport() and not through the view itself.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& at) {
            ListView1ContextPopup(view->viewport()->mapToGlobal(at));
        });
        new FileKeys(view, [this, view](const QKeyEvent& key) {
            // Delete must come without modifiers. Shift+Delete falls through to the checks below,
            // where the platform's key bindings for cut may claim it.
            if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
                Operations->DeleteSelectedFiles();
                return true;
            }
            if (key.key() == Qt::Key_F2 && key.modifiers() == Qt::NoModifier) {
                Umbenennen2Click();
                return true;
            }
            if (IsOpenKey(key)) {
                if (!Files->selectedRows().empty()) {
                    ListView1DblClick();
                }
                // Enter is consumed even with nothing selected, so the view does not act on it
                // either.
                return true;
            }
            if (key.matches(QKeySequence::Copy)) {
                Operations->copySelectedFiles();
                return true;
            }
            if (key.matches(QKeySequence::Cut)) {
                Operations->cutSelectedFiles();
                return true;
            }
            if (key.matches(QKeySequence::Paste)) {
                Operations->pasteIntoListedFolder();
                return true;
            }
            if (IsMenuKey(key)) {
                // The menu opens at the middle of the current item: a rectangle at (0, 40) of 200
                // by 20 gives (99, 49). Without a current item the rectangle is invalid and the
                // menu opens near the viewport's top left corner.
                QRect place = view->visualRect(view->currentIndex());
                QPoint at = place.isValid() ? place.center() : QPoint(4, 4);
                ListView1ContextPopup(view->viewport()->mapToGlobal(at));
                return true;
            }
            return false;
        });
    }
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point stays in the tree's viewport coordinates, whereas the list's handlers pass on a
    // screen position.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { TreeView1ContextPopup(at); });
    new FileKeys(TreeView1, [this](const QKeyEvent& key) {
        if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::NoModifier) {
            // currentItem() is null when the tree has no current node, and that null is passed on
            // to the check. The key is consumed whether or not the deletion is offered.
            if (Operations->TreeDeleteOffered(TreeView1->currentItem())) {
                LoeschenBaum(TreeView1);
            }
            return true;
        }
        if (IsMenuKey(key)) {
            QTreeWidgetItem* node = TreeView1->currentItem();
            // Without a current node no menu opens; there is no fallback position as in the list.
            if (node != nullptr) {
                TreeView1ContextPopup(TreeView1->visualItemRect(node).center());
            }
            return true;
        }
        return false;
    });
}

// Without a selection the view menu's items and the listed folder's own,
// else the shell menu of the selection.
void TForm1::ListView1ContextPopup(const QPoint& screenPoint) {
    const std::vector<int> rows = Files->selectedRows();
    if (rows.empty()) {
        Operations->showFolderMenu(PopupMenu1->actions(), screenPoint);
        return;
    }
    // The first selected row supplies the folder for the whole selection.
    Operations->DoTheMenuThing(this, Files->rows()[static_cast<size_t>(rows.front())]->Folder,
                               screenPoint);
}

void TForm1::TreeView1ContextPopup(const QPoint& position) {
    Operations->showTreeMenu(position);
}

void TForm1::LoeschenBaum(QWidget* /*view*/) {
    Operations->LoeschenBaum();
}

void TForm1::Umbenennen2Click() {
    Operations->renameSelectedRow();
}
