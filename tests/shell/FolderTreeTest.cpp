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
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ShellFixtures.h"
#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "export/SaveFileDialog.h"
#include "filelist/ListViewControl.h"
#include "foldertree/FolderTree.h"
#include "foldertree/TreeNode.h"
#include "platform/registry/Registry.h"
#include "platform/shell/ItemIdList.h"
#include "platform/ui/ScriptedDialogService.h"
#include "state/WindowState.h"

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
            tree()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        return *form_;
    }

    // Starts with path as the folder stored at the last close.
    TForm1& startAt(const std::string& path) {
        {
            platform::Registry writer(registryFile());
            EXPECT_TRUE(writer.OpenKey("Software\\Pixmarrow\\Options\\ScreenSettings", true));
            EXPECT_TRUE(writer.WriteString("startpath", path));
        }
        return start();
    }

    // The window's controls, found by name as a user finds them on screen.
    QTreeWidget* tree() const { return apptest::Find<QTreeWidget>(form_.get(), "TreeView1"); }
    QComboBox* addressBar() const { return apptest::Find<QComboBox>(form_.get(), "ComboBoxEx1"); }

    // The names the file list shows.
    std::vector<std::string> listedNames() const {
        const QAbstractItemModel* rows =
            apptest::Find<filelist::ListViewControl>(form_.get(), "ListView1")->sourceModel();
        std::vector<std::string> names;
        for (int row = 0; row < rows->rowCount(); ++row) {
            names.push_back(rows->index(row, 0).data().toString().toStdString());
        }
        return names;
    }

    // The names of the file list's selected rows.
    std::vector<std::string> selectedFileNames() const {
        auto* list = apptest::Find<filelist::ListViewControl>(form_.get(), "ListView1");
        std::vector<std::string> names;
        for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
            names.push_back(row.data().toString().toStdString());
        }
        return names;
    }

    // A node's folder, as pointing at the node shows it; a node without a
    // folder of its own shows its name.
    static std::string PathOf(const QTreeWidgetItem* node) {
        return node->data(0, Qt::ToolTipRole).toString().toStdString();
    }

    std::string makeFolder(const std::string& relative) const {
        fs::create_directories(home_ + "/" + relative);
        return home_ + "/" + relative;
    }

    // The node of a folder among the nodes read so far.
    QTreeWidgetItem* nodeAt(const std::string& path) const {
        for (QTreeWidgetItemIterator it(tree()); *it != nullptr; ++it) {
            if (AsTreeNode(*it) != nullptr && AsTreeNode(*it)->list() && PathOf(*it) == path) {
                return *it;
            }
        }
        return nullptr;
    }

    QTreeWidgetItem* homeNode() const { return tree()->topLevelItem(1); }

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
            apptest::ClickExpandArrow(tree(), node);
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
        QComboBox* bar = addressBar();
        bar->showPopup();
        QAbstractItemView* list = bar->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        QRect place = list->visualRect(list->model()->index(entry, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QCoreApplication::processEvents();
    }

    std::string selectedPath() const {
        const QTreeWidgetItem* node = selectedNode();
        return node != nullptr ? PathOf(node) : std::string();
    }

    QTreeWidgetItem* selectedNode() const {
        QList<QTreeWidgetItem*> selected = tree()->selectedItems();
        return selected.isEmpty() ? nullptr : selected.first();
    }

    // The address bar's entries.
    std::vector<std::string> addressTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < addressBar()->count(); ++i) {
            texts.push_back(addressBar()->itemText(i).toStdString());
        }
        return texts;
    }

    // The entry after the drives: the folder listed last.
    int addressSlotIndex() const { return addressBar()->count() - 1; }
    std::string addressSlot() const {
        return addressBar()->itemText(addressSlotIndex()).toStdString();
    }

    std::string home_;
    std::string volume_;
    std::unique_ptr<TForm1> form_;

private:
    std::unique_ptr<shelltest::ScopedDrives> drives_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

TEST_F(FolderTreeTest, StartRootsTheTreeAtTheDesktopAndSelectsComputer) {
    start();
    EXPECT_EQ(TopLevelNames(tree()),
              (std::vector<std::string>{"Computer", fs::path(home_).filename().string()}));
    EXPECT_EQ(selectedPath(), "Computer");
    EXPECT_TRUE(HasPlaceholder(tree()->topLevelItem(0)));

    // The address bar shows what the tree selected and listed.
    QComboBox* bar = addressBar();
    EXPECT_EQ(addressTexts(), (std::vector<std::string>{"Dateisystem", "Aaa", "Computer"}));
    ASSERT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->currentIndex(), addressSlotIndex());
    EXPECT_EQ(bar->currentText().toStdString(), "Computer");
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(bar->itemIcon(i).isNull()) << i;
        EXPECT_EQ(bar->itemData(i, foldertree::FolderTree::AddressIndentRole).toInt(), 1);
    }
}

