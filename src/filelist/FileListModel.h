#pragma once

// The rows of the file list as a virtual model: it holds only a row count and
// asks its source for a row's texts and picture by index, announcing each row
// before it asks for it, so that only rows a view shows cost any work. The
// four view styles show the same model. The header's sort arrows are the
// model's header pictures; type-ahead search is the model's match().

#include <QAbstractTableModel>
#include <QPixmap>
#include <functional>
#include <optional>

#include "filelist/FolderRows.h"

namespace filelist {

class FileListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Source {
        // The rows first to last are about to be shown (ListView1DataHint).
        std::function<void(int first, int last)> dataHint;
        // A row's caption and picture; with details its column texts too
        // (ListView1Data).
        std::function<ListItem(int row, bool details)> itemData;
        // Type-ahead (ListView1DataFind): the row found from start on.
        std::function<std::optional<int>(const QString& text, int start, bool wrap)> findItem;
        // The picture of a system image list index.
        std::function<QIcon(int imageIndex)> image;
        // The size of every item where the view gives all items one size (the
        // list's columns); an invalid size leaves it to the view.
        std::function<QSize()> uniformItemSize;
    };

    explicit FileListModel(Source source, QObject* parent = nullptr);

    // The virtual list's item count; a new count is a new listing (a reset).
    void setItemCount(int count);
    int itemCount() const { return count_; }

    // Puts the arrow on one column's header.
    void setHeaderArrow(int column, const QPixmap& arrow);
    // Takes the arrows from every column but the given one.
    void clearHeaderArrows(int keptColumn);
    bool hasHeaderArrow(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Answers the views' type-ahead (starts-with and exact searches alike, both
    // as "begins with, regardless of case") through the source.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

private:
    const ListItem& item(int row, bool details) const;

    Source source_;
    int count_ = 0;
    QPixmap arrows_[5];
    // The last row asked for: a view asks for several roles and columns of a
    // row in a row.
    mutable int cachedRow_ = -1;
    mutable bool cachedDetails_ = false;
    mutable ListItem cached_;
};

}  // namespace filelist
