// The main window's folder tree and address bar, offscreen, over folders made
// in the test's home folder: start-up, placeholders and expansion, the sort
// rule, opening a stored path, the current-folder slot, drive entries, the
// folder picker, input handling, and no item-ID list left behind.

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ShellFixtures.h"
#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "filelist/FileList.h"
#include "foldertree/FolderTree.h"
#include "foldertree/TreeNode.h"
#include "platform/shell/ItemIdList.h"
#include "platform/ui/ScriptedDialogService.h"

namespace {

namespace fs = std::filesystem;
using foldertree::AsTreeNode;

std::vector<std::string> ChildNames(const QTreeWidgetItem* node) {
    std::vector<std::string> names;
    for (int i = 0; i < node->childCount(); ++i) {
        names.push_back(node->child(i)->text(0).toStdString());
    }
    return names;
}

std::vector<std::string> TopLevelNames(const QTreeWidget* tree) {
    std::vector<std::string> names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        names.push_back(tree->topLevelItem(i)->text(0).toStdString());
    }
    return names;
}

bool HasPlaceholder(const QTreeWidgetItem* node) {
    const foldertree::TreeNode* child =
        node->childCount() == 1 ? AsTreeNode(node->child(0)) : nullptr;
    return child && child->isPlaceholder() && child->text(0).isEmpty() && !child->list();
}

class FolderTreeTest : public apptest::FreshHomeTest {
protected:
    void SetUp() override {
        FreshHomeTest::SetUp();
        home_ = std::getenv("HOME");
        volume_ = home_ + "/volumes/Aaa";
        fs::create_directories(volume_ + "/on-volume");
        drives_ = std::make_unique<shelltest::ScopedDrives>(std::vector<std::string>{"/", volume_});
    }

    void TearDown() override {
        tester_.reset();
        form_.reset();
        // Every node's item-ID list went with the window.
        EXPECT_EQ(platform::SHGetMalloc()->LiveBlocks(), 0u);
        drives_.reset();
        FreshHomeTest::TearDown();
    }

    void stop() {
        tester_.reset();
        form_.reset();
    }