// The root's name is the window's language: the address bar's drive entry,
// the first listing's row and the tree's node under Computer.
TEST_F(FolderTreeTest, TheRootIsNamedInTheWindowsLanguage) {
    for (const char* language : {"0", "1"}) {
        writeLanguageFile(language);
        const std::string root = language[0] == '0' ? "File System" : "Dateisystem";
        start();
        EXPECT_EQ(addressTexts().at(0), root) << language;
        const std::vector<std::string> rows = listedNames();
        EXPECT_NE(std::find(rows.begin(), rows.end(), root), rows.end()) << language;
        QTreeWidgetItem* computer = tree()->topLevelItem(0);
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
    apptest::ClickExpandArrow(this->tree(), tree);
    ASSERT_FALSE(tree->isExpanded());
    clickOpen(tree);
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"with", "without"}));
}

TEST_F(FolderTreeTest, EnumerationOrderAtTheTopAndUnderComputerSortedTextBelow) {
    makeFolder("sort/b");
    makeFolder("sort/ABD");
    makeFolder("sort/abc");
    start();
    QTreeWidgetItem* computer = tree()->topLevelItem(0);
    clickOpen(computer);
    EXPECT_EQ(ChildNames(computer), (std::vector<std::string>{"Dateisystem", "Aaa"}));
    EXPECT_EQ(TopLevelNames(tree())[0], "Computer");
    QTreeWidgetItem* sort = expandTo("sort");
    ASSERT_TRUE(sort);
    EXPECT_EQ(ChildNames(sort), (std::vector<std::string>{"abc", "ABD", "b"}));
}

TEST_F(FolderTreeTest, OpenSearchNodeExpandsThePathAndListsIt) {
    std::string target = makeFolder("deep/er/est");
    startAt(target);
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
    startAt(parent + "/missing");
    for (const std::string& folder : {std::string("/"), home_ + "/deep", parent}) {
        QTreeWidgetItem* node = nodeAt(folder);
        ASSERT_TRUE(node) << folder;
        EXPECT_TRUE(node->isExpanded()) << folder;
    }
    EXPECT_EQ(tree()->selectedItems(), QList<QTreeWidgetItem*>{tree()->topLevelItem(0)});
    EXPECT_EQ(addressSlot(), "Computer");
}

TEST_F(FolderTreeTest, OpenSearchNodeOpensTheRoot) {
    startAt("/");
    EXPECT_EQ(selectedPath(), "/");
    EXPECT_EQ(selectedNode()->text(0).toStdString(), "Dateisystem");
    EXPECT_EQ(addressSlot(), "/");
}

TEST_F(FolderTreeTest, StoredStartPathIsOpenedAtStart) {
    std::string target = makeFolder("start/here");
    startAt(target);
    EXPECT_EQ(selectedPath(), target);
    EXPECT_EQ(addressSlot(), target);
}

TEST_F(FolderTreeTest, AddressSlotFollowsEveryListing) {
    std::string first = makeFolder("one");
    std::string second = makeFolder("two");
    start();
    expandTo("one");
    QComboBox* bar = addressBar();
    for (const std::string& path : {first, second}) {
        QTreeWidgetItem* node = nodeAt(path);
        ASSERT_TRUE(node) << path;
        tree()->scrollToItem(node);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                          tree()->visualItemRect(node).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(selectedPath(), path);
        EXPECT_EQ(addressSlot(), path);
        EXPECT_EQ(bar->count(), 3);
        EXPECT_EQ(bar->currentIndex(), addressSlotIndex());
        EXPECT_FALSE(bar->itemIcon(addressSlotIndex()).isNull());
        EXPECT_EQ(bar->itemData(addressSlotIndex(), foldertree::FolderTree::AddressIndentRole), 1);
    }
}

