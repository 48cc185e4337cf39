// The search for icons in a folder tree in the main window, offscreen: started
// from the tree's context menu and by "--search FOLDER", its order, counts and
// progress line, Escape and the Stop button in the middle, the selection and
// the close that end it; and the pane's filter through its two lists.

#include <sys/stat.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <optional>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "filelist/ListViewControl.h"
#include "icons/FoundIcon.h"
#include "icons/IconSources.h"
#include "platform/ui/SelectedRows.h"
#include "support/FileIcons.h"
#include "support/Privileges.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

// The captions of the pane's rows, in row order (of the given rows only).
std::vector<std::string> PaneRows(const QListView* pane,
                                  std::optional<std::vector<int>> rows = {}) {
    if (!rows) {
        rows.emplace();
        for (int row = 0; row < pane->model()->rowCount(); ++row) {
            rows->push_back(row);
        }
    }
    std::vector<std::string> captions;
    for (int row : *rows) {
        captions.push_back(pane->model()->index(row, 0).data().toString().toStdString());
    }
    return captions;
}

// What a record shows in the pane by: the record and whether it is a PNG image.
using Shows = std::function<bool(const icons::TFoundFile&, bool png)>;

// The same for the icons of the files read one after another (those that
// shows lets through).
std::vector<std::string> EntriesOf(const std::vector<std::string>& files, const Shows& shows = {}) {
    std::vector<std::string> rows;
    for (const std::string& file : files) {
        icons::IconCollection collection;
        pixtest::AppendFileIcons(collection, file);
        for (int entry = 0; entry < collection.IconCount; ++entry) {
            const icons::TFoundFile& found = *collection.record(entry);
            if (!shows || shows(found, found.Png)) {
                rows.push_back(icons::FoundFileCaption(found));
            }
        }
    }
    return rows;
}

class IconSearchWindowTest : public apptest::WindowTest {
protected:
    // Tree/ a.txt b.dll c.ico n.dll (no icons)
    //       lib/ library.icl, deep/ x.exe, up -> ../.. (back to Tree)
    //       locked/ (unreadable) hidden.ico
    //       z/ y.dll
    void SetUp() override {
        WindowTest::SetUp();
        tree_ = std::string(std::getenv("HOME")) + "/Tree";
        fs::create_directories(tree_ + "/lib/deep");
        fs::create_directories(tree_ + "/locked");
        fs::create_directories(tree_ + "/z");
        std::ofstream(tree_ + "/a.txt") << "text";
        const std::pair<const char*, const char*> copies[] = {
            {"grouped-x86_64.dll", "b.dll"},        {"three.ico", "c.ico"},
            {"noicons-x86_64.dll", "n.dll"},        {"library.icl", "lib/library.icl"},
            {"grouped-i686.dll", "lib/deep/x.exe"}, {"three.ico", "locked/hidden.ico"},
            {"grouped-x86_64.dll", "z/y.dll"},
        };
        for (const auto& [from, to] : copies) {
            fs::copy_file(Fixture(from), tree_ + "/" + to);
        }
        fs::create_directory_symlink("../..", tree_ + "/lib/deep/up");
        ::chmod((tree_ + "/locked").c_str(), 0);
    }

    void TearDown() override {
        ::chmod((tree_ + "/locked").c_str(), 0700);
        WindowTest::TearDown();
    }

    // The files with icons, in the order the search finds them.
    std::vector<std::string> expectedFiles() const {
        return {tree_ + "/b.dll", tree_ + "/c.ico", tree_ + "/lib/library.icl",
                tree_ + "/lib/deep/x.exe", tree_ + "/z/y.dll"};
    }

    template <typename Control = QWidget>
    Control* find(const char* name) const {
        return apptest::Find<Control>(form_.get(), name);
    }
    QListView* pane() const { return find<QListView>("ListView2"); }
    QLabel* progressLine() const { return find<QLabel>("SearchProgressLine"); }
    QToolButton* stopButton() const { return find<QToolButton>("SearchStopButton"); }
    QComboBox* sizes() const { return find<QComboBox>("PaneSizeFilter"); }
    QComboBox* depths() const { return find<QComboBox>("PaneDepthFilter"); }
    // A search runs while its Stop button shows.
    bool searchRunning() const { return !stopButton()->isHidden(); }
    // The folder the address bar shows as listed.
    std::string addressShown() const {
        return find<QComboBox>("ComboBoxEx1")->currentText().toStdString();
    }
    QAbstractItemView* fileList() const {
        return find<filelist::ListViewControl>("ListView1")->currentView();
    }

