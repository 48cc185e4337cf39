/*
 * Shows one model in two stacked views, a list view for three of the styles and a tree view for
 * the report. Both look at the same proxy and share one selection, so a change of style keeps the
 * selected rows, and a new source model is swapped in behind the proxy without touching the views.
 * Captions, alignments and set widths are kept in columns_; the proxy reads the first two from
 * there, and the widths are pushed to the tree view.
 */
#include "filelist/ListViewControl.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QStandardItemModel>
#include <QTreeView>

namespace filelist {

// Passes the rows through and answers the horizontal header from the
// control's columns.
class ListViewControl::CaptionModel final : public QIdentityProxyModel {
public:
    CaptionModel(const std::vector<Column>& columns, QObject* parent)
        : QIdentityProxyModel(parent), columns_(columns) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 ||
            section >= static_cast<int>(columns_.size())) {
            return QIdentityProxyModel::headerData(section, orientation, role);
        }
        if (role == Qt::DisplayRole) {
            return columns_[section].caption;
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(columns_[section].alignment | Qt::AlignVCenter);
        }
        // Other roles go on to the source model, which is how its sort arrows reach the header.
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    // Called after columns_ has changed, so that the views read the new value when the signal
    // reaches them.
    void captionChanged(int section) { emit headerDataChanged(Qt::Horizontal, section, section); }

private:
    const std::vector<Column>& columns_;
};

ListViewControl::ListViewControl(QWidget* parent)
    : QStackedWidget(parent),
      emptyModel_(new QStandardItemModel(0, 0, this)),
      captions_(new CaptionModel(columns_, this)),
      iconView_(new QListView(this)),
      reportView_(new QTreeView(this)) {
    captions_->setSourceModel(emptyModel_);
    iconView_->setModel(captions_);
    reportView_->setModel(captions_);
    // Built on the proxy and not on the source model, since a view takes only a selection model
    // that belongs to its own model. It is handed over after setModel, which gives the view a new
    // selection of its own and would undo it.
    selection_ = new QItemSelectionModel(captions_, this);
    // One selection for both presentations; the selection models the views
    // made for themselves stay their children and go with them.
    iconView_->setSelectionModel(selection_);
    reportView_->setSelectionModel(selection_);

    iconView_->setMovement(QListView::Static);
    iconView_->setResizeMode(QListView::Adjust);
    // A uniform size is measured once and used for the other items, so laying out a long listing
    // need not fetch each row.
    iconView_->setUniformItemSizes(true);
    reportView_->setRootIsDecorated(false);
    reportView_->setItemsExpandable(false);
    reportView_->setUniformRowHeights(true);
    reportView_->setAllColumnsShowFocus(true);
    // A stretched last column would not keep the width set for it.
    reportView_->header()->setStretchLastSection(false);
    reportView_->header()->setSectionsMovable(false);
    // A click on a column's caption sorts by that column; a tree view's header
    // takes clicks only while the view sorts by itself, which this one never does.
    reportView_->header()->setSectionsClickable(true);

    addWidget(iconView_);
    addWidget(reportView_);
    // Follows addWidget, as the stack can only switch to a widget it already holds.
    setViewStyle(ViewStyle::List);
}

// The caption model reads columns_, which goes before the base class takes
// the views down (and they may ask for captions on their way out).
ListViewControl::~ListViewControl() {
    iconView_->setModel(nullptr);
    reportView_->setModel(nullptr);
}

// Null puts the empty model back, so the proxy keeps a source. Sections the header makes anew
// start at its default width, hence the widths are applied again.
void ListViewControl::setSourceModel(QAbstractItemModel* model) {
    captions_->setSourceModel(model != nullptr ? model : emptyModel_);
    applyColumnWidths();
}

// Gives the empty model, not null, while no other source is set.
QAbstractItemModel* ListViewControl::sourceModel() const {
    return captions_->sourceModel();
}

void ListViewControl::addColumn(const QString& caption, int width, Qt::Alignment alignment) {
    columns_.push_back({caption, width, alignment});
    // With as many columns as columns_, the empty model lets the header show its captions before
    // there is a source.
    emptyModel_->setColumnCount(columnCount());
    applyColumnWidths();
}

QString ListViewControl::columnCaption(int column) const {
    return column >= 0 && column < columnCount() ? columns_[column].caption : QString();
}

void ListViewControl::setColumnCaption(int column, const QString& caption) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    columns_[column].caption = caption;
    captions_->captionChanged(column);
}

Qt::Alignment ListViewControl::columnAlignment(int column) const {
    return column >= 0 && column < columnCount() ? columns_[column].alignment : Qt::AlignLeft;
}

void ListViewControl::setColumnAlignment(int column, Qt::Alignment alignment) {
    if (column < 0 || column >= columnCount()) {
        return;
    }
    columns_[column].alignment = alignment;
    captions_->captionChanged(column);
}

// Read from the view, so a width the user dragged counts; columns_ keeps the last width set by
// code, and that is the one applyColumnWidths puts back.
int ListViewControl::columnWidth(int column) const {
    return reportView_->columnWidth(column);
}

void ListViewControl::setColumnWidth(int column, int width) {
    if (column >= 0 && column < columnCount()) {
        columns_[column].width = width;
        reportView_->setColumnWidth(column, width);
    }
}

void ListViewControl::applyColumnWidths() {
    for (int i = 0; i < columnCount(); ++i) {
        reportView_->setColumnWidth(i, columns_[i].width);
    }
}

void ListViewControl::setViewStyle(ViewStyle style) {
    style_ = style;
    if (style == ViewStyle::Report) {
        setCurrentWidget(reportView_);
        return;
    }
    bool large = style == ViewStyle::Icon;
    // The mode goes first because it moves properties not yet set to its own defaults; flow,
    // wrapping and movement are then set outright. Small icons and the list share ListMode with
    // 16-pixel pictures and differ only in flow.
    iconView_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    iconView_->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
    // Small icons run in rows, the list in columns; both wrap.
    iconView_->setFlow(style == ViewStyle::List ? QListView::TopToBottom : QListView::LeftToRight);
    iconView_->setWrapping(true);
    iconView_->setWordWrap(large);
    iconView_->setMovement(QListView::Static);
    setCurrentWidget(iconView_);
}

// Set on both views, so that a change of style does not change how rows can be selected.
void ListViewControl::setSelectionMode(QAbstractItemView::SelectionMode mode) {
    iconView_->setSelectionMode(mode);
    reportView_->setSelectionMode(mode);
}

QItemSelectionModel* ListViewControl::selectionModel() const {
    return selection_;
}

QAbstractItemView* ListViewControl::currentView() const {
    return style_ == ViewStyle::Report ? static_cast<QAbstractItemView*>(reportView_) : iconView_;
}

QHeaderView* ListViewControl::header() const {
    return reportView_->header();
}

}  // namespace filelist
