#include "filelist/FileList.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <algorithm>
#include <numeric>

#include "filelist/ColumnWidths.h"
#include "filelist/FileFilter.h"
#include "filelist/FileListModel.h"
#include "filelist/ListViewControl.h"
#include "filelist/RowOrder.h"
#include "filelist/RowTexts.h"
#include "filelist/ViewEvents.h"
#include "filelist/Wait.h"
#include "icons/IconSources.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileSystem.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SelectedRows.h"
#include "platform/ui/UpdateLock.h"
#include "settings/SettingsStore.h"

namespace filelist {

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
    WaitPopup(QWidget* owner, int* cancelRequest) { ShowWaitPopup(owner, cancelRequest); }
    WaitPopup(const WaitPopup&) = delete;
    WaitPopup& operator=(const WaitPopup&) = delete;
    ~WaitPopup() { CloseWaitPopup(); }
};

}  // namespace

FileList::FileList(ListViewControl* view, const settings::SettingsFields& fields, QObject* parent)
    : QObject(parent), view_(view), fields_(fields), ModuleExtensions(kModuleExtensions) {
    FileListModel::Source source;
    source.dataHint = [this](int first, int last) { ListView1DataHint(first, last); };
    source.itemData = [this](int row, bool details) { return ListView1Data(row, details); };
    source.findItem = [this](const QString& text, int start, bool wrap) {
        return ListView1DataFind(platform::ToUtf8(text), start, wrap);
    };
    // Both sizes of the system image list: the large icons take the large
    // pictures, the other styles the small ones.
    source.image = [](int index) { return platform::SystemImageList::Instance().Icon(index); };
    source.uniformItemSize = [this] { return itemSize(); };
    model_ = new FileListModel(std::move(source), this);
    view_->setSourceModel(model_);
}

// The rows' item-ID lists go back to the shell allocator. The model asks this
// object for its rows; it goes first, while this object is still whole.
FileList::~FileList() {
    ClearFolderItems();
    delete model_;
    model_ = nullptr;
}

// --- Listing -----------------------------------------------------------------

void FileList::ListFolder(platform::ShellFolder& desktop, platform::LPCITEMIDLIST pidl) {
    platform::ShellError error;
    std::shared_ptr<platform::ShellFolder> folder = desktop.BindToObject(pidl, &error);
    if (!folder) {
        throw ShellFailure(error, "Der Ordner kann nicht geöffnet werden.",
                           "The folder cannot be opened.");
    }
    view_->selectionModel()->clearSelection();
    UpdateLock lock(view_);
    PopulateIDList(folder, pidl);
}

FilterRule FileList::currentFilterRule() const {
    FilterRule rule;
    rule.mode = fields_.FileFilterMode;
    rule.moduleExtensions = ModuleExtensions;
    rule.userExtensions = fields_.UserExtensions;
    rule.testIcons = [](const std::string& path) { return icons::IconCollection::TestIcons(path); };
    return rule;
}

void FileList::PopulateIDList(const std::shared_ptr<platform::ShellFolder>& folder,
                              platform::LPCITEMIDLIST list) {
    WaitPopup popup(view_->window(), &listingPopupClicked_);
    WaitCursor hourglass;
    // The old rows stay when the folder cannot be read.
    // Sorting by type needs the type of every row, content-typed ones too.
    FolderItemList rows = ListFolderObjects(*folder, list, currentFilterRule(), SmallIconFlag,
                                            SortColumn == kTypeColumn);
    ClearFolderItems();
    CurrentFolder = folder;
    FolderItems = std::move(rows);
    widestNameWidth_ = -1;
    SortFolderItems(FolderItems, SortOrder{SortColumn, SortDescending});
    model_->setItemCount(static_cast<int>(FolderItems.size()));
    scrollHome();
    view_->update();
}

// A new listing shows its first rows: the views keep their scroll position
// across a change of their rows, which would show a new folder's middle or end.
void FileList::scrollHome() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(view_->iconView()),
                                    static_cast<QAbstractItemView*>(view_->reportView())}) {
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
    }
}

void FileList::ClearFolderItems() {
    filelist::ClearFolderItems(FolderItems);
}

