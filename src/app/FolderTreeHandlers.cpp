// The folder tree's and the address bar's handlers: each hands its work to
// the folder tree; a click lists the selected node's folder in the file list.

#include <QComboBox>
#include <QTreeWidget>

#include "app/MainWindow.h"
#include "filelist/FileList.h"
#include "foldertree/FolderTree.h"
#include "foldertree/TreeEvents.h"
#include "iconpane/IconPane.h"
#include "platform/ui/MessageBox.h"

void TForm1::ConnectTreeHandlers() {
    Tree->listSelectedFolder = [this] { TreeView1Click(); };
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        // node is captured by reference, so the inner lambda has to run before this handler
        // returns.
        platform::RunReportingErrors([&] { TreeView1Expanding(node); });
    });
    // activated is emitted for a choice by the user, not when code sets the index, so updating the
    // address bar does not come back here.
    connect(ComboBoxEx1, &QComboBox::activated, this, [this] { ComboBoxEx1Click(); });
    foldertree::TreeEvents::Handlers handlers;
    handlers.click = [this] { TreeView1Click(); };
    handlers.keyDown = [this](int key) { TreeView1KeyDown(key); };
    handlers.mouseMove = [this](const QPoint& position) { TreeView1MouseMove(position); };
    new foldertree::TreeEvents(TreeView1, std::move(handlers));
}

void TForm1::TreeView1Expanding(QTreeWidgetItem* node) {
    Tree->expandNode(node);
}

// With SearchSelection empty, ListView1KeyUp no longer holds back the icons of an unchanged
// selection.
void TForm1::ForgetSearchResults() {
    Pane->forgetSearchResults();
    SearchSelection.reset();
}

void TForm1::TreeView1Click() {
    // The search results and the pane are cleared before the check below, so a tree without a
    // selected node still empties the pane but leaves the file list as it is.
    ForgetSearchResults();
    Pane->empty();
    platform::LPCITEMIDLIST list = Tree->selectedList();
    if (!list || !Tree->desktopFolder()) {
        return;
    }
    // The address entry gets the path as it was before the listing ran.
    const std::string path = Tree->selectedFolderPath();
    Files->ListFolder(*Tree->desktopFolder(), list);
    Tree->ShowCurrentFolderEntry(path, Tree->selectedIcon());
}

void TForm1::TreeView1KeyDown(int key) {
    if (key == Qt::Key_F5) {
        TreeView1Click();
    }
}

void TForm1::TreeView1MouseMove(const QPoint& position) {
    Tree->showPointerAt(position);
}

void TForm1::ComboBoxEx1Click() {
    Tree->chooseAddress();
}
