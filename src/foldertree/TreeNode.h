#pragma once

// A node of the folder tree: the object's display name, its absolute item-ID
// list (owned, freed with the node) and its image index in the
// small system image list. A placeholder, the stand-in child of a folder not
// yet expanded, has no list, the empty text and the image index -1.

#include <QByteArray>
#include <QTreeWidgetItem>
#include <string>

#include "platform/shell/ItemIdList.h"

namespace foldertree {

class TreeNode final : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    TreeNode(std::string name, platform::ItemIdListPtr list, int imageIndex);
    static TreeNode* MakePlaceholder();

    const std::string& name() const { return name_; }
    const platform::ItemIdListPtr& list() const { return list_; }
    int imageIndex() const { return imageIndex_; }
    bool isPlaceholder() const { return imageIndex_ == -1; }

    // The text upper-cased for the current locale, as UTF-8 bytes.
    const QByteArray& sortKey() const { return sortKey_; }

    bool operator<(const QTreeWidgetItem& other) const override;
    // The tooltip is the object's full parsing name (its path), asked when
    // it is shown: a deep name the pane cuts can always be read.
    QVariant data(int column, int role) const override;

private:
    std::string name_;
    platform::ItemIdListPtr list_;
    int imageIndex_;
    QByteArray sortKey_;
};

// The node behind an item of the tree, or null for anything else.
TreeNode* AsTreeNode(QTreeWidgetItem* item);
const TreeNode* AsTreeNode(const QTreeWidgetItem* item);

}  // namespace foldertree