    void waitUntilEnded() { QTRY_VERIFY_WITH_TIMEOUT(!searchRunning(), 10000); }

    // The pane holds every icon of the files with icons, grouped by file in
    // walk order, and the progress line says so.
    void expectWholeTreeFound(bool unreadableCounted) {
        const std::vector<std::string> expected = EntriesOf(expectedFiles());
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(PaneRows(pane()), expected);
        EXPECT_EQ(pane()->model()->rowCount(), static_cast<int>(expected.size()));
        std::string line =
            "Suche beendet: 4 Ordner, 7 Dateien, " + std::to_string(expected.size()) + " Icons";
        if (unreadableCounted) {
            line += " (1 Ordner nicht lesbar)";
        }
        EXPECT_EQ(progressLine()->text().toStdString(), line);
        EXPECT_TRUE(stopButton()->isHidden());
    }

    // Opens folder through the address bar and searches it with the tree
    // menu's "Suchen nach Icons " (text: the item in the window's language).
    void searchFromTree(const std::string& folder,
                        const QString& text = QStringLiteral("Suchen nach Icons ")) {
        apptest::TypeAddress(form_.get(), folder);
        auto* folders = find<QTreeWidget>("TreeView1");
        QTreeWidgetItem* node = folders->currentItem();
        ASSERT_NE(node, nullptr);
        const QPoint at = folders->visualItemRect(node).center();
        chooseInMenu([&] { apptest::RightClick(folders, at); }, text);
    }

    // Clicks the item reading text in the menu that the trigger opens.
    void chooseInMenu(const std::function<void()>& trigger, const QString& text) {
        bool clicked = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            poll.stop();
            for (QAction* action : menu->actions()) {
                if (action->text() == text) {
                    clicked = apptest::ClickInOpenMenu(action);
                }
            }
            if (!clicked) {
                menu->close();
            }
        });
        poll.start();
        trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(clicked) << "no item " << text.toStdString();
    }

    // A tree of many modules, so that a search is still running when its first
    // icons show: 30 folders of 30 modules.
    std::string manyModules() const {
        const std::string root = std::string(std::getenv("HOME")) + "/Many";
        for (int folder = 0; folder < 30; ++folder) {
            const std::string path = root + "/f" + std::to_string(100 + folder);
            fs::create_directories(path);
            for (int file = 0; file < 30; ++file) {
                fs::copy_file(Fixture("grouped-x86_64.dll"),
                              path + "/m" + std::to_string(100 + file) + ".dll");
            }
        }
        return root;
    }

    // Lets events run until the pane shows icons of a search still running.
    void waitForFirstIcons() {
        QElapsedTimer timer;
        timer.start();
        while (pane()->model()->rowCount() == 0 && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        ASSERT_GT(pane()->model()->rowCount(), 0);
        ASSERT_TRUE(searchRunning()) << "the search ended before it could be stopped";
    }

    std::string tree_;
};

TEST_F(IconSearchWindowTest, TheTreesMenuSearchesTheFolderAndEverythingBelowIt) {
    pixtest::FileAccessChecked permissionsBind;
    showWindow();
    apptest::TypeAddress(form_.get(), tree_);
    auto* folders = find<QTreeWidget>("TreeView1");
    QTreeWidgetItem* node = folders->currentItem();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->text(0), QStringLiteral("Tree"));
    ASSERT_EQ(addressShown(), tree_);
    const QPoint at = folders->visualItemRect(node).center();
    chooseInMenu([&] { apptest::RightClick(folders, at); }, QStringLiteral("Suchen nach Icons "));
    EXPECT_TRUE(dialogs_.messageRequests.empty());
    waitUntilEnded();
    expectWholeTreeFound(permissionsBind.active());
    // The folder stays listed, its node selected.
    EXPECT_EQ(folders->currentItem(), node);
    EXPECT_EQ(addressShown(), tree_);
    EXPECT_GT(fileList()->model()->rowCount(), 0);
}

