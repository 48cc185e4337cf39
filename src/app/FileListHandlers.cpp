// The main window's file list: listing the selected tree folder through the
// filter, the virtual rows and their details, type-ahead, sorting by column
// with the header arrows, the column widths, and the selection that fills the
// icon pane.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <numeric>

#include "app/MainWindow.h"
#include "app/TreeEvents.h"
#include "filelist/ColumnWidths.h"
#include "filelist/FileListModel.h"
#include "filelist/RowOrder.h"
#include "filelist/RowTexts.h"
#include "filelist/ViewEvents.h"
#include "filelist/Wait.h"
#include "iconpane/IconPane.h"
#include "icons/IconFormats.h"
#include "icons/IconSources.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileSystem.h"
#include "platform/shell/ShellOpen.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SelectedRows.h"
#include "platform/ui/UpdateLock.h"
#include "settings/Localisation.h"

namespace {

using platform::UpdateLock;

// The names measured for the width of the list's columns, the room for the
// gap between picture and name and the margins, and the widest column.
constexpr size_t kMeasuredNames = 64;
constexpr int kItemPadding = 14;
constexpr int kItemLineGap = 4;
constexpr int kWidestListColumn = 400;
constexpr int kLargeIconSpacing = 96;
// Room beyond the widest date, for the cell's frame and a little air.
constexpr int kDateColumnSlack = 8;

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

// The hourglass for the lifetime of the object; the cursor before comes back.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The popup closes however the work ends.
class WaitPopup {
public:
    WaitPopup(QWidget* owner, int* cancelRequest) { filelist::ShowWaitPopup(owner, cancelRequest); }
    WaitPopup(const WaitPopup&) = delete;
    WaitPopup& operator=(const WaitPopup&) = delete;
    ~WaitPopup() { filelist::CloseWaitPopup(); }
};

}  // namespace

// --- Construction --------------------------------------------------------------

void TForm1::ConnectFileListHandlers() {
    filelist::FileListModel::Source source;
    source.dataHint = [this](int first, int last) { ListView1DataHint(first, last); };
    source.itemData = [this](int row, bool details) { return ListView1Data(row, details); };
    source.findItem = [this](const QString& text, int start, bool wrap) {
        return ListView1DataFind(platform::ToUtf8(text), start, wrap);
    };
    // Both sizes of the system image list: the large icons take the large
    // pictures, the other styles the small ones.
    source.image = [](int index) { return platform::SystemImageList::Instance().Icon(index); };
    source.uniformItemSize = [this] { return FileListItemSize(); };
    FileListRows = new filelist::FileListModel(std::move(source), this);
    ListView1->setSourceModel(FileListRows);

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
    connect(FileListRows, &QAbstractItemModel::modelReset, this, [this] { ListView1Change(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView1ColumnClick(column); });
}

// --- Listing -----------------------------------------------------------------

void TForm1::ListFolder(platform::ShellFolder& desktop, platform::LPITEMIDLIST pidl) {
    platform::ShellError error;
    std::shared_ptr<platform::ShellFolder> folder = desktop.BindToObject(pidl, &error);
    if (!folder) {
        throw filelist::ShellFailure(error.text.empty() ? "The folder cannot be opened."
                                                        : error.text);
    }
    ListView1->selectionModel()->clearSelection();
    UpdateLock lock(ListView1);
    PopulateIDList(folder, pidl);
}

filelist::FilterRule TForm1::CurrentFilterRule() const {
    filelist::FilterRule rule;
    rule.mode = FileFilterMode;
    rule.moduleExtensions = ModuleExtensions;
    rule.userExtensions = UserExtensions;
    rule.testIcons = &icons::IconCollection::TestIcons;
    return rule;
}

void TForm1::PopulateIDList(const std::shared_ptr<platform::ShellFolder>& folder,
                            platform::LPITEMIDLIST list) {
    WaitPopup popup(this, &ListingPopupClicked);
    WaitCursor hourglass;
    // The old rows stay when the folder cannot be read.
    // Sorting by type needs the type of every row, content-typed ones too.
    filelist::FolderItemList rows = filelist::ListFolderObjects(
        *folder, list, CurrentFilterRule(), SmallIconFlag, SortColumn == filelist::kTypeColumn);
    ClearFolderItems();
    CurrentFolder = folder;
    FolderItems = std::move(rows);
    WidestNameWidth = -1;
    filelist::SortFolderItems(FolderItems, filelist::SortOrder{SortColumn, SortDescending});
    FileListRows->setItemCount(static_cast<int>(FolderItems.size()));
    ScrollFileListHome();
    ListView1->update();
}

// A new listing shows its first rows: the views keep their scroll position
// across a change of their rows, which would show a new folder's middle or end.
void TForm1::ScrollFileListHome() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1->iconView()),
                                    static_cast<QAbstractItemView*>(ListView1->reportView())}) {
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
    }
}

