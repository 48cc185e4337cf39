#pragma once

// The icon pane as a virtual model over the icon collection: of the first
// item-count entries, those the pane's filter lets through, in entry order.
// Per row it shows what the collection holds for that entry (the entry line's
// caption and the 64 x 64 pane picture); the model keeps only the entries'
// indexes.

#include <QAbstractListModel>
#include <QFont>
#include <QFontMetrics>
#include <functional>
#include <vector>

#include "iconpane/PaneRows.h"
#include "icons/IconSources.h"

namespace iconpane {

class IconPaneModel final : public QAbstractListModel {
    Q_OBJECT

public:
    explicit IconPaneModel(const icons::IconCollection& icons, QObject* parent = nullptr);

    // The pane's item count; a new count is a refill (a reset, which empties
    // the selection).
    void setItemCount(int count);
    int itemCount() const { return count_; }
    // More entries for the pane: the rows of the new ones are added after the
    // others (no reset: the selection and the scroll position stay). A count
    // below the present one is a refill.
    void growTo(int count);

    // A new filter is a refill.
    void setFilter(const PaneFilter& filter);
    const PaneFilter& filter() const { return filter_; }
    // The entry shown in a row, or -1.
    int entryOfRow(int row) const;

    // The pane's caption font: the size of a tile follows its caption in it,
    // so that the view lays out the rows without drawing their pictures.
    void setCaptionFont(const QFont& font);

    // ListView2Data: the row's record, caption and image index.
    std::optional<PaneRow> rowData(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // What dragging rows out of the pane carries: dragData of the dragged rows
    // (set by the window; without it rows cannot be dragged). The view's drag
    // asks mimeData for it.
    std::function<QMimeData*(const std::vector<int>& rows)> dragData;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    QSize tileSize(int row) const;
    // The entries from first to count-1 that the filter lets through.
    std::vector<int> shownEntries(int first, int count) const;

    const icons::IconCollection& icons_;
    int count_ = 0;
    PaneFilter filter_;
    std::vector<int> shown_;  // per row, its entry
    QFont captionFont_;
    // Measures captions; made once per font, since the view asks every row's
    // size when it lays out the pane.
    QFontMetrics captionMetrics_{QFont()};
};

}  // namespace iconpane
