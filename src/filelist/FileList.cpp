#include "filelist/FileList.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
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
#include "platform/shell/ShellOpen.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SelectedRows.h"
#include "platform/ui/UpdateLock.h"
#include "settings/Localisation.h"
#include "settings/SettingsStore.h"
#include "state/WindowState.h"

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
constexpr int kFilterMinimumWidth = 200;
// The columns as designed: width and alignment of name, size, type, date and
// attributes.
constexpr std::array<std::pair<int, Qt::Alignment>, 5> kColumns = {{{200, Qt::AlignLeft},
                                                                    {80, Qt::AlignRight},
                                                                    {80, Qt::AlignLeft},
                                                                    {80, Qt::AlignLeft},
                                                                    {80, Qt::AlignRight}}};

// The status bar's count of selected files follows the number.
constexpr settings::TextPair kObjectsSelected = {" Objekt markiert ", " Objects selected "};
// Followed by the path.
constexpr settings::TextPair kNoApplication = {"Für diese Datei ist keine Anwendung zugeordnet.\n",
                                               "No application is associated with this file.\n"};

// A 10 x 10 black triangle on white, pointing up or down: five rows of 2, 4,
// 6, 8 and 10 pixels, centred; the down arrow is the up arrow upside down.
constexpr int kSortArrowSize = 10;
constexpr int kSortArrowRows = 5;

QPixmap SortArrow(bool up) {
    QImage image(kSortArrowSize, kSortArrowSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int firstRow = (kSortArrowSize - kSortArrowRows) / 2;
    for (int row = 0; row < kSortArrowRows; ++row) {
        const int width = 2 + 2 * row;
        const int y = up ? firstRow + row : kSortArrowSize - 1 - (firstRow + row);
        for (int x = (kSortArrowSize - width) / 2; x < (kSortArrowSize + width) / 2; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return QPixmap::fromImage(image);
}

// The hourglass for the lifetime of the object; the cursor before comes back.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The popup shows, painted, while the listing keeps the thread busy, and
// closes however the listing ends.
class PopupWhileListing {
public:
    explicit PopupWhileListing(WaitPopup& popup) : popup_(popup) {
        popup_.showCentred(/*paintNow=*/true);
    }
    PopupWhileListing(const PopupWhileListing&) = delete;
    PopupWhileListing& operator=(const PopupWhileListing&) = delete;
    ~PopupWhileListing() { popup_.close(); }

private:
    WaitPopup& popup_;
};

}  // namespace

FileList::FileList(QWidget* window, settings::SettingsStore& store, state::WindowState& state)
    : QObject(window),
      store_(store),
      state_(state),
      ModuleExtensions(kModuleExtensions),
      Image1(SortArrow(false)),
      Image2(SortArrow(true)) {
    createView(window);
    createFilterBar(window);
    createMenu(window);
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
    ListView1->setSourceModel(model_);
    fitDateColumn();
    connectView();
    applyLanguage();
    connect(&state_, &state::WindowState::languageChanged, this, [this] { applyLanguage(); });
}

void FileList::createView(QWidget* window) {
    ListView1 = new ListViewControl(window);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const auto& [width, alignment] : kColumns) {
        ListView1->addColumn(QString(), width, alignment);
    }
    ListView1->setViewStyle(ViewStyle::List);
}

void FileList::createFilterBar(QWidget* window) {
    Panel4 = new QWidget(window);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* filter = new QVBoxLayout(Panel4);
    filter->setContentsMargins(6, 2, 6, 2);
    filter->setSpacing(2);
    Label2 = new QLabel(Panel4);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboBox1 = new QComboBox(Panel4);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(kFilterMinimumWidth);
    for (size_t i = 0; i < settings::kFilterItems.size(); ++i) {
        ComboBox1->addItem(QString());
    }
    filter->addWidget(Label2);
    filter->addWidget(ComboBox1);
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Click(); });
}

void FileList::createMenu(QWidget* window) {
    PopupMenu1 = new QMenu(window);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addMenu(QString());
    N1->setObjectName(QStringLiteral("N1"));
    viewItems_ = createViewItems(N1, {"GroeSymbole1", "KleineSymbole1", "Liste1", "Details1"});
    N1->addActions(viewItems_->actions());
    // The frame's tool menu takes these; until then they are the window's.
    toolViewItems_ =
        createViewItems(window, {"GroeSymbole3", "KleineSymbole3", "Liste3", "Details3"});
    markViewStyle();
    PopupMenu1->addSeparator();
    connect(platform::AddNamedAction(PopupMenu1, "Aktualisieren1"), &QAction::triggered, this,
            &FileList::Aktualisieren1Click);
}

