/*
 * Fixes a node's text, sort key and icon once, when it is built; the tooltip is instead asked of
 * the shell each time data() is called for that role.
 */
#include "foldertree/TreeNode.h"

#include <QLocale>
#include <utility>

#include "foldertree/FolderTree.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/SystemImageList.h"
#include "platform/ui/QtText.h"
#include "platform/shell/ItemQueries.h"

namespace foldertree {

TreeNode::TreeNode(std::string name, platform::ItemIdListPtr list, int imageIndex)
    : QTreeWidgetItem(kType),
      name_(std::move(name)),
      list_(std::move(list)),
      imageIndex_(imageIndex) {
    QString text = platform::ToQString(name_);
    setText(0, text);
    // Computed from the name only here: a later setText does not change the key.
    sortKey_ = QLocale().toUpper(text).toUtf8();
    if (imageIndex_ >= 0) {
        setIcon(0, platform::SystemImageList::Instance().Icon(imageIndex_));
    }
}

TreeNode* TreeNode::MakePlaceholder() {
    return new TreeNode({}, nullptr, -1);
}

bool TreeNode::operator<(const QTreeWidgetItem& other) const {
    return FolderTree::compareNodes(this, &other) < 0;
}

QVariant TreeNode::data(int column, int role) const {
    // A placeholder has no list and takes the base answer. The text(0) below also comes back
    // through here, but with the display role, so it ends in this branch and cannot recurse.
    if (role != Qt::ToolTipRole || column != 0 || !list_) {
        return QTreeWidgetItem::data(column, role);
    }
    std::shared_ptr<platform::ShellFolder> desktop = platform::SHGetDesktopFolder();
    if (!desktop) {
        return text(0);
    }
    return platform::ToQString(platform::GetItemDisplayName(desktop.get(), list_.get(), true));
}

// The static_cast relies on kType marking TreeNode items alone, hence the test before it.
TreeNode* AsTreeNode(QTreeWidgetItem* item) {
    return item && item->type() == TreeNode::kType ? static_cast<TreeNode*>(item) : nullptr;
}

const TreeNode* AsTreeNode(const QTreeWidgetItem* item) {
    return item && item->type() == TreeNode::kType ? static_cast<const TreeNode*>(item) : nullptr;
}

}  // namespace foldertree
