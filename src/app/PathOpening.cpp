// The folders the window lists: the one the tree chose, and the paths it
// opens as "pixmarrow PATH" opens one (named on the command line, typed into
// the address bar, or dropped onto the window).

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "app/MainWindow.h"
#include "filelist/FileFilter.h"
#include "filelist/FileList.h"
#include "foldertree/FolderTree.h"
#include "iconpane/IconPane.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"
#include "settings/SettingsStore.h"
#include "state/WindowState.h"

namespace {

// Followed by the path.
constexpr settings::TextPair kPathNotFound = {"Der Pfad wurde nicht gefunden:\n",
                                              "The path was not found:\n"};

}  // namespace

void TForm1::OpenPathArgument(const std::string& path) {
    const std::string absolute = platform::AbsolutePath(path);
    const bool exists = platform::PathExists(absolute);
    const bool isFolder = exists && platform::IsFolderPath(absolute);
    const std::string folder = isFolder ? absolute : platform::ParentFolderOf(absolute);
    if (exists) {
        Tree->OpenSearchNode(folder);
    }
    if (!exists || Tree->selectedFolderPath() != folder) {
        platform::ShowMessageBox(
            std::string(settings::PickText(State->germanTexts(), kPathNotFound)) + path,
            "Pixmarrow", platform::MessageIcon::Warning);
        return;
    }
    if (isFolder) {
        return;
    }
    std::optional<int> row = Files->rowOfPath(absolute);
    if (!row && Files->showAllFilesForThisStart()) {
        // The file named on the command line is shown even when the filter
        // hides it: this start lists every file; the filter in the settings
        // stays until the user picks one.
        platform::RunReportingErrors([this] { TreeView1Click(); });
        row = Files->rowOfPath(absolute);
    }
    if (row) {
        Files->selectRow(*row);
        Files->ListView1Click();
    }
}

// --- Files dropped onto the window -----------------------------------------------

namespace {

// The local files a drop carries, in its order.
std::vector<std::string> DroppedPaths(const QMimeData* data) {
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.push_back(platform::ToUtf8(url.toLocalFile()));
        }
    }
    return paths;
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedPaths(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedPaths(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

// Files dropped from a file manager open as "pixmarrow FILE" opens one: the
// first one's folder listed, the file selected and its icons shown; the others
// of that folder are selected with it.
void TForm1::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = DroppedPaths(event->mimeData());
    if (paths.empty()) {
        return;
    }
    event->acceptProposedAction();
    OpenPathArgument(paths.front());
    if (paths.size() == 1) {
        return;
    }
    std::vector<int> rows;
    for (const std::string& path : paths) {
        if (std::optional<int> row = Files->rowOfPath(platform::AbsolutePath(path))) {
            rows.push_back(*row);
        }
    }
    if (rows.size() > 1) {
        Files->selectRows(rows);
        Files->ListView1Click();
    }
}

// A path that is no folder is opened as "pixmarrow PATH" opens it, without a
// search; a missing one has its message.
void TForm1::OpenSearchArgument(const std::string& folder) {
    const std::string absolute = platform::AbsolutePath(folder);
    OpenPathArgument(folder);
    if (!WindowClosed && platform::IsFolderPath(absolute) &&
        Tree->selectedFolderPath() == absolute) {
        Pane->searchFolder(absolute);
    }
}

// --- The folder the tree chose ---------------------------------------------

void TForm1::TreeView1Click() {
    Pane->forgetSearchResults();
    Pane->empty();
    const platform::ItemIdListPtr& list = Tree->selectedList();
    if (!list || !Tree->desktopFolder()) {
        return;
    }
    const std::string path = Tree->selectedFolderPath();
    Files->ListFolder(*Tree->desktopFolder(), list);
    Tree->ShowCurrentFolderEntry(path, Tree->selectedIcon());
}

void TForm1::ListChosenFolder() {
    platform::RunReportingErrors([this] { TreeView1Click(); });
}