QActionGroup* FileList::createViewItems(QObject* parent, const std::array<const char*, 4>& names) {
    // In the order of ViewStyle.
    const std::array<void (FileList::*)(), 4> commands = {
        &FileList::GroeSymbole1Click, &FileList::KleineSymbole1Click, &FileList::Liste1Click,
        &FileList::Details1Click};
    auto* group = new QActionGroup(parent);
    group->setExclusive(true);
    for (size_t i = 0; i < names.size(); ++i) {
        auto* item = new QAction(parent);
        item->setObjectName(QLatin1String(names[i]));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, commands[i]);
    }
    return group;
}

QList<QAction*> FileList::toolMenuViewItems() const {
    return toolViewItems_->actions();
}

void FileList::markViewStyle() {
    const auto style = static_cast<qsizetype>(ListView1->viewStyle());
    for (QActionGroup* group : {viewItems_, toolViewItems_}) {
        group->actions().at(style)->setChecked(true);
    }
}

// The watchers of the views are this object's: they go with it, even while
// the views stay a moment longer.
void FileList::connectView() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1->iconView()),
                                    static_cast<QAbstractItemView*>(ListView1->reportView())}) {
        auto* events = new ViewEvents(view);
        events->setParent(this);
        events->keyDown = [this](const QKeyEvent& key) { return ListView1KeyDown(key); };
        events->keyUp = [this](const QKeyEvent&) { ListView1KeyUp(); };
        events->clicked = [this] { ListView1Click(); };
        events->resized = [this, view](const QSize& oldSize) {
            keepSelectionInView(view, oldSize);
        };
        connect(view, &QAbstractItemView::doubleClicked, this, [this] { ListView1DblClick(); });
    }
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListView1Change(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { ListView1Change(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { ListView1ColumnClick(column); });
}

// The column captions and the filter's items in the chosen language (the
// filter keeps its selected item); the selection's count again.
void FileList::applyLanguage() {
    const int german = state_.germanTexts();
    for (const settings::ControlText& entry : settings::kMainWindowTexts) {
        if (entry.column >= 0 && entry.control == std::string_view("ListView1")) {
            ListView1->setColumnCaption(entry.column, platform::ToQString(settings::PickText(
                                                          german, entry.german, entry.english)));
        }
    }
    for (size_t i = 0; i < settings::kFilterItems.size(); ++i) {
        ComboBox1->setItemText(static_cast<int>(i), platform::ToQString(settings::PickText(
                                                        german, settings::kFilterItems[i])));
    }
    if (countShown_) {
        ListView1Change();
    }
}

// The rows' item-ID lists go back to the shell allocator. The model asks this
// object for its rows; it goes first, while this object is still whole.
FileList::~FileList() {
    ClearFolderItems();
    delete model_;
    model_ = nullptr;
}

// --- Listing -----------------------------------------------------------------

void FileList::ListFolder(platform::ShellFolder& desktop, const platform::ItemIdListPtr& pidl) {
    SearchSelection.reset();
    const std::vector<std::string> kept = std::exchange(selectionToKeep_, {});
    platform::ShellError error;
    std::shared_ptr<platform::ShellFolder> folder = desktop.BindToObject(pidl.get(), &error);
    if (!folder) {
        throw ShellFailure(error, "Der Ordner kann nicht geöffnet werden.",
                           "The folder cannot be opened.");
    }
    ListView1->selectionModel()->clearSelection();
    UpdateLock lock(ListView1);
    PopulateIDList(folder, pidl);
    if (!kept.empty()) {
        selectPaths(kept);
        emit filesChosen(selectedFiles());
    }
}

FilterRule FileList::currentFilterRule() const {
    FilterRule rule;
    rule.mode = store_.fileFilterMode();
    rule.moduleExtensions = ModuleExtensions;
    rule.userExtensions = store_.userExtensions();
    rule.testIcons = [](const std::string& path) { return icons::IconCollection::TestIcons(path); };
    return rule;
}

void FileList::PopulateIDList(const std::shared_ptr<platform::ShellFolder>& folder,
                              const platform::ItemIdListPtr& list) {
    if (!popup_) {
        popup_ = new WaitPopup(ListView1->window());
    }
    PopupWhileListing popup(*popup_);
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
    ListView1->update();
}

// A new listing shows its first rows: the views keep their scroll position
// across a change of their rows, which would show a new folder's middle or end.
void FileList::scrollHome() {
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ListView1->iconView()),
                                    static_cast<QAbstractItemView*>(ListView1->reportView())}) {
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
    const bool large = ListView1->viewStyle() == ViewStyle::Icon;
    for (int index = std::max(first, 0); index <= last; ++index) {
        filelist::PShellItem& row = *FolderItems[static_cast<size_t>(index)];
        if (!row.DetailsPending) {
            continue;
        }
        row.IconIndex = platform::GetItemIconIndex(row.AbsoluteIDList.get(), large, false);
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
    const ViewStyle style = ListView1->viewStyle();
    const QFontMetrics metrics = ListView1->iconView()->fontMetrics();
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
    QTreeView* view = ListView1->reportView();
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
    UpdateLock lock(ListView1);
    LoadColumnWidths(registry, ListView1->columnCount(), [this](int column, int width) {
        ListView1->setColumnWidth(column, std::max(width, 0));
    });
}

void FileList::WriteColumnWidth(platform::Registry& registry) {
    std::vector<int> widths;
    for (int column = 0; column < ListView1->columnCount(); ++column) {
        widths.push_back(ListView1->columnWidth(column));
    }
    SaveColumnWidths(registry, widths);
}

void FileList::FileListHook(QHeaderView* header, platform::Registry& registry) {
    if (header->findChild<DividerDragWatch*>() == nullptr) {
        new DividerDragWatch(header, [this, &registry] { WriteColumnWidth(registry); });
    }
}

int FileList::CompareRows(const filelist::PShellItem& row1,
                          const filelist::PShellItem& row2) const {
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

// Every other column loses its arrow, and its caption is left-aligned.
void FileList::ClearSortArrows(int column) {
    model_->clearHeaderArrows(column);
    for (int other = 0; other < ListView1->columnCount(); ++other) {
        if (other != column) {
            ListView1->setColumnAlignment(other, Qt::AlignLeft);
        }
    }
}

// The up arrow for ascending, the down arrow for descending, with the caption
// left-aligned. A column too narrow for its caption beside the arrow is
// widened, so the arrow never cuts the caption.
void FileList::SetSortArrow(int column, int direction) {
    model_->setHeaderArrow(column, direction == 0 ? Image2 : Image1);
    ListView1->setColumnAlignment(column, Qt::AlignLeft);
    const int needed = ListView1->header()->sectionSizeHint(column);
    if (ListView1->columnWidth(column) < needed) {
        ListView1->setColumnWidth(column, needed);
    }
}

void FileList::showSortArrow() {
    model_->clearHeaderArrows(SortColumn);
    SetSortArrow(SortColumn, SortDescending ? 1 : 0);
}

// --- Selection -------------------------------------------------------------------

std::vector<int> FileList::selectedRows() const {
    return platform::SelectedRows(*ListView1->selectionModel());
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
           platform::IsFolderItem(CurrentFolder.get(),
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
    QAbstractItemModel* rows = ListView1->currentView()->model();
    QModelIndex index = rows->index(row, 0);
    ListView1->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    ListView1->currentView()->scrollTo(index);
}

// The row the user works on (the current one when it is selected, else the
// first selected) was in sight before the resize: it is scrolled into sight
// once the view has laid out its items for the new size (maximising a window
// moves the items of the wrapping styles).
void FileList::keepSelectionInView(QAbstractItemView* view, const QSize& oldSize) {
    if (view != ListView1->currentView() || !view->selectionModel()->hasSelection()) {
        return;
    }
    QModelIndex index = view->currentIndex();
    if (!view->selectionModel()->isSelected(index)) {
        index = view->model()->index(selectedRows().front(), 0);
    }
    if (!QRect(QPoint(0, 0), oldSize).intersects(view->visualRect(index))) {
        return;
    }
    QMetaObject::invokeMethod(
        view,
        [view, row = QPersistentModelIndex(index)] {
            if (row.isValid()) {
                view->scrollTo(row);
            }
        },
        Qt::QueuedConnection);
}

void FileList::clearSelection() {
    ListView1->selectionModel()->clearSelection();
}

void FileList::selectPaths(const std::vector<std::string>& paths) {
    std::vector<int> rows;
    for (const std::string& path : paths) {
        if (std::optional<int> row = rowOfPath(path)) {
            rows.push_back(*row);
        }
    }
    std::sort(rows.begin(), rows.end());
    selectRows(rows);
}

void FileList::selectRows(const std::vector<int>& rows) {
    if (rows.empty()) {
        return;
    }
    selectRow(rows.front());
    QAbstractItemModel* model = ListView1->currentView()->model();
    for (size_t i = 1; i < rows.size(); ++i) {
        ListView1->selectionModel()->select(
            model->index(rows[i], 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// --- The filter -------------------------------------------------------------------

// An index outside the items (a damaged setting) shows no item: such a filter
// lists the folders only.
void FileList::ShowAppliedFilter() {
    const int mode = store_.fileFilterMode();
    ComboBox1->setCurrentIndex(mode >= 0 && mode < ComboBox1->count() ? mode : -1);
}

// Loading the file types took the filter of their settings into the store;
// the user's choice, which the combo still shows, is the one applied.
void FileList::fileTypesChanged() {
    if (ComboBox1->currentIndex() >= 0) {
        store_.setFileFilterMode(ComboBox1->currentIndex());
    } else {
        ShowAppliedFilter();
    }
    selectionToKeep_.clear();
    for (int row : selectedRows()) {
        if (static_cast<size_t>(row) < FolderItems.size()) {
            selectionToKeep_.push_back(FolderItems[static_cast<size_t>(row)]->ParsingName);
        }
    }
}

bool FileList::showAllFilesForThisStart() {
    if (store_.fileFilterMode() == kAllFiles) {
        return false;
    }
    FilterIndexToStore = ComboBox1->currentIndex();
    store_.setFileFilterMode(kAllFiles);
    ShowAppliedFilter();
    return true;
}

int FileList::filterIndexToStore() const {
    return FilterIndexToStore >= 0 ? FilterIndexToStore : ComboBox1->currentIndex();
}

void FileList::ComboBox1Click() {
    store_.setFileFilterMode(ComboBox1->currentIndex());
    FilterIndexToStore = -1;
    emit listAgainRequested();
}

void FileList::Aktualisieren1Click() {
    emit listAgainRequested();
}

// --- View styles ---------------------------------------------------------------------

void FileList::applyStoredViewStyle(ViewStyle style) {
    ListView1->setViewStyle(style);
    markViewStyle();
    SmallIconFlag = SmallIconFlagForStoredStyle(style, SmallIconFlag);
}

void FileList::restoreColumns() {
    GetColumnWidth(store_.registry());
    // A width stored in the other language may cut this language's dates.
    ListView1->setColumnWidth(kDateColumn,
                              std::max(ListView1->columnWidth(kDateColumn), dateColumnWidth()));
    FileListHook(ListView1->header(), store_.registry());
    showSortArrow();
}

void FileList::fitDateColumn() {
    ListView1->setColumnWidth(kDateColumn, dateColumnWidth());
}

void FileList::SetViewStyle(ViewStyle style, int smallIconFlag) {
    {
        UpdateLock lock(ListView1);
        ListView1->setViewStyle(style);
        SmallIconFlag = smallIconFlag;
    }
    markViewStyle();
    ListView1->update();
}

void FileList::GroeSymbole1Click() {
    SetViewStyle(ViewStyle::Icon, 0);
}

void FileList::KleineSymbole1Click() {
    SetViewStyle(ViewStyle::SmallIcon, 1);
}

void FileList::Liste1Click() {
    SetViewStyle(ViewStyle::List, 1);
}

void FileList::Details1Click() {
    SetViewStyle(ViewStyle::Report, 1);
    showSortArrow();
}

// --- The user's keys and clicks -----------------------------------------------------

// F5 lists the folder again; Backspace and Alt+Up go to its parent folder.
bool FileList::ListView1KeyDown(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_F5) {
        emit listAgainRequested();
        return false;
    }
    if ((key.key() == Qt::Key_Backspace && modifiers == Qt::NoModifier) ||
        (key.key() == Qt::Key_Up && modifiers == Qt::AltModifier)) {
        emit parentFolderRequested();
        return true;
    }
    return false;
}

void FileList::ListView1ColumnClick(int column) {
    sortByColumn(column);
    emit listAgainRequested();
}

void FileList::ListView1Click() {
    // A new choice ends a folder search's hold on the selection.
    SearchSelection.reset();
    emit filesChosen(selectedFiles());
}

void FileList::noteSearchStarted() {
    SearchSelection = selectedRows();
}

void FileList::ListView1KeyUp() {
    // A key that left the selection as it was when a folder search began
    // (Escape stopping it, the menu key) keeps the search's icons.
    if (SearchSelection && *SearchSelection == selectedRows()) {
        return;
    }
    if (ListView1->selectionModel()->hasSelection()) {
        ListView1Click();
    }
}

void FileList::ListView1DblClick() {
    const std::vector<int> selected = selectedRows();
    if (selected.empty() || static_cast<size_t>(selected.front()) >= FolderItems.size()) {
        return;
    }
    const int first = selected.front();
    const std::string path = FolderItems[static_cast<size_t>(first)]->ParsingName;
    if (isFolderRow(first)) {
        emit folderRowOpened(path);
        return;
    }
    // The desktop says why only on stderr; the user learns it here.
    if (!platform::ShellExecuteOpen(path)) {
        platform::ShowMessageBox(
            std::string(settings::PickText(state_.germanTexts(), kNoApplication)) + path,
            "Pixmarrow", platform::MessageIcon::Information);
    }
}

void FileList::ListView1Change() {
    countShown_ = true;
    emit selectionCountChanged(
        QString::number(selectedRows().size()) +
        platform::ToQString(settings::PickText(state_.germanTexts(), kObjectsSelected)));
}

}  // namespace filelist