void FileList::setCurrentFolder(std::shared_ptr<platform::ShellFolder> folder) {
    CurrentFolder = std::move(folder);
}

// --- The virtual rows ----------------------------------------------------------

void FileList::ListView1DataHint(int first, int last) {
    const int count = static_cast<int>(FolderItems.size());
    if (first < count && last < count) {
        FillItemDetails(first, last);
    }
}

// A row is read again the first time it comes into view: its picture at the
// size the view shows (a module's or an icon file's own first icon where it
// has one), its type name and its file data.
void FileList::FillItemDetails(int first, int last) {
    const bool large = view_->viewStyle() == ViewStyle::Icon;
    for (int index = std::max(first, 0); index <= last; ++index) {
        shell::PShellItem& row = *FolderItems[static_cast<size_t>(index)];
        if (!row.DetailsPending) {
            continue;
        }
        row.IconIndex = shell::GetItemIconIndex(row.AbsoluteIDList.get(), large, false);
        ReadTypeName(row, SmallIconFlag);
        ReadTypeByContent(row);
        if (std::optional<int> own = ownFileIcons_.IndexOf(row.ParsingName)) {
            row.IconIndex = *own;
        }
        ReadFileData(row);
        row.DetailsPending = false;
    }
}

ListItem FileList::ListView1Data(int index, bool details) {
    if (index < 0 || static_cast<size_t>(index) >= FolderItems.size()) {
        return {};
    }
    return RowListItem(*FolderItems[static_cast<size_t>(index)], details);
}

std::optional<int> FileList::ListView1DataFind(const std::string& text, int start, bool wrap) {
    return FindRowByPrefix(FolderItems, text, start, wrap);
}

// The widest of the longest names: measuring every name of a large folder
// would cost more than the listing itself.
QSize FileList::itemSize() {
    const ViewStyle style = view_->viewStyle();
    const QFontMetrics metrics = view_->iconView()->fontMetrics();
    if (style == ViewStyle::Icon) {
        // Large icons stand in a grid of one spacing, their names wrapped to
        // two lines below them.
        return {kLargeIconSpacing, platform::SystemImageList::kLargeSize + kItemLineGap +
                                       2 * metrics.lineSpacing() + kItemLineGap};
    }
    if (style != ViewStyle::List && style != ViewStyle::SmallIcon) {
        return {};
    }
    if (widestNameWidth_ < 0) {
        std::vector<size_t> order(FolderItems.size());
        std::iota(order.begin(), order.end(), size_t{0});
        const size_t measured = std::min(order.size(), kMeasuredNames);
        auto longer = [this](size_t a, size_t b) {
            return FolderItems[a]->DisplayName.size() > FolderItems[b]->DisplayName.size();
        };
        std::partial_sort(order.begin(), order.begin() + static_cast<ptrdiff_t>(measured),
                          order.end(), longer);
        widestNameWidth_ = 0;
        for (size_t i = 0; i < measured; ++i) {
            const std::string& name = FolderItems[order[i]]->DisplayName;
            widestNameWidth_ =
                std::max(widestNameWidth_, metrics.horizontalAdvance(platform::ToQString(name)));
        }
    }
    const int icon = platform::SystemImageList::kSmallSize;
    return {icon + kItemPadding + std::min(widestNameWidth_, kWidestListColumn),
            std::max(icon, metrics.height()) + kItemLineGap};
}

// Wide enough for the dates this user's format writes: the widest of a date
// in every month (month names differ in width), at a time of two-digit hours
// in the morning and in the evening, in the details view's font, with the
// margins a cell keeps around its text.
int FileList::dateColumnWidth() const {
    QTreeView* view = view_->reportView();
    const QFontMetrics metrics = view->fontMetrics();
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int hour : {10, 22}) {
            const QDateTime sample(QDate(2000, month, 28), QTime(hour, 58, 58));
            const std::string text = ModifiedText(std::chrono::system_clock::time_point(
                std::chrono::milliseconds(sample.toMSecsSinceEpoch())));
            widest = std::max(widest, metrics.horizontalAdvance(platform::ToQString(text)));
        }
    }
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return widest + 2 * margin + kDateColumnSlack;
}

// --- Columns and order -----------------------------------------------------------