void TForm1::ClearFolderItems() {
    filelist::ClearFolderItems(FolderItems);
}

void TForm1::ComboBox1Click() {
    FileFilterMode = ComboBox1->currentIndex();
    FilterIndexToStore = -1;
    shell::RunTreeHandler([this] { TreeView1Click(); });
}

// An index outside the items (a damaged setting) shows no item: such a filter
// lists the folders only.
void TForm1::ShowAppliedFilter() {
    ComboBox1->setCurrentIndex(
        FileFilterMode >= 0 && FileFilterMode < ComboBox1->count() ? FileFilterMode : -1);
}

void TForm1::Aktualisieren1Click() {
    shell::RunTreeHandler([this] { TreeView1Click(); });
}

void TForm1::ListView1KeyDown(int key) {
    if (key == Qt::Key_F5) {
        shell::RunTreeHandler([this] { TreeView1Click(); });
    }
}

// --- The virtual rows ----------------------------------------------------------

void TForm1::ListView1DataHint(int first, int last) {
    const int count = static_cast<int>(FolderItems.size());
    if (first < count && last < count) {
        FillItemDetails(first, last);
    }
}

// A row is read again the first time it comes into view: its picture at the
// size the view shows (a module's or an icon file's own first icon where it
// has one), its type name and its file data.
void TForm1::FillItemDetails(int first, int last) {
    const bool large = ListView1->viewStyle() == app::ViewStyle::Icon;
    for (int index = std::max(first, 0); index <= last; ++index) {
        shell::PShellItem& row = *FolderItems[static_cast<size_t>(index)];
        if (!row.DetailsPending) {
            continue;
        }
        row.IconIndex = shell::GetItemIconIndex(row.AbsoluteIDList, large, false);
        filelist::ReadTypeName(row, SmallIconFlag);
        filelist::ReadTypeByContent(row);
        if (std::optional<int> own = OwnFileIcons.IndexOf(row.ParsingName)) {
            row.IconIndex = *own;
        }
        filelist::ReadFileData(row);
        row.DetailsPending = false;
    }
}

filelist::ListItem TForm1::ListView1Data(int index, bool details) {
    if (index < 0 || static_cast<size_t>(index) >= FolderItems.size()) {
        return {};
    }
    return filelist::RowListItem(*FolderItems[static_cast<size_t>(index)], details);
}

std::optional<int> TForm1::ListView1DataFind(const std::string& text, int start, bool wrap) {
    return filelist::FindRowByPrefix(FolderItems, text, start, wrap);
}

// The widest of the longest names: measuring every name of a large folder
// would cost more than the listing itself.
QSize TForm1::FileListItemSize() {
    const app::ViewStyle style = ListView1->viewStyle();
    const QFontMetrics metrics = ListView1->iconView()->fontMetrics();
    if (style == app::ViewStyle::Icon) {
        // Large icons stand in a grid of one spacing, their names wrapped to
        // two lines below them.
        return {kLargeIconSpacing, platform::SystemImageList::kLargeSize + kItemLineGap +
                                       2 * metrics.lineSpacing() + kItemLineGap};
    }
    if (style != app::ViewStyle::List && style != app::ViewStyle::SmallIcon) {
        return {};
    }
    if (WidestNameWidth < 0) {
        std::vector<size_t> order(FolderItems.size());
        std::iota(order.begin(), order.end(), size_t{0});
        const size_t measured = std::min(order.size(), kMeasuredNames);
        auto longer = [this](size_t a, size_t b) {
            return FolderItems[a]->DisplayName.size() > FolderItems[b]->DisplayName.size();
        };
        std::partial_sort(order.begin(), order.begin() + static_cast<ptrdiff_t>(measured),
                          order.end(), longer);
        WidestNameWidth = 0;
        for (size_t i = 0; i < measured; ++i) {
            const std::string& name = FolderItems[order[i]]->DisplayName;
            WidestNameWidth =
                std::max(WidestNameWidth, metrics.horizontalAdvance(platform::ToQString(name)));
        }
    }
    const int icon = platform::SystemImageList::kSmallSize;
    return {icon + kItemPadding + std::min(WidestNameWidth, kWidestListColumn),
            std::max(icon, metrics.height()) + kItemLineGap};
}

