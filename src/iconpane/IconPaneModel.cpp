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

IconPaneModel::IconPaneModel(const icons::IconCollection& icons, QObject* parent)
    : QAbstractListModel(parent), icons_(icons) {}

void IconPaneModel::setItemCount(int count) {
    beginResetModel();
    count_ = std::max(count, 0);
    endResetModel();
}

void IconPaneModel::setCaptionFont(const QFont& font) {
    captionFont_ = font;
    captionMetrics_ = QFontMetrics(font);
}

QSize IconPaneModel::tileSize(int row) const {
    const QFontMetrics& metrics = captionMetrics_;
    std::optional<PaneRow> data = rowData(row);
    const int text = data ? metrics.horizontalAdvance(platform::ToQString(data->caption)) : 0;
    const int side = icons_.ImageList5.width();
    return {std::max(side, text + 2 * kCaptionMargin) + 2 * kTileMargin,
            side + kCaptionMargin + metrics.height() + 2 * kTileMargin};
}

std::optional<PaneRow> IconPaneModel::rowData(int row) const {
    if (row < 0 || row >= count_) {
        return std::nullopt;
    }
    return PaneRowOf(icons_.IconEntries, row);
}

int IconPaneModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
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
            // Row i shows image i of the pane pictures.
            const gfx::ImageListBase& pictures = icons_.ImageList5;
            if (index.row() >= pictures.count()) {
                return {};
            }
            return QPixmap::fromImage(platform::ImageFromIcon(pictures.icon(index.row())));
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

Qt::DropActions IconPaneModel::supportedDragActions() const {
    return Qt::CopyAction;
}

}  // namespace iconpane
