// The file list's handlers: the filter, the refresh, sorting by a column,
// the selection that fills the icon pane, opening a row, and a path named on
// the command line. The file list does the listing; the tree picks the folder.

#include <QAbstractItemView>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include "app/MainWindow.h"
#include "filelist/FileFilter.h"
#include "filelist/FileList.h"
#include "filelist/FileListModel.h"
#include "filelist/ViewEvents.h"
#include "foldertree/FolderTree.h"
#include "iconpane/IconPane.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileSystem.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "settings/Localisation.h"

namespace {

// The status bar's count of selected files follows the number.
constexpr settings::TextPair kObjectsSelected = {" Objekt markiert ", " Objects selected "};
// Before and after the largest size of an icon file this program reads.
constexpr settings::TextPair kBeyondLimitsBefore = {"Icon-Dateien über ",
                                                    "Icon files larger than "};
constexpr settings::TextPair kBeyondLimitsAfter = {
    " liegen jenseits der Grenzen dieses Programms und werden nicht gelesen:",
    " are beyond this program's limits and are not read:"};
// Followed by the path.
constexpr settings::TextPair kNoApplication = {"Für diese Datei ist keine Anwendung zugeordnet.\n",
                                               "No application is associated with this file.\n"};
constexpr settings::TextPair kPathNotFound = {"Der Pfad wurde nicht gefunden:\n",
                                              "The path was not found:\n"};

}  // namespace

void TForm1::ConnectFileListHandlers() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1->iconView()),
                                    static_cast<QAbstractItemView*>(ListView1->reportView())}) {
        auto* events = new filelist::ViewEvents(view);
        events->keyDown = [this](const QKeyEvent& key) { ListView1KeyDown(key.key()); };
        events->keyUp = [this](const QKeyEvent&) { ListView1KeyUp(); };
        events->clicked = [this] { ListView1Click(); };
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { ListView1DblClick(); });
    }
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListView1Change(); });
    connect(Files->model(), &QAbstractItemModel::modelReset, this, [this] { ListView1Change(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView1ColumnClick(column); });
}

void TForm1::ComboBox1Click() {
    FileFilterMode = ComboBox1->currentIndex();
    FilterIndexToStore = -1;
    platform::RunReportingErrors([this] { TreeView1Click(); });
}

// An index outside the items (a damaged setting) shows no item: such a filter
// lists the folders only.
void TForm1::ShowAppliedFilter() {
    ComboBox1->setCurrentIndex(
        FileFilterMode >= 0 && FileFilterMode < ComboBox1->count() ? FileFilterMode : -1);
}

void TForm1::Aktualisieren1Click() {
    platform::RunReportingErrors([this] { TreeView1Click(); });
}

void TForm1::ListView1KeyDown(int key) {
    if (key == Qt::Key_F5) {
        platform::RunReportingErrors([this] { TreeView1Click(); });
    }
}

void TForm1::ListView1ColumnClick(int column) {
    Files->sortByColumn(column);
    platform::RunReportingErrors([this] { TreeView1Click(); });
}

// --- Selection -------------------------------------------------------------------

void TForm1::ListView1Click() {
    // A closed window reads nothing more (a key released after the close,
    // say, would show the wait popup over nothing).
    if (WindowClosed) {
        return;
    }
    // The files are taken now: a listing meanwhile replaces the rows.
    std::vector<std::string> files = Files->selectedFiles();
    // A new selection ends a folder search and takes the pane over; a reading
    // of the previous selection ends at its next image.
    SearchSelection.reset();
    Pane->showIconsOf(std::move(files));
}

// One message for the icon files of a selection that are too large to read,
// so that an empty pane has its reason.
void TForm1::ReportFilesBeyondLimits(const std::vector<std::string>& paths) {
    std::string text = std::string(settings::PickText(State->germanTexts(), kBeyondLimitsBefore)) +
                       gfx::kMaxIconFileSizeText +
                       std::string(settings::PickText(State->germanTexts(), kBeyondLimitsAfter));
    for (const std::string& path : paths) {
        text += "\n" + path;
    }
    platform::ShowMessageBox(text, "Pixmarrow", platform::MessageIcon::Warning);
}

void TForm1::ListView1KeyUp() {
    // A key that left the selection as it was when a folder search began
    // (Escape stopping it, the menu key) keeps the search's icons.
    if (SearchSelection && *SearchSelection == Files->selectedRows()) {
        return;
    }
    if (ListView1->selectionModel()->hasSelection()) {
        ListView1Click();
    }
}

void TForm1::ListView1DblClick() {
    std::vector<int> selected = Files->selectedRows();
    if (selected.empty() || static_cast<size_t>(selected.front()) >= Files->rows().size()) {
        return;
    }
    const int first = selected.front();
    const std::string path = Files->rows()[static_cast<size_t>(first)]->ParsingName;
    if (!Files->isFolderRow(first)) {
        // The desktop says why only on stderr; the user learns it here.
        if (!platform::ShellExecuteOpen(path)) {
            platform::ShowMessageBox(
                std::string(settings::PickText(State->germanTexts(), kNoApplication)) + path,
                "Pixmarrow", platform::MessageIcon::Information);
        }
        return;
    }
    // The row's folder is a child of the selected node; the listing that
    // follows replaces the row.
    if (QTreeWidgetItem* target = Tree->childFolderNode(path)) {
        Tree->selectNode(target);
        platform::RunReportingErrors([this] { TreeView1Click(); });
    }
}

void TForm1::ListView1Change() {
    const size_t selected = Files->selectedRows().size();
    StatusPanels[0]->setText(
        QString::number(selected) +
        platform::ToQString(settings::PickText(State->germanTexts(), kObjectsSelected)));
}

// --- Command line ----------------------------------------------------------------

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
    if (!row && FileFilterMode != filelist::kAllFiles) {
        // The file named on the command line is shown even when the filter
        // hides it: this start lists every file; the filter in the settings
        // stays until the user picks one.
        FilterIndexToStore = ComboBox1->currentIndex();
        FileFilterMode = filelist::kAllFiles;
        ShowAppliedFilter();
        platform::RunReportingErrors([this] { TreeView1Click(); });
        row = Files->rowOfPath(absolute);
    }
    if (row) {
        Files->selectRow(*row);
        ListView1Click();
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
        ListView1Click();
    }
}