// --- Columns -------------------------------------------------------------------

// Wide enough for the dates this user's format writes: the widest of a date
// in every month (month names differ in width), at a time of two-digit hours
// in the morning and in the evening, in the details view's font, with the
// margins a cell keeps around its text.
int TForm1::DateColumnWidth() const {
    QTreeView* view = ListView1->reportView();
    const QFontMetrics metrics = view->fontMetrics();
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int hour : {10, 22}) {
            const QDateTime sample(QDate(2000, month, 28), QTime(hour, 58, 58));
            const std::string text = filelist::ModifiedText(std::chrono::system_clock::time_point(
                std::chrono::milliseconds(sample.toMSecsSinceEpoch())));
            widest = std::max(widest, metrics.horizontalAdvance(platform::ToQString(text)));
        }
    }
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return widest + 2 * margin + kDateColumnSlack;
}

void TForm1::GetColumnWidth() {
    if (!Registry) {
        return;
    }
    UpdateLock lock(ListView1);
    filelist::LoadColumnWidths(*Registry, ListView1->columnCount(), [this](int column, int width) {
        ListView1->setColumnWidth(column, std::max(width, 0));
    });
}

void TForm1::WriteColumnWidth() {
    if (!Registry) {
        return;
    }
    std::vector<int> widths;
    for (int column = 0; column < ListView1->columnCount(); ++column) {
        widths.push_back(ListView1->columnWidth(column));
    }
    filelist::SaveColumnWidths(*Registry, widths);
}

void TForm1::FileListHook() {
    QHeaderView* header = HeaderWnd != nullptr ? HeaderWnd : ListView1->header();
    if (header->findChild<filelist::DividerDragWatch*>() == nullptr) {
        new filelist::DividerDragWatch(header, [this] { WriteColumnWidth(); });
    }
}

int TForm1::CompareRows(const shell::PShellItem& row1, const shell::PShellItem& row2) const {
    return filelist::CompareRows(row1, row2, filelist::SortOrder{SortColumn, SortDescending});
}

void TForm1::ListView1ColumnClick(int column) {
    if (column == LastSortColumn) {
        SortDescending = !SortDescending;
        SetSortArrow(column, SortDescending ? 1 : 0);
    } else {
        // A new column keeps the direction of the previous one.
        ClearSortArrows(column);
        LastSortColumn = column;
        SetSortArrow(column, SortDescending ? 1 : 0);
    }
    SortColumn = column;
    shell::RunTreeHandler([this] { TreeView1Click(); });
}

// Every other column loses its arrow, and its caption is left-aligned.
void TForm1::ClearSortArrows(int column) {
    FileListRows->clearHeaderArrows(column);
    for (int other = 0; other < ListView1->columnCount(); ++other) {
        if (other != column) {
            ListView1->setColumnAlignment(other, Qt::AlignLeft);
        }
    }
}

// The up arrow (Image2) for ascending, the down arrow (Image1) for
// descending, with the caption left-aligned.
void TForm1::SetSortArrow(int column, int direction) {
    FileListRows->setHeaderArrow(column, direction == 0 ? Image2 : Image1);
    ListView1->setColumnAlignment(column, Qt::AlignLeft);
}

// --- Selection -------------------------------------------------------------------

std::vector<int> TForm1::SelectedFileRows() const {
    return platform::SelectedRows(*ListView1->selectionModel());
}

void TForm1::ListView1Click() {
    // The files are taken now: a listing meanwhile replaces the rows.
    std::vector<std::string> files;
    for (int index : SelectedFileRows()) {
        if (static_cast<size_t>(index) >= FolderItems.size()) {
            continue;
        }
        const shell::PShellItem& row = *FolderItems[static_cast<size_t>(index)];
        if (!shell::IsFolderItem(CurrentFolder.get(), row.RelativeIDList) &&
            platform::IsFileSystemPath(row.ParsingName)) {
            files.push_back(row.ParsingName);
        }
    }
    // A new selection ends a folder search and takes the pane over; a reading
    // of the previous selection ends at its next image.
    SearchSelection.reset();
    Pane->showIconsOf(std::move(files));
}