TEST_F(FolderTreeTest, ChoosingADriveEntrySelectsAndListsTheDrive) {
    start();
    chooseAddressEntry(1);
    EXPECT_EQ(selectedPath(), volume_);
    EXPECT_EQ(addressSlot(), volume_);

    // The current-folder entry itself goes nowhere.
    QTreeWidgetItem* selected = selectedNode();
    chooseAddressEntry(addressSlotIndex());
    EXPECT_EQ(selectedNode(), selected);
}

// A path typed into the address bar opens as one named on the command line:
// a folder is listed, a file's folder is listed with the file selected, and a
// missing path has its message and changes nothing. Typed texts never become
// entries.
TEST_F(FolderTreeTest, ATypedPathOpensAsOnTheCommandLine) {
    const std::string folder = makeFolder("typed/in");
    makeFolder("typed/in/sub");
    std::ofstream(folder + "/notes.txt") << "a file the filter hides";
    std::vector<platform::MessageBoxRequest> boxes;
    auto previous = platform::SetMessageBoxPresenter(
        [&](const platform::MessageBoxRequest& request) { boxes.push_back(request); });
    start();
    show();
    apptest::TypeAddress(form_.get(), folder);
    EXPECT_EQ(selectedPath(), folder);
    EXPECT_EQ(addressSlot(), folder);
    EXPECT_EQ(addressBar()->currentText().toStdString(), folder);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"sub"}));
    EXPECT_EQ(addressBar()->count(), 3);

    apptest::TypeAddress(form_.get(), home_ + "/typed/in/notes.txt");
    EXPECT_EQ(selectedPath(), folder);
    EXPECT_EQ(selectedFileNames(), (std::vector<std::string>{"notes.txt"}));
    EXPECT_TRUE(boxes.empty());

    const std::string missing = home_ + "/typed/missing";
    const std::vector<std::string> entries = addressTexts();
    const std::vector<std::string> rows = listedNames();
    apptest::TypeAddress(form_.get(), missing);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Der Pfad wurde nicht gefunden:\n" + missing);
    EXPECT_EQ(selectedPath(), folder);
    EXPECT_EQ(addressBar()->currentText().toStdString(), folder);
    EXPECT_EQ(addressTexts(), entries);
    EXPECT_EQ(listedNames(), rows);
    EXPECT_EQ(selectedFileNames(), (std::vector<std::string>{"notes.txt"}));
    platform::SetMessageBoxPresenter(previous);
}

TEST_F(FolderTreeTest, ClickF5AndEnterListTheSelectionButKeyMovesDoNot) {
    std::string folder = makeFolder("clicked");
    start();
    show();
    QTreeWidget* tree = this->tree();
    homeNode()->setExpanded(true);
    QTreeWidgetItem* node = nodeAt(folder);
    ASSERT_TRUE(node);

    tree->setFocus();
    tree->setCurrentItem(node);
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(selectedPath(), folder);
    EXPECT_EQ(addressSlot(), "Computer");
    QTest::keyClick(tree, Qt::Key_F5);
    EXPECT_EQ(addressSlot(), folder);
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(tree, Qt::Key_Up);
        ASSERT_EQ(addressSlot(), folder);
        QTest::keyClick(tree, enter);
        EXPECT_NE(addressSlot(), folder) << enter;
        EXPECT_EQ(addressSlot(), selectedPath()) << enter;
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_F5);
        ASSERT_EQ(addressSlot(), folder);
    }

    QTreeWidgetItem* home = homeNode();
    QPoint centre = tree->visualItemRect(home).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(selectedPath(), home_);
    EXPECT_EQ(addressSlot(), home_);

    // A click on an expand button expands that node and lists the selection
    // again (a folder made since shows), which stays where it was.
    QTreeWidgetItem* volumes = nodeAt(home_ + "/volumes");
    ASSERT_TRUE(volumes);
    ASSERT_FALSE(volumes->isExpanded());
    makeFolder("made-since");
    const std::vector<std::string> before = listedNames();
    ASSERT_EQ(std::find(before.begin(), before.end(), "made-since"), before.end());
    QRect row = tree->visualItemRect(volumes);
    QPoint button(row.left() - tree->indentation() / 2, row.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, button);
    EXPECT_TRUE(volumes->isExpanded());
    EXPECT_EQ(selectedPath(), home_);
    const std::vector<std::string> after = listedNames();
    EXPECT_NE(std::find(after.begin(), after.end(), "made-since"), after.end());

    QMouseEvent overNode(QEvent::MouseMove, centre, tree->viewport()->mapToGlobal(centre),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &overNode);
    EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::PointingHandCursor);
    QPoint empty(5, tree->viewport()->height() - 2);
    ASSERT_EQ(tree->itemAt(empty), nullptr);
    QMouseEvent overNothing(QEvent::MouseMove, empty, tree->viewport()->mapToGlobal(empty),
                            Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &overNothing);
    EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::ArrowCursor);
}

