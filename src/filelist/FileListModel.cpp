/*
 * Answers the views out of callbacks: the texts and pictures of a row go through item(), which
 * announces the row, fetches it and keeps it until another row or more detail is wanted.
 * setItemCount begins a new listing and drops the kept row, so it has to be called when the
 * source's rows change. The header arrows are held here, apart from the rows, and outlast such a
 * reset.
 */
#include "filelist/FileListModel.h"

#include <QIcon>

#include "filelist/RowOrder.h"
#include "platform/ui/QtText.h"

namespace filelist {

namespace {

bool IsRightAligned(int column) {
    return column == kSizeColumn || column == kAttributeColumn;
}

}  // namespace

FileListModel::FileListModel(Source source, QObject* parent)
    : QAbstractTableModel(parent), source_(std::move(source)) {}

// The kept row goes inside the reset because its number may now mean another object. A cachedRow_
// of -1 is enough to make item() fetch again, whatever cachedDetails_ says, and a negative count
// is taken as 0.
void FileListModel::setItemCount(int count) {
    beginResetModel();
    count_ = std::max(count, 0);
    cachedRow_ = -1;
    cached_ = ListItem{};
    endResetModel();
}

void FileListModel::setHeaderArrow(int column, const QPixmap& arrow) {
    if (column < 0 || column >= kColumnCount) {
        return;
    }
    arrows_[column] = arrow;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void FileListModel::clearHeaderArrows(int keptColumn) {
    for (int column = 0; column < kColumnCount; ++column) {
        // Only a column that loses an arrow is announced; a keptColumn outside the range, such as
        // -1, clears them all.
        if (column != keptColumn && !arrows_[column].isNull()) {
            arrows_[column] = QPixmap();
            emit headerDataChanged(Qt::Horizontal, column, column);
        }
    }
}

bool FileListModel::hasHeaderArrow(int column) const {
    return column >= 0 && column < kColumnCount && !arrows_[column].isNull();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// An item fetched with details also serves a request without them, but not the reverse: after
// item(3, false), item(3, true) fetches row 3 again. The hint goes first so that the source can
// complete the row before it is read. The reference is to the one cached item, which the next
// fetch overwrites.
const ListItem& FileListModel::item(int row, bool details) const {
    if (row != cachedRow_ || (details && !cachedDetails_)) {
        if (source_.dataHint) {
            source_.dataHint(row, row);
        }
        cached_ = source_.itemData ? source_.itemData(row, details) : ListItem{};
        cachedRow_ = row;
        cachedDetails_ = details;
    }
    return cached_;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole: {
            const ListItem& row = item(index.row(), column > 0);
            if (column == kNameColumn) {
                return platform::ToQString(row.caption);
            }
            // The texts begin at column 1, so column 3 reads columns[2]; an item with fewer texts
            // leaves the cell empty.
            size_t text = static_cast<size_t>(column - 1);
            return text < row.columns.size() ? platform::ToQString(row.columns[text]) : QString();
        }
        case Qt::DecorationRole:
            if (column == kNameColumn && source_.image) {
                return source_.image(item(index.row(), false).imageIndex);
            }
            return {};
        case Qt::SizeHintRole:
            if (column == kNameColumn && source_.uniformItemSize) {
                if (QSize size = source_.uniformItemSize(); size.isValid()) {
                    return size;
                }
            }
            return {};
        case Qt::TextAlignmentRole:
            // The name is placed by the view style (centred under a large
            // icon); the other columns as their column is aligned.
            if (column == kNameColumn) {
                return {};
            }
            return QVariant::fromValue((IsRightAligned(column) ? Qt::AlignRight : Qt::AlignLeft) |
                                       Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the arrow is answered here; ListViewControl's proxy gives the captions and passes this
    // role through.
    if (orientation == Qt::Horizontal && role == Qt::DecorationRole && section >= 0 &&
        section < kColumnCount && !arrows_[section].isNull()) {
        return arrows_[section];
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

// At most one index comes back, whatever hits asks for, and a row outside the count is taken as
// not found.
QModelIndexList FileListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int /*hits*/, Qt::MatchFlags flags) const {
    const auto kind = static_cast<Qt::MatchFlag>(flags.toInt() & Qt::MatchTypeMask);
    if (role != Qt::DisplayRole || (kind != Qt::MatchStartsWith && kind != Qt::MatchExactly) ||
        !source_.findItem || count_ == 0) {
        return {};
    }
    int from = start.isValid() ? start.row() : 0;
    std::optional<int> found =
        source_.findItem(value.toString(), from, flags.testFlag(Qt::MatchWrap));
    if (!found || *found < 0 || *found >= count_) {
        return {};
    }
    return {index(*found, start.isValid() ? start.column() : 0)};
}

}  // namespace filelist