// One message for the icon files of a selection that are too large to read,
// so that an empty pane has its reason.
void TForm1::ReportFilesBeyondLimits(const std::vector<std::string>& paths) {
    std::string text = std::string(settings::PickText(GermanTexts, kBeyondLimitsBefore)) +
                       gfx::kMaxIconFileSizeText +
                       std::string(settings::PickText(GermanTexts, kBeyondLimitsAfter));
    for (const std::string& path : paths) {
        text += "\n" + path;
    }
    platform::ShowMessageBox(text, "Pixmarrow", platform::MessageIcon::Warning);
}

void TForm1::ListView1KeyUp() {
    // A key that left the selection as it was when a folder search began
    // (Escape stopping it, the menu key) keeps the search's icons.
    if (SearchSelection && *SearchSelection == SelectedFileRows()) {
        return;
    }
    if (ListView1->selectionModel()->hasSelection()) {
        ListView1Click();
    }
}

void TForm1::ListView1DblClick() {
    std::vector<int> selected = SelectedFileRows();
    if (selected.empty() || static_cast<size_t>(selected.front()) >= FolderItems.size()) {
        return;
    }
    const shell::PShellItem& row = *FolderItems[static_cast<size_t>(selected.front())];
    if (!shell::IsFolderItem(CurrentFolder.get(), row.RelativeIDList)) {
        // The desktop says why only on stderr; the user learns it here.
        const std::string file = row.ParsingName;
        if (!platform::ShellExecuteOpen(file)) {
            platform::ShowMessageBox(
                std::string(settings::PickText(GermanTexts, kNoApplication)) + file, "Pixmarrow",
                platform::MessageIcon::Information);
        }
        return;
    }
    // The row's folder is a child of the selected node: expanding that node
    // makes it a node too. The listing that follows replaces the row.
    const std::string path = row.ParsingName;
    if (QTreeWidgetItem* node = SelectedNode(); node && !node->isExpanded()) {
        node->setExpanded(true);
    }
    if (QTreeWidgetItem* target = FindNodeByPath(TreeView1, path)) {
        SelectNode(target);
        shell::RunTreeHandler([this] { TreeView1Click(); });
    }
}

void TForm1::ListView1Change() {
    const size_t selected = SelectedFileRows().size();
    StatusPanels[0]->setText(QString::number(selected) + platform::ToQString(settings::PickText(
                                                             GermanTexts, kObjectsSelected)));
}

void TForm1::SelectFileRow(int row) {
    QAbstractItemModel* rows = ListView1->currentView()->model();
    QModelIndex index = rows->index(row, 0);
    ListView1->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ListView1->currentView()->scrollTo(index);
}

// --- Command line ----------------------------------------------------------------

void TForm1::OpenPathArgument(const std::string& path) {
    const std::string absolute = platform::AbsolutePath(path);
    const bool exists = platform::PathExists(absolute);
    const bool isFolder = exists && platform::IsFolderPath(absolute);
    const std::string folder = isFolder ? absolute : platform::ParentFolderOf(absolute);
    if (exists) {
        OpenSearchNode(folder);
    }
    if (!exists || SelectedFolderParsingName() != folder) {
        platform::ShowMessageBox(std::string(settings::PickText(GermanTexts, kPathNotFound)) + path,
                                 "Pixmarrow", platform::MessageIcon::Warning);
        return;
    }
    if (isFolder) {
        return;
    }
    std::optional<int> row = RowOfParsingName(absolute);
    if (!row && FileFilterMode != filelist::kAllFiles) {
        // The file named on the command line is shown even when the filter
        // hides it: this start lists every file; the filter in the settings
        // stays until the user picks one.
        FilterIndexToStore = ComboBox1->currentIndex();
        FileFilterMode = filelist::kAllFiles;
        ShowAppliedFilter();
        shell::RunTreeHandler([this] { TreeView1Click(); });
        row = RowOfParsingName(absolute);
    }
    if (row) {
        SelectFileRow(*row);
        ListView1Click();
    }
}

std::optional<int> TForm1::RowOfParsingName(const std::string& path) const {
    for (size_t row = 0; row < FolderItems.size(); ++row) {
        if (FolderItems[row]->ParsingName == path) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}
