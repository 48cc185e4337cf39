#pragma once

// The icon pane as a virtual model: a row count and, per row, what the icon
// collection holds at that index (the entry line's caption and the 64 x 64
// pane picture). The model keeps no row data of its own.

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

    const icons::IconCollection& icons_;
    int count_ = 0;
    QFont captionFont_;
    // Measures captions; made once per font, since the view asks every row's
    // size when it lays out the pane.
    QFontMetrics captionMetrics_{QFont()};
};

}  // namespace iconpane