    TForm1& start() {
        form_ = std::make_unique<TForm1>();
        tester_ = std::make_unique<QAbstractItemModelTester>(
            form_->TreeView1->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *form_;
    }

    std::string makeFolder(const std::string& relative) const {
        fs::create_directories(home_ + "/" + relative);
        return home_ + "/" + relative;
    }

    QTreeWidgetItem* nodeAt(const std::string& path) const {
        return form_->Tree->FindNodeByPath(path);
    }

    QTreeWidgetItem* homeNode() const { return form_->TreeView1->topLevelItem(1); }

    // Shows the window, so that its controls can be clicked.
    void show() const {
        if (!form_->isVisible()) {
            form_->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        }
    }

    // Expands node with a click on its expand arrow, as a user does.
    void clickOpen(QTreeWidgetItem* node) const {
        show();
        if (!node->isExpanded()) {
            apptest::ClickExpandArrow(form_->TreeView1, node);
        }
        EXPECT_TRUE(node->isExpanded()) << node->text(0).toStdString();
    }

    // The node of a folder below home, opening home and each folder on the
    // way with a click on its expand arrow.
    QTreeWidgetItem* expandTo(const std::string& relative) const {
        QTreeWidgetItem* node = homeNode();
        clickOpen(node);
        std::string path = home_;
        for (const auto& part : fs::path(relative)) {
            path += "/" + part.string();
            node = nodeAt(path);
            if (!node) {
                ADD_FAILURE() << "no node for " << path;
                return nullptr;
            }
            if (node->childCount() > 0) {
                clickOpen(node);
            }
        }
        return node;
    }

    // Opens the address bar's list and clicks its entry.
    void chooseAddressEntry(int entry) const {
        show();
        QComboBox* bar = form_->ComboBoxEx1;
        bar->showPopup();
        QAbstractItemView* list = bar->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        QRect place = list->visualRect(list->model()->index(entry, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QCoreApplication::processEvents();
    }

    std::string selectedPath() const { return form_->Tree->selectedFolderPath(); }

    QTreeWidgetItem* selectedNode() const {
        QList<QTreeWidgetItem*> selected = form_->TreeView1->selectedItems();
        return selected.isEmpty() ? nullptr : selected.first();
    }

    std::string addressSlot() const {
        return form_->ComboBoxEx1->itemText(form_->Tree->lastAddressIndex()).toStdString();
    }

    std::string home_;
    std::string volume_;
    std::unique_ptr<TForm1> form_;

private:
    std::unique_ptr<shelltest::ScopedDrives> drives_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(FolderTreeTest, StartRootsTheTreeAtTheDesktopAndSelectsComputer) {
    TForm1& form = start();
    EXPECT_EQ(TopLevelNames(form.TreeView1),
              (std::vector<std::string>{"Computer", fs::path(home_).filename().string()}));
    EXPECT_EQ(selectedPath(), "Computer");
    EXPECT_TRUE(HasPlaceholder(form.TreeView1->topLevelItem(0)));

    EXPECT_EQ(form.Tree->driveList(), (std::vector<std::string>{"Dateisystem", "Aaa", "Ordner"}));
    ASSERT_EQ(form.ComboBoxEx1->count(), 3);
    EXPECT_EQ(form.Tree->lastAddressIndex(), 2);
    EXPECT_EQ(addressSlot(), "Ordner");
    EXPECT_EQ(form.ComboBoxEx1->currentIndex(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(form.ComboBoxEx1->itemIcon(i).isNull()) << i;
        EXPECT_EQ(form.ComboBoxEx1->itemData(i, foldertree::FolderTree::AddressIndentRole).toInt(),
                  i < 2 ? 1 : 0);
    }
}

// The root's name is the window's language: the address bar's drive entry,
// the first listing's row and the tree's node under Computer.
TEST_F(FolderTreeTest, TheRootIsNamedInTheWindowsLanguage) {
    for (const char* language : {"0", "1"}) {
        writeLanguageFile(language);
        const std::string root = language[0] == '0' ? "File System" : "Dateisystem";
        TForm1& form = start();
        EXPECT_EQ(form.Tree->driveList()[0], root) << language;
        EXPECT_EQ(form.ComboBoxEx1->itemText(0).toStdString(), root) << language;
        const auto& rows = form.Files->rows();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
            return row->DisplayName == root;
        })) << language;
        QTreeWidgetItem* computer = form.TreeView1->topLevelItem(0);
        clickOpen(computer);
        EXPECT_EQ(ChildNames(computer)[0], root) << language;
        stop();
    }
}

TEST_F(FolderTreeTest, PlaceholderStandsForSubfoldersUntilTheFirstExpansion) {
    makeFolder("tree/with/child");
    makeFolder("tree/without");
    std::ofstream(home_ + "/tree/file.txt") << "files are no nodes";
    start();
    QTreeWidgetItem* tree = expandTo("tree");
    ASSERT_TRUE(tree);
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"with", "without"}));
    EXPECT_TRUE(HasPlaceholder(tree->child(0)));
    EXPECT_EQ(tree->child(1)->childCount(), 0);

    // A node is read once: collapsing and expanding again only re-sorts.
    makeFolder("tree/later");
    apptest::ClickExpandArrow(form_->TreeView1, tree);
    ASSERT_FALSE(tree->isExpanded());
    clickOpen(tree);
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"with", "without"}));
}

TEST_F(FolderTreeTest, EnumerationOrderAtTheTopAndUnderComputerSortedTextBelow) {
    makeFolder("sort/b");
    makeFolder("sort/ABD");
    makeFolder("sort/abc");
    TForm1& form = start();
    QTreeWidgetItem* computer = form.TreeView1->topLevelItem(0);
    clickOpen(computer);
    EXPECT_EQ(ChildNames(computer), (std::vector<std::string>{"Dateisystem", "Aaa"}));
    EXPECT_EQ(TopLevelNames(form.TreeView1)[0], "Computer");
    QTreeWidgetItem* sort = expandTo("sort");
    ASSERT_TRUE(sort);
    EXPECT_EQ(ChildNames(sort), (std::vector<std::string>{"abc", "ABD", "b"}));
}

TEST_F(FolderTreeTest, OpenSearchNodeExpandsThePathAndListsIt) {
    std::string target = makeFolder("deep/er/est");
    TForm1& form = start();
    form.Tree->OpenSearchNode(target);
    EXPECT_EQ(selectedPath(), target);
    EXPECT_EQ(addressSlot(), target);
    for (const std::string& folder :
         {std::string("/"), home_, home_ + "/deep", home_ + "/deep/er"}) {
        QTreeWidgetItem* node = nodeAt(folder);
        ASSERT_TRUE(node) << folder;
        EXPECT_TRUE(node->isExpanded()) << folder;
    }
}

TEST_F(FolderTreeTest, OpenSearchNodeStopsAtAMissingFolderAndListsNothing) {
    std::string parent = makeFolder("deep/er");
    TForm1& form = start();
    form.Tree->OpenSearchNode(parent + "/missing");
    for (const std::string& folder : {std::string("/"), home_ + "/deep", parent}) {
        QTreeWidgetItem* node = nodeAt(folder);
        ASSERT_TRUE(node) << folder;
        EXPECT_TRUE(node->isExpanded()) << folder;
    }
    EXPECT_EQ(form.TreeView1->selectedItems(),
              QList<QTreeWidgetItem*>{form.TreeView1->topLevelItem(0)});
    EXPECT_EQ(addressSlot(), "Ordner");
}

