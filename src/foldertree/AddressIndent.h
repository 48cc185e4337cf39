#pragma once

// Draws the address bar's entries with their indent: each level moves an
// entry 10 pixels to the right, as the drive entries under the computer. The
// combo box's own delegate still draws the entry, in the moved rectangle.

#include <QStyledItemDelegate>

class QComboBox;

namespace foldertree {

class AddressIndentDelegate final : public QStyledItemDelegate {
public:
    static constexpr int kIndentWidth = 10;

    // Wraps the combo box's current delegate; indentRole holds an entry's level.
    AddressIndentDelegate(QComboBox* comboBox, int indentRole);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int indentOf(const QModelIndex& index) const;

    QAbstractItemDelegate* inner_;
    int indentRole_;
};

}  // namespace foldertree