void FileList::GetColumnWidth(platform::Registry& registry) {
    UpdateLock lock(view_);
    LoadColumnWidths(registry, view_->columnCount(), [this](int column, int width) {
        view_->setColumnWidth(column, std::max(width, 0));
    });
}

void FileList::WriteColumnWidth(platform::Registry& registry) {
    std::vector<int> widths;
    for (int column = 0; column < view_->columnCount(); ++column) {
        widths.push_back(view_->columnWidth(column));
    }
    SaveColumnWidths(registry, widths);
}

void FileList::FileListHook(QHeaderView* header, platform::Registry& registry) {
    if (header->findChild<DividerDragWatch*>() == nullptr) {
        new DividerDragWatch(header, [this, &registry] { WriteColumnWidth(registry); });
    }
}

int FileList::CompareRows(const shell::PShellItem& row1, const shell::PShellItem& row2) const {
    return filelist::CompareRows(row1, row2, SortOrder{SortColumn, SortDescending});
}

void FileList::sortByColumn(int column) {
    if (column == LastSortColumn) {
        SortDescending = !SortDescending;
    } else {
        // A new column keeps the direction of the previous one.
        ClearSortArrows(column);
        LastSortColumn = column;
    }
    SetSortArrow(column, SortDescending ? 1 : 0);
    SortColumn = column;
}

void FileList::setSortArrows(const QPixmap& up, const QPixmap& down) {
    arrowUp_ = up;
    arrowDown_ = down;
}

// Every other column loses its arrow, and its caption is left-aligned.
void FileList::ClearSortArrows(int column) {
    model_->clearHeaderArrows(column);
    for (int other = 0; other < view_->columnCount(); ++other) {
        if (other != column) {
            view_->setColumnAlignment(other, Qt::AlignLeft);
        }
    }
}

// The up arrow for ascending, the down arrow for descending, with the caption
// left-aligned. A column too narrow for its caption beside the arrow is
// widened, so the arrow never cuts the caption.
void FileList::SetSortArrow(int column, int direction) {
    model_->setHeaderArrow(column, direction == 0 ? arrowUp_ : arrowDown_);
    view_->setColumnAlignment(column, Qt::AlignLeft);
    const int needed = view_->header()->sectionSizeHint(column);
    if (view_->columnWidth(column) < needed) {
        view_->setColumnWidth(column, needed);
    }
}

void FileList::showSortArrow() {
    model_->clearHeaderArrows(SortColumn);
    SetSortArrow(SortColumn, SortDescending ? 1 : 0);
}

// --- Selection -------------------------------------------------------------------

std::vector<int> FileList::selectedRows() const {
    return platform::SelectedRows(*view_->selectionModel());
}

std::vector<std::string> FileList::selectedFiles() const {
    std::vector<std::string> files;
    for (int index : selectedRows()) {
        if (static_cast<size_t>(index) < FolderItems.size() && !isFolderRow(index) &&
            platform::IsFileSystemPath(FolderItems[static_cast<size_t>(index)]->ParsingName)) {
            files.push_back(FolderItems[static_cast<size_t>(index)]->ParsingName);
        }
    }
    return files;
}

bool FileList::isFolderRow(int row) const {
    return row >= 0 && static_cast<size_t>(row) < FolderItems.size() &&
           shell::IsFolderItem(CurrentFolder.get(),
                               FolderItems[static_cast<size_t>(row)]->RelativeIDList.get());
}

std::optional<int> FileList::rowOfPath(const std::string& path) const {
    for (size_t row = 0; row < FolderItems.size(); ++row) {
        if (FolderItems[row]->ParsingName == path) {
            return static_cast<int>(row);
        }
    }
    return std::nullopt;
}

void FileList::selectRow(int row) {
    QAbstractItemModel* rows = view_->currentView()->model();
    QModelIndex index = rows->index(row, 0);
    view_->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view_->currentView()->scrollTo(index);
}

void FileList::selectRows(const std::vector<int>& rows) {
    if (rows.empty()) {
        return;
    }
    selectRow(rows.front());
    QAbstractItemModel* model = view_->currentView()->model();
    for (size_t i = 1; i < rows.size(); ++i) {
        view_->selectionModel()->select(model->index(rows[i], 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

}  // namespace filelist