TEST_F(IconSearchWindowTest, TheSearchArgumentListsTheFolderAndSearchesIt) {
    pixtest::FileAccessChecked permissionsBind;
    showWindow({.path = std::nullopt, .searchFolder = tree_ + "/lib/.."});
    // The search began with the window (it may have ended while the window
    // was being shown): its progress line tells.
    EXPECT_FALSE(progressLine()->text().isEmpty());
    waitUntilEnded();
    QTreeWidgetItem* node = find<QTreeWidget>("TreeView1")->currentItem();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Tree"));
    EXPECT_EQ(addressShown(), tree_);
    expectWholeTreeFound(permissionsBind.active());
    // A missing folder has the path's message and starts nothing.
    form_->close();
    showWindow({.path = std::nullopt, .searchFolder = tree_ + "/missing"});
    EXPECT_FALSE(searchRunning());
    EXPECT_TRUE(progressLine()->text().isEmpty());
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_NE(dialogs_.messageRequests[0].text.find("/missing"), std::string::npos);
}

TEST_F(IconSearchWindowTest, EscapeAndTheStopButtonEndTheSearchKeepingItsIcons) {
    const std::string many = manyModules();
    showWindow();
    const std::function<void()> stops[] = {
        [&] {
            pane()->setFocus();
            QTest::keyClick(pane(), Qt::Key_Escape);
        },
        [&] { QTest::mouseClick(stopButton(), Qt::LeftButton); },
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(&stop == &stops[0] ? "Escape" : "Stop button");
        // In a window of the narrow size users keep, the filters keep their
        // place while the stop button and the counts show.
        form_->resize(640, form_->height());
        QCoreApplication::processEvents();
        const QRect sizesBefore = sizes()->geometry();
        const QRect depthsBefore = depths()->geometry();
        searchFromTree(many);
        EXPECT_TRUE(stopButton()->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(sizes()->geometry(), sizesBefore);
        EXPECT_EQ(depths()->geometry(), depthsBefore);
        waitForFirstIcons();
        stop();
        EXPECT_FALSE(searchRunning());
        const std::vector<std::string> shown = PaneRows(pane());
        // Nothing arrives after the stop; what was shown stays, every icon read.
        QTest::qWait(100);
        EXPECT_EQ(PaneRows(pane()), shown);
        EXPECT_TRUE(progressLine()->text().endsWith(
            QStringLiteral(", %1 Icons").arg(static_cast<qsizetype>(shown.size()))))
            << progressLine()->text().toStdString();
        EXPECT_LT(shown.size(), 900u * 3u);
        EXPECT_EQ(progressLine()->text().left(17), QStringLiteral("Suche angehalten:"));
        EXPECT_TRUE(stopButton()->isHidden());
        QCoreApplication::processEvents();
        EXPECT_EQ(sizes()->geometry(), sizesBefore);
        EXPECT_EQ(depths()->geometry(), depthsBefore);
    }
}

TEST_F(IconSearchWindowTest, ANewSelectionOrClosingTheWindowEndsTheSearch) {
    const std::string many = manyModules();
    std::ofstream(many + "/a.ico") << "";
    fs::copy_file(Fixture("three.ico"), many + "/b.ico");
    showWindow();
    searchFromTree(many);
    waitForFirstIcons();
    // A click on the icon file in the list: its icons replace the search's.
    QAbstractItemView* list = fileList();
    const QModelIndexList found = list->model()->match(
        list->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("b.ico"), 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      apptest::RowCentre(list, found[0].row()));
    QTRY_VERIFY(!searchRunning());
    QTRY_COMPARE(PaneRows(pane()), EntriesOf({many + "/b.ico"}));
    EXPECT_TRUE(progressLine()->text().isEmpty());

    searchFromTree(many);
    waitForFirstIcons();
    form_->close();
    EXPECT_FALSE(searchRunning());
}

TEST_F(IconSearchWindowTest, TheFilterNarrowsThePaneAndTheSelectionFollowsIt) {
    showWindow();
    const std::vector<std::string> files = {Fixture("images-x86_64.dll"), Fixture("three.ico")};
    apptest::ShowIconsOf(*form_, files);
    const size_t all = EntriesOf(files).size();
    ASSERT_EQ(PaneRows(pane()), EntriesOf(files));
    EXPECT_EQ(find<QLabel>("PaneSizeLabel")->text(), QStringLiteral("Größe"));
    EXPECT_EQ(find<QLabel>("PaneDepthLabel")->text(), QStringLiteral("Farbtiefe"));
    // Picks a choice as the user does: the list focused, arrow keys.
    auto choose = [](QComboBox* combo, const QString& text) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < combo->count() && combo->currentText() != text; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
        }
        ASSERT_EQ(combo->currentText(), text);
    };
    struct Case {
        const char* size;
        const char* depth;
        Shows shows;
    };
    const Case cases[] = {
        {"16 x 16", "Alle", [](const auto& f, bool) { return f.Width == 16 && f.Height == 16; }},
        {"Alle", "8 Bit", [](const auto& f, bool) { return f.Bits == 8; }},
        {"32 x 32", "1 Bit", [](const auto& f, bool) { return f.Width == 32 && f.Bits == 1; }},
        {"Alle", "PNG", [](const auto&, bool png) { return png; }},
        {"Alle", "Alle", [](const auto&, bool) { return true; }},
    };
    for (const Case& c : cases) {
        choose(sizes(), QString::fromUtf8(c.size));
        choose(depths(), QString::fromUtf8(c.depth));
        const std::vector<std::string> expected = EntriesOf(files, c.shows);
        EXPECT_EQ(PaneRows(pane()), expected) << c.size << " " << c.depth;
        EXPECT_GT(expected.size(), 0u) << c.size << " " << c.depth;
        // The strip says how many the filter lets through, when it hides some.
        const std::string count = expected.size() < all
                                      ? std::to_string(expected.size()) + " von " +
                                            std::to_string(all) + " Icons angezeigt"
                                      : std::string();
        EXPECT_EQ(find<QLabel>("PaneFilterCount")->text().toStdString(), count);
        // Select all takes the rows shown; each selected row is an icon the
        // filter lets through.
        apptest::ClickToolButtonMenuItem(find<QToolButton>("ToolButton3"),
                                         apptest::FindAction(form_.get(), "Allesmarkieren3"));
        const std::vector<int> selected = platform::SelectedRows(*pane()->selectionModel());
        EXPECT_EQ(selected.size(), expected.size());
        EXPECT_EQ(PaneRows(pane(), selected), expected);
    }
}