// The folder stored at close is the one listed, not a node a key moved to.
TEST_F(FolderTreeTest, TheListedFolderIsStoredAsTheStartFolder) {
    const std::string listed = makeFolder("listed");
    makeFolder("only-highlighted");
    startAt(listed);
    show();
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_Down);
    ASSERT_EQ(selectedPath(), home_ + "/only-highlighted");
    form_->close();
    platform::Registry reader(registryFile());
    ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\Pixmarrow\\Options\\ScreenSettings"));
    EXPECT_EQ(reader.ReadString("startpath"), listed);
}

// Backspace and Alt+Up in the file list list the parent folder, its node
// selected in the tree; at a top-level node they do nothing.
TEST_F(FolderTreeTest, BackspaceAndAltUpInTheFileListGoToTheParentFolder) {
    const std::string deep = makeFolder("up/from/here");
    startAt(deep);
    show();
    auto* list = apptest::Find<filelist::ListViewControl>(form_.get(), "ListView1");
    QAbstractItemView* view = list->currentView();
    view->setFocus();
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Up, Qt::AltModifier}};
    std::string expected = deep;
    for (int step = 0; step < 4; ++step) {
        const auto& [key, modifiers] = keys[static_cast<size_t>(step % 2)];
        QTest::keyClick(view, key, modifiers);
        expected = fs::path(expected).parent_path().string();
        EXPECT_EQ(selectedPath(), expected) << step;
        EXPECT_EQ(addressSlot(), expected) << step;
        const std::vector<std::string> rows = listedNames();
        const std::string child = fs::path(deep).lexically_relative(expected).begin()->string();
        EXPECT_NE(std::find(rows.begin(), rows.end(), child), rows.end()) << step;
        EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty()) << step;
    }

    tree()->setCurrentItem(tree()->topLevelItem(0));
    QTest::keyClick(tree(), Qt::Key_Return);
    ASSERT_EQ(addressSlot(), "Computer");
    const std::vector<std::string> rows = listedNames();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(selectedPath(), "Computer");
    EXPECT_EQ(addressSlot(), "Computer");
    EXPECT_EQ(listedNames(), rows);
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
    apptest::ClickExpandArrow(tree(), node);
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
    std::string result =
        iconexport::BrowseDirectory(form.findChild<state::WindowState*>()->germanTexts(), "");
    EXPECT_EQ(result, chosen);
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].title, "Ordner bestimmen");
    EXPECT_EQ(dialogs.folderRequests[0].initialFolder, installDir().string());

    // In English, at the next start.
    stop();
    writeLanguageFile("0");
    TForm1& english = start();
    result = iconexport::BrowseDirectory(english.findChild<state::WindowState*>()->germanTexts(),
                                         chosen);
    // Cancelled: no folder.
    EXPECT_EQ(result, "");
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
    start();
    show();
    QComboBox* bar = addressBar();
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
    startAt(target);
    show();
    ASSERT_EQ(apptest::Find(form_.get(), "Panel3")->width(), 185);
    QTreeWidgetItem* deepest = selectedNode();
    ASSERT_TRUE(deepest);
    ASSERT_EQ(selectedPath(), target);
    QCoreApplication::processEvents();

    // The name is drawn whole; a scroll bar reaches it.
    QTreeWidget* tree = this->tree();
    QRect row = tree->visualItemRect(deepest);
    int nameWidth = tree->fontMetrics().horizontalAdvance(deepest->text(0));
    EXPECT_GT(row.width(), nameWidth);
    EXPECT_GT(tree->horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(tree->horizontalScrollBar()->isVisible());
    // The listed node is shown whole: its row in view, its name from its
    // start to its end (the pane is wide enough for the name alone).
    QCoreApplication::processEvents();
    const QRect shown = tree->visualItemRect(deepest);
    EXPECT_TRUE(tree->viewport()->rect().contains(shown.topLeft()));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), tree->viewport()->height());
    EXPECT_GT(tree->horizontalScrollBar()->value(), 0);
    EXPECT_LE(shown.left() + tree->iconSize().width() + nameWidth, tree->viewport()->width());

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