TEST_F(FolderTreeTest, OpenSearchNodeOpensTheRoot) {
    TForm1& form = start();
    form.Tree->OpenSearchNode("/");
    EXPECT_EQ(selectedPath(), "/");
    EXPECT_EQ(selectedNode()->text(0).toStdString(), "Dateisystem");
    EXPECT_EQ(addressSlot(), "/");
}

TEST_F(FolderTreeTest, StoredStartPathIsOpenedAtStart) {
    std::string target = makeFolder("start/here");
    {
        platform::Registry writer(registryFile());
        ASSERT_TRUE(writer.OpenKey("Software\\Pixmarrow\\Options\\ScreenSettings", true));
        ASSERT_TRUE(writer.WriteString("startpath", target));
    }
    start();
    EXPECT_EQ(selectedPath(), target);
    EXPECT_EQ(addressSlot(), target);
}

TEST_F(FolderTreeTest, AddressSlotFollowsEveryListing) {
    std::string first = makeFolder("one");
    std::string second = makeFolder("two");
    TForm1& form = start();
    expandTo("one");
    for (const std::string& path : {first, second}) {
        form.TreeView1->setCurrentItem(nodeAt(path));
        form.TreeView1Click();
        EXPECT_EQ(addressSlot(), path);
        EXPECT_EQ(form.ComboBoxEx1->count(), 3);
        EXPECT_EQ(form.ComboBoxEx1->currentIndex(), form.Tree->lastAddressIndex());
        EXPECT_FALSE(form.ComboBoxEx1->itemIcon(form.Tree->lastAddressIndex()).isNull());
        EXPECT_EQ(form.ComboBoxEx1->itemData(form.Tree->lastAddressIndex(),
                                             foldertree::FolderTree::AddressIndentRole),
                  1);
    }
}

TEST_F(FolderTreeTest, ChoosingADriveEntrySelectsAndListsTheDrive) {
    TForm1& form = start();
    chooseAddressEntry(1);
    EXPECT_EQ(selectedPath(), volume_);
    EXPECT_EQ(addressSlot(), volume_);

    // The current-folder entry itself goes nowhere.
    QTreeWidgetItem* selected = selectedNode();
    chooseAddressEntry(form.Tree->lastAddressIndex());
    EXPECT_EQ(selectedNode(), selected);
}

TEST_F(FolderTreeTest, ClickAndF5ListTheSelectionButKeyMovesDoNot) {
    std::string folder = makeFolder("clicked");
    TForm1& form = start();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    homeNode()->setExpanded(true);
    QTreeWidgetItem* node = nodeAt(folder);
    ASSERT_TRUE(node);

    form.TreeView1->setCurrentItem(node);
    EXPECT_EQ(addressSlot(), "Ordner");
    QTest::keyClick(form.TreeView1, Qt::Key_F5);
    EXPECT_EQ(addressSlot(), folder);

    QTreeWidgetItem* home = homeNode();
    QPoint centre = form.TreeView1->visualItemRect(home).center();
    QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(selectedPath(), home_);
    EXPECT_EQ(addressSlot(), home_);

    // A click on an expand button expands that node and lists the selection
    // again, which stays where it was.
    QTreeWidgetItem* volumes = nodeAt(home_ + "/volumes");
    ASSERT_TRUE(volumes);
    ASSERT_FALSE(volumes->isExpanded());
    form.Pane->rows().setItemCount(5);
    QRect row = form.TreeView1->visualItemRect(volumes);
    QPoint button(row.left() - form.TreeView1->indentation() / 2, row.center().y());
    QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(volumes->isExpanded());
    EXPECT_EQ(selectedPath(), home_);
    EXPECT_EQ(form.Pane->rows().itemCount(), 0);

    QMouseEvent overNode(QEvent::MouseMove, centre, form.TreeView1->viewport()->mapToGlobal(centre),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.TreeView1->viewport(), &overNode);
    EXPECT_EQ(form.TreeView1->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QPoint empty(5, form.TreeView1->viewport()->height() - 2);
    ASSERT_EQ(form.TreeView1->itemAt(empty), nullptr);
    QMouseEvent overNothing(QEvent::MouseMove, empty,
                            form.TreeView1->viewport()->mapToGlobal(empty), Qt::NoButton,
                            Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.TreeView1->viewport(), &overNothing);
    EXPECT_EQ(form.TreeView1->viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FolderTreeTest, AFolderGoneBeforeItsExpansionEndsWithoutChildrenOrErrorBox) {
    makeFolder("gone/sub");
    std::vector<platform::MessageBoxRequest> boxes;
    auto previous = platform::SetMessageBoxPresenter(
        [&](const platform::MessageBoxRequest& request) { boxes.push_back(request); });
    start();
    clickOpen(homeNode());
    QTreeWidgetItem* node = nodeAt(home_ + "/gone");
    ASSERT_TRUE(node);
    ASSERT_TRUE(HasPlaceholder(node));
    fs::remove_all(home_ + "/gone");
    apptest::ClickExpandArrow(form_->TreeView1, node);
    EXPECT_EQ(node->childCount(), 0);
    EXPECT_TRUE(boxes.empty());
    platform::SetMessageBoxPresenter(previous);
}

TEST_F(FolderTreeTest, BrowseDirectoryAnsweredAndCancelled) {
    std::string chosen = makeFolder("chosen");
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped(dialogs);
    TForm1& form = start();

    dialogs.folderAnswers.push_back(chosen);
    std::string result = "before";
    form.BrowseDirectory(result, "");
    EXPECT_EQ(result, chosen);
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].title, "Ordner bestimmen");
    EXPECT_EQ(dialogs.folderRequests[0].initialFolder, installDir().string());

    form.State->setGermanTexts(0);
    result = "before";
    form.BrowseDirectory(result, chosen);
    EXPECT_EQ(result, "before");
    EXPECT_EQ(dialogs.folderRequests.at(1).title, "Search folder");
    EXPECT_EQ(dialogs.folderRequests.at(1).initialFolder, chosen);
}

