/*
 * Sits between the popup's view and the delegate that view had before, shifting what is painted
 * and widening the size hint by the same indent.
 */
#include "foldertree/AddressIndent.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>

namespace foldertree {

// inner_ has to be read before the body installs this delegate; read afterwards it would be this
// object, and paint would call itself endlessly.
AddressIndentDelegate::AddressIndentDelegate(QComboBox* comboBox, int indentRole)
    : QStyledItemDelegate(comboBox),
      inner_(comboBox->view()->itemDelegate()),
      indentRole_(indentRole) {
    // Set on the view, not the combo box: the combo box's delegate stays its
    // child and keeps drawing.
    comboBox->view()->setItemDelegate(this);
}

int AddressIndentDelegate::indentOf(const QModelIndex& index) const {
    // A missing or negative level counts as 0; level 2 gives 20 pixels.
    return std::max(index.data(indentRole_).toInt(), 0) * kIndentWidth;
}

void AddressIndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    QStyleOptionViewItem moved = option;
    // Only the left edge moves, so the entry gets narrower and keeps its right edge.
    moved.rect.setLeft(option.rect.left() + indentOf(index));
    if (inner_ != nullptr) {
        inner_->paint(painter, moved, index);
    } else {
        QStyledItemDelegate::paint(painter, moved, index);
    }
}

QSize AddressIndentDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    QSize size = inner_ != nullptr ? inner_->sizeHint(option, index)
                                   : QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + indentOf(index), size.height()};
}

}  // namespace foldertree
