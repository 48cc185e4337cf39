#pragma once

// A list view with the four view styles of the file list: large icons, small
// icons, list, and details (report). The rows come from a model set by the
// file list; the columns (caption, width, alignment) belong to the control, as
// they do in a list view, so the captions stay when the model changes. The
// icon styles show column 0; the details style shows every column under a
// header. Both presentations share one selection.

#include <QAbstractItemView>
#include <QStackedWidget>
#include <vector>

class QAbstractItemModel;
class QHeaderView;
class QItemSelectionModel;
class QListView;
class QStandardItemModel;
class QTreeView;

namespace filelist {

// The view style codes, in the order of the stored setting "viewstyle".
enum class ViewStyle { Icon = 0, SmallIcon = 1, List = 2, Report = 3 };

// The small-icon flag after the stored view style is taken at start: details
// take the small icons as the details command does; the other styles keep the
// flag (unlike the large-icon command, which sets 0).
inline int SmallIconFlagForStoredStyle(ViewStyle style, int smallIconFlag) {
    return style == ViewStyle::Report ? 1 : smallIconFlag;
}

class ListViewControl : public QStackedWidget {
    Q_OBJECT

public:
    explicit ListViewControl(QWidget* parent = nullptr);
    ~ListViewControl() override;

    // The rows; nullptr gives back the control's empty model.
    void setSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* sourceModel() const;

    void addColumn(const QString& caption, int width, Qt::Alignment alignment);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    QString columnCaption(int column) const;
    void setColumnCaption(int column, const QString& caption);
    Qt::Alignment columnAlignment(int column) const;
    // The alignment of the column's header caption.
    void setColumnAlignment(int column, Qt::Alignment alignment);
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

    ViewStyle viewStyle() const { return style_; }
    void setViewStyle(ViewStyle style);

    void setSelectionMode(QAbstractItemView::SelectionMode mode);
    QItemSelectionModel* selectionModel() const;
    // The presentation of the current style.
    QAbstractItemView* currentView() const;
    QListView* iconView() const { return iconView_; }
    QTreeView* reportView() const { return reportView_; }
    QHeaderView* header() const;

private:
    class CaptionModel;
    struct Column {
        QString caption;
        int width;
        Qt::Alignment alignment;
    };

    void applyColumnWidths();

    std::vector<Column> columns_;
    QStandardItemModel* emptyModel_;
    CaptionModel* captions_;
    QListView* iconView_;
    QTreeView* reportView_;
    QItemSelectionModel* selection_;
    ViewStyle style_ = ViewStyle::List;
};

}  // namespace filelist