// A filter chosen before the search narrows the icons as they arrive.
TEST_F(IconSearchWindowTest, TheFilterNarrowsTheSearchsIconsAsTheyArrive) {
    pixtest::FileAccessChecked permissionsBind;
    showWindow();
    sizes()->setFocus();
    QTest::keyClick(sizes(), Qt::Key_Down);  // 16 x 16
    ASSERT_EQ(sizes()->currentText(), QStringLiteral("16 x 16"));
    searchFromTree(tree_);
    waitUntilEnded();
    const size_t all = EntriesOf(expectedFiles()).size();
    const std::vector<std::string> expected = EntriesOf(
        expectedFiles(),
        [](const icons::TFoundFile& file, bool) { return file.Width == 16 && file.Height == 16; });
    ASSERT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), all);
    // Every icon of the tree was read, the filter shows those of 16 x 16.
    EXPECT_EQ(find<QLabel>("PaneFilterCount")->text().toStdString(),
              std::to_string(expected.size()) + " von " + std::to_string(all) + " Icons angezeigt");
    EXPECT_EQ(PaneRows(pane()), expected);
}

TEST_F(IconSearchWindowTest, TheStripSpeaksEnglish) {
    writeLanguageFile("0\n");
    showWindow();
    EXPECT_EQ(find<QLabel>("PaneSizeLabel")->text(), QStringLiteral("Size"));
    EXPECT_EQ(find<QLabel>("PaneDepthLabel")->text(), QStringLiteral("Color depth"));
    EXPECT_EQ(sizes()->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(stopButton()->text(), QStringLiteral("Stop"));
    searchFromTree(tree_, QStringLiteral("Search for Icons "));
    waitUntilEnded();
    EXPECT_EQ(progressLine()->text().left(16), QStringLiteral("Search finished:"));
}

}  // namespace
