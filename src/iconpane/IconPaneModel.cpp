/*
 * Turns the icon collection into list rows for a Qt view, fetching captions and pictures only when
 * the view asks. shown_ maps each row to its entry in FoundIcons, while count_ is the number of
 * entries considered before filtering, so the two differ once a filter hides something. Refills
 * and growth rebuild or extend shown_ through shownEntries, and row queries go back through
 * entryOfRow. Records must be in the collection before the count is raised, since growTo looks
 * only at entries from count_ on.
 */
#include "iconpane/IconPaneModel.h"

#include <QFontMetrics>
#include <QPixmap>

#include "platform/shell/IconImages.h"
#include "platform/ui/QtText.h"

namespace iconpane {

namespace {

// Room around a caption and around a whole tile, in pixels.
constexpr int kCaptionMargin = 3;
constexpr int kTileMargin = 2;

}  // namespace

// The collection is held by reference and must outlive the model.
IconPaneModel::IconPaneModel(const icons::IconCollection& icons, QObject* parent)
    : QAbstractListModel(parent), icons_(icons) {}

void IconPaneModel::setItemCount(int count) {
    beginResetModel();
    count_ = std::max(count, 0);
    shown_ = shownEntries(0, count_);
    endResetModel();
}

void IconPaneModel::growTo(int count) {
    if (count < count_) {
        setItemCount(count);
        return;
    }
    // With count_ 6 and shown_ {0, 2, 5}, growTo(9) tests entries 6 to 8; if only 7 passes, it
    // becomes row 3.
    std::vector<int> added = shownEntries(count_, count);
    count_ = count;
    // Hidden entries still count as handled, so count_ has already moved on; beginInsertRows must
    // not get a last row below the first.
    if (added.empty()) {
        return;
    }
    const int first = static_cast<int>(shown_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
    shown_.insert(shown_.end(), added.begin(), added.end());
    endInsertRows();
}

void IconPaneModel::setFilter(const PaneFilter& filter) {
    filter_ = filter;
    setItemCount(count_);
}

std::vector<int> IconPaneModel::shownEntries(int first, int count) const {
    std::vector<int> entries;
    // A count beyond the records is cut to what FoundIcons holds.
    const int last = std::min(count, static_cast<int>(icons_.FoundIcons.size()));
    const bool everything = filter_.size == 0 && filter_.depth == 0;
    for (int entry = std::max(first, 0); entry < last; ++entry) {
        if (everything) {
            entries.push_back(entry);
            continue;
        }
        if (PaneFilterShows(filter_, icons_.FoundIcons[static_cast<size_t>(entry)])) {
            entries.push_back(entry);
        }
    }
    return entries;
}

int IconPaneModel::entryOfRow(int row) const {
    return row >= 0 && static_cast<size_t>(row) < shown_.size() ? shown_[static_cast<size_t>(row)]
                                                                : -1;
}

// No layout signal is sent, so the font is set before the view gets the model.
void IconPaneModel::setCaptionFont(const QFont& font) {
    captionFont_ = font;
    captionMetrics_ = QFontMetrics(font);
}

QSize IconPaneModel::tileSize(int row) const {
    const QFontMetrics& metrics = captionMetrics_;
    const icons::TFoundFile* found = icons_.record(entryOfRow(row));
    const int text =
        found ? metrics.horizontalAdvance(platform::ToQString(icons::FoundFileCaption(*found))) : 0;
    const int side = icons_.ImageList5.width();
    // With a side of 64, a caption 100 wide and 15 high gives 110 x 86; one 50 wide leaves the
    // width at 64 + 4 = 68.
    return {std::max(side, text + 2 * kCaptionMargin) + 2 * kTileMargin,
            side + kCaptionMargin + metrics.height() + 2 * kTileMargin};
}

std::optional<PaneRow> IconPaneModel::rowData(int row) const {
    const int entry = entryOfRow(row);
    if (entry < 0) {
        return std::nullopt;
    }
    return PaneRowOf(icons_.FoundIcons, entry);
}

int IconPaneModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant IconPaneModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole: {
            std::optional<PaneRow> row = rowData(index.row());
            return row ? platform::ToQString(row->caption) : QString();
        }
        case Qt::SizeHintRole:
            return tileSize(index.row());
        case Qt::DecorationRole: {
            // A row shows the pane picture of its entry.
            const gfx::ImageListBase& pictures = icons_.ImageList5;
            // Pictures are indexed by entry, not by row; an entry past the end of the list gets no
            // picture.
            const int entry = entryOfRow(index.row());
            if (entry < 0 || entry >= pictures.count()) {
                return {};
            }
            return QPixmap::fromImage(platform::ImageFromIcon(pictures.icon(entry)));
        }
        default:
            return {};
    }
}

Qt::ItemFlags IconPaneModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    const Qt::ItemFlags dragging = dragData ? Qt::ItemIsDragEnabled : Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | dragging;
}

QStringList IconPaneModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files"),
            QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")};
}

// A null result makes the view start no drag; otherwise the caller takes over the returned object.
QMimeData* IconPaneModel::mimeData(const QModelIndexList& indexes) const {
    if (!dragData) {
        return nullptr;
    }
    std::vector<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.model() == this) {
            rows.push_back(index.row());
        }
    }
    return rows.empty() ? nullptr : dragData(rows);
}

// With no move offered, the view does not remove the dragged rows after a drop.
Qt::DropActions IconPaneModel::supportedDragActions() const {
    return Qt::CopyAction;
}

}  // namespace iconpane