// The left edge of the picture and text drawn in row of the list's picture:
// past the entry's own background, which starts at the indent, the first
// column with another colour.
int DrawnLeft(const QImage& picture, const QRect& row) {
    const int y = row.center().y();
    const int right = std::min(row.right(), picture.width() - 1) - 2;
    const QRgb background = picture.pixel(right, y);
    int x = row.left();
    while (x < right && picture.pixel(x, y) != background) {
        ++x;
    }
    for (; x < right; ++x) {
        for (int dy = -4; dy <= 4; ++dy) {
            if (picture.pixel(x, y + dy) != background) {
                return x;
            }
        }
    }
    return -1;
}

TEST_F(FolderTreeTest, AddressBarDrawsTheDriveEntriesIndented) {
    TForm1& form = start();
    show();
    QComboBox* bar = form.ComboBoxEx1;
    bar->setCurrentIndex(0);
    bar->showPopup();
    QAbstractItemView* list = bar->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Entry 1 ("Aaa", a drive: indent 1), not selected, drawn as it is and
    // drawn once more with its indent taken away.
    ASSERT_EQ(bar->itemData(1, foldertree::FolderTree::AddressIndentRole).toInt(), 1);
    QRect row = list->visualRect(list->model()->index(1, 0));
    int indented = DrawnLeft(list->viewport()->grab().toImage(), row);
    bar->setItemData(1, 0, foldertree::FolderTree::AddressIndentRole);
    list->viewport()->repaint();
    int flush = DrawnLeft(list->viewport()->grab().toImage(), row);
    ASSERT_GE(flush, 0);
    EXPECT_EQ(indented - flush, 10);
    bar->hidePopup();
}

TEST_F(FolderTreeTest, DeepNamesCanBeReadInTheTreePane) {
    std::string target =
        makeFolder("a-rather-long-folder-name/another-long-folder-name/the-deepest-folder-name");
    TForm1& form = start();
    show();
    ASSERT_EQ(form.Panel3->width(), 185);
    form.Tree->OpenSearchNode(target);
    QTreeWidgetItem* deepest = selectedNode();
    ASSERT_TRUE(deepest);
    ASSERT_EQ(selectedPath(), target);
    QCoreApplication::processEvents();

    // The name is drawn whole; a scroll bar reaches it.
    QTreeWidget* tree = form.TreeView1;
    QRect row = tree->visualItemRect(deepest);
    int nameWidth = tree->fontMetrics().horizontalAdvance(deepest->text(0));
    EXPECT_GT(row.width(), nameWidth);
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(tree->horizontalScrollBar()->isVisible());
    // Opening and selecting deep nodes leaves the tree fully left, so the
    // upper levels stay readable.
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);

    // A sideways scroll of the user's stays while nodes are selected and
    // expanded.
    tree->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const int chosen = tree->horizontalScrollBar()->value();
    ASSERT_GT(chosen, 0);
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->horizontalScrollBar()->value(), chosen);

    // Pointing at a node shows its full path.
    tree->scrollToItem(deepest);
    QPoint at = tree->visualItemRect(deepest).topLeft() + QPoint(4, 4);
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &help);
    EXPECT_EQ(QToolTip::text().toStdString(), target);
    QToolTip::hideText();
}

}  // namespace
