// Finding tree nodes by the names the desktop gives their lists, and opening a
// stored path in the tree by expanding it one component at a time.

#include <QLocale>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <optional>

#include "app/MainWindow.h"
#include "app/TreeNode.h"
#include "platform/paths/Paths.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UpdateLock.h"
#include "shell/ShellItems.h"

namespace {

using shell::AsTreeNode;

std::string UpperText(const std::string& text) {
    return platform::ToUtf8(QLocale().toUpper(platform::ToQString(text)));
}

// A path that cannot be opened in the tree.
struct PathNotFound {};

}  // namespace

QTreeWidgetItem* TForm1::FindNodeByName(QTreeWidget* tree, const std::string& text) {
    return FindNode(tree, text, false, false);
}

QTreeWidgetItem* TForm1::FindNodeByPath(QTreeWidget* tree, const std::string& text) {
    return FindNode(tree, text, true, false);
}

QTreeWidgetItem* TForm1::FindNodeByNameNoCase(QTreeWidget* tree, const std::string& text) {
    return FindNode(tree, text, false, true);
}

QTreeWidgetItem* TForm1::FindNodeByPathNoCase(QTreeWidget* tree, const std::string& text) {
    return FindNode(tree, text, true, true);
}

// Walks every node in node order (collapsed ones included) and compares the
// name the desktop gives its list; a placeholder's name is empty. Without
// regard to case, a node whose name matches exactly wins over an earlier one
// that differs in case only: file names here may differ in case alone.
QTreeWidgetItem* TForm1::FindNode(QTreeWidget* tree, const std::string& text, bool forParsing,
                                  bool ignoreCase) {
    std::string upperText = ignoreCase ? UpperText(text) : std::string();
    QTreeWidgetItem* firstWithoutCase = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const shell::TreeNode* node = AsTreeNode(*it);
        std::string name;
        if (node && node->list()) {
            name = shell::GetItemDisplayName(DesktopFolder.get(), node->list(), forParsing);
        }
        if (name == text) {
            return *it;
        }
        if (ignoreCase && !firstWithoutCase && UpperText(name) == upperText) {
            firstWithoutCase = *it;
        }
    }
    return firstWithoutCase;
}

void TForm1::OpenSearchNode(const std::string& path) {
    std::optional<platform::UpdateLock> lock(std::in_place, TreeView1);
    try {
        // Computer first, so that the drives exist as nodes.
        if (QTreeWidgetItem* first = TreeView1->topLevelItem(0)) {
            const shell::TreeNode* firstNode = AsTreeNode(first);
            if (QTreeWidgetItem* top = FindNodeByNameNoCase(
                    TreeView1, firstNode ? firstNode->name() : std::string())) {
                top->setExpanded(true);
            }
        }
        auto openProbe = [this](const std::string& probe) {
            QTreeWidgetItem* node = FindNodeByPathNoCase(TreeView1, probe);
            if (!node) {
                throw PathNotFound{};
            }
            SelectNode(node);
            node->setExpanded(true);
        };
        if (QTreeWidgetItem* node = FindNodeByPathNoCase(TreeView1, path)) {
            SelectNode(node);
        } else {
            // Down from the drive: "/", "/home", "/home/me", ... each found
            // and expanded, which reads its children.
            const char separator = platform::kPathSeparator;
            std::string rest = path;
            std::string prefix;
            bool firstComponent = true;
            for (size_t at = rest.find(separator); at != std::string::npos;
                 at = rest.find(separator)) {
                std::string component = rest.substr(0, at);
                prefix = firstComponent ? component : prefix + separator + component;
                firstComponent = false;
                openProbe(platform::IsDrivePrefix(prefix) ? prefix + separator : prefix);
                rest.erase(0, at + 1);
            }
            openProbe(prefix + separator + rest);
        }
        // The tree paints its new state before the folder is listed.
        lock.reset();
        TreeView1Click();
    } catch (...) {
        // A component is missing (or the folder cannot be listed): the tree
        // keeps what was expanded, the first node is selected and the file
        // list keeps what it shows.
        SelectNode(TreeView1->topLevelItem(0));
    }
}
