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
#include "filelist/FileList.h"
#include "foldertree/FolderTree.h"
#include "iconpane/IconPaneModel.h"
#include "support/Privileges.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

// "path|number" of each pane row, in row order.
std::vector<std::string> PaneRows(const TForm1& form) {
    std::vector<std::string> rows;
    for (int row = 0; row < form.Pane->rows().rowCount(); ++row) {
        std::optional<iconpane::PaneRow> data = form.ListView2Data(row);
        rows.push_back(data ? data->file.Path() + "|" + std::to_string(data->file.Number) : "?");
    }
    return rows;
}

// The same for the files read one after another.
std::vector<std::string> EntriesOf(const std::vector<std::string>& files) {
    std::vector<std::string> rows;
    for (const std::string& file : files) {
        icons::IconCollection collection;
        collection.GetAllIcons(file);
        for (const icons::TFoundFile& found : collection.FoundIcons) {
            rows.push_back(found.Path() + "|" + std::to_string(found.Number));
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

    void waitUntilEnded() { QTRY_VERIFY_WITH_TIMEOUT(!form_->Pane->searchRunning(), 10000); }

    // The pane holds every icon of the files with icons, grouped by file in
    // walk order, and the progress line says so.
    void expectWholeTreeFound(bool unreadableCounted) {
        const std::vector<std::string> expected = EntriesOf(expectedFiles());
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(PaneRows(*form_), expected);
        EXPECT_EQ(form_->Pane->icons().IconCount, static_cast<int>(expected.size()));
        std::string line =
            "Suche beendet: 4 Ordner, 7 Dateien, " + std::to_string(expected.size()) + " Icons";
        if (unreadableCounted) {
            line += " (1 Ordner nicht lesbar)";
        }
        EXPECT_EQ(form_->SearchProgressLine->text().toStdString(), line);
        EXPECT_TRUE(form_->SearchStopButton->isHidden());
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
        while (form_->Pane->rows().rowCount() == 0 && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        ASSERT_GT(form_->Pane->rows().rowCount(), 0);
        ASSERT_TRUE(form_->Pane->searchRunning()) << "the search ended before it could be stopped";
    }

    std::string tree_;
};

TEST_F(IconSearchWindowTest, TheTreesMenuSearchesTheFolderAndEverythingBelowIt) {
    pixtest::FileAccessChecked permissionsBind;
    showWindow();
    form_->OpenPathArgument(tree_);
    QTreeWidgetItem* node = form_->TreeView1->currentItem();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(form_->Tree->selectedFolderPath(), tree_);
    const QPoint at = form_->TreeView1->visualItemRect(node).center();
    chooseInMenu([&] { apptest::RightClick(form_->TreeView1, at); },
                 QStringLiteral("Suchen nach Icons "));
    EXPECT_TRUE(dialogs_.messageRequests.empty());
    waitUntilEnded();
    expectWholeTreeFound(permissionsBind.active());
    // The folder stays listed, its node selected.
    EXPECT_EQ(form_->Tree->selectedFolderPath(), tree_);
    EXPECT_FALSE(form_->Files->rows().empty());
}

TEST_F(IconSearchWindowTest, TheSearchArgumentListsTheFolderAndSearchesIt) {
    pixtest::FileAccessChecked permissionsBind;
    showWindow();
    form_->OpenSearchArgument(tree_ + "/lib/..");
    EXPECT_TRUE(form_->Pane->searchRunning());
    waitUntilEnded();
    EXPECT_EQ(form_->Tree->selectedFolderPath(), tree_);
    expectWholeTreeFound(permissionsBind.active());
    // A missing folder has the path's message and starts nothing.
    form_->OpenSearchArgument(tree_ + "/missing");
    EXPECT_FALSE(form_->Pane->searchRunning());
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_NE(dialogs_.messageRequests[0].text.find("/missing"), std::string::npos);
}

TEST_F(IconSearchWindowTest, EscapeAndTheStopButtonEndTheSearchKeepingItsIcons) {
    const std::string many = manyModules();
    showWindow();
    const std::function<void()> stops[] = {
        [&] {
            form_->ListView2->setFocus();
            QTest::keyClick(form_->ListView2, Qt::Key_Escape);
        },
        [&] { QTest::mouseClick(form_->SearchStopButton, Qt::LeftButton); },
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(&stop == &stops[0] ? "Escape" : "Stop button");
        // In a window of the narrow size users keep, the filters keep their
        // place while the stop button and the counts show.
        form_->resize(640, form_->height());
        QCoreApplication::processEvents();
        const QRect sizesBefore = form_->PaneSizeFilter->geometry();
        const QRect depthsBefore = form_->PaneDepthFilter->geometry();
        form_->OpenSearchArgument(many);
        EXPECT_TRUE(form_->SearchStopButton->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(form_->PaneSizeFilter->geometry(), sizesBefore);
        EXPECT_EQ(form_->PaneDepthFilter->geometry(), depthsBefore);
        waitForFirstIcons();
        stop();
        EXPECT_FALSE(form_->Pane->searchRunning());
        const std::vector<std::string> shown = PaneRows(*form_);
        // Nothing arrives after the stop; what was shown stays.
        QTest::qWait(100);
        EXPECT_EQ(PaneRows(*form_), shown);
        EXPECT_EQ(static_cast<int>(shown.size()), form_->Pane->icons().IconCount);
        EXPECT_LT(shown.size(), 900u * 3u);
        EXPECT_EQ(form_->SearchProgressLine->text().left(17), QStringLiteral("Suche angehalten:"));
        EXPECT_TRUE(form_->SearchStopButton->isHidden());
        QCoreApplication::processEvents();
        EXPECT_EQ(form_->PaneSizeFilter->geometry(), sizesBefore);
        EXPECT_EQ(form_->PaneDepthFilter->geometry(), depthsBefore);
    }
}

TEST_F(IconSearchWindowTest, ANewSelectionOrClosingTheWindowEndsTheSearch) {
    const std::string many = manyModules();
    std::ofstream(many + "/a.ico") << "";
    fs::copy_file(Fixture("three.ico"), many + "/b.ico");
    showWindow();
    form_->OpenSearchArgument(many);
    waitForFirstIcons();
    // A click on the icon file in the list: its icons replace the search's.
    QAbstractItemView* list = form_->ListView1->currentView();
    int row = -1;
    for (size_t i = 0; i < form_->Files->rows().size(); ++i) {
        if (form_->Files->rows()[i]->DisplayName == "b.ico") {
            row = static_cast<int>(i);
        }
    }
    ASSERT_GE(row, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, apptest::RowCentre(list, row));
    QTRY_VERIFY(!form_->Pane->searchRunning());
    QTRY_COMPARE(PaneRows(*form_), EntriesOf({many + "/b.ico"}));
    EXPECT_TRUE(form_->SearchProgressLine->text().isEmpty());

    form_->OpenSearchArgument(many);
    waitForFirstIcons();
    form_->close();
    EXPECT_FALSE(form_->Pane->searchRunning());
}

TEST_F(IconSearchWindowTest, TheFilterNarrowsThePaneAndTheSelectionFollowsIt) {
    showWindow();
    apptest::ShowIconsOf(*form_, {Fixture("images-x86_64.dll"), Fixture("three.ico")});
    const int all = form_->Pane->icons().IconCount;
    ASSERT_EQ(form_->Pane->rows().rowCount(), all);
    EXPECT_EQ(form_->PaneSizeLabel->text(), QStringLiteral("Größe"));
    EXPECT_EQ(form_->PaneDepthLabel->text(), QStringLiteral("Farbtiefe"));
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
        std::function<bool(const icons::TFoundFile&, bool png)> shows;
    };
    const Case cases[] = {
        {"16 x 16", "Alle", [](const auto& f, bool) { return f.Width == 16 && f.Height == 16; }},
        {"Alle", "8 Bit", [](const auto& f, bool) { return f.Bits == 8; }},
        {"32 x 32", "1 Bit", [](const auto& f, bool) { return f.Width == 32 && f.Bits == 1; }},
        {"Alle", "PNG", [](const auto&, bool png) { return png; }},
        {"Alle", "Alle", [](const auto&, bool) { return true; }},
    };
    for (const Case& c : cases) {
        choose(form_->PaneSizeFilter, QString::fromUtf8(c.size));
        choose(form_->PaneDepthFilter, QString::fromUtf8(c.depth));
        int expected = 0;
        for (int entry = 0; entry < all; ++entry) {
            const icons::TFoundFile& file = *form_->Pane->icons().record(entry);
            expected += c.shows(file, form_->Pane->icons().IsPngImage(entry)) ? 1 : 0;
        }
        EXPECT_EQ(form_->Pane->rows().rowCount(), expected) << c.size << " " << c.depth;
        EXPECT_GT(expected, 0) << c.size << " " << c.depth;
        // The strip says how many the filter lets through, when it hides some.
        const std::string count = expected < all ? std::to_string(expected) + " von " +
                                                       std::to_string(all) + " Icons angezeigt"
                                                 : std::string();
        EXPECT_EQ(form_->PaneFilterCount->text().toStdString(), count);
        // Select all takes the rows shown; each selected row is an icon the
        // filter lets through, with its own picture.
        form_->Allesmarkieren1Click();
        const std::vector<int> selected = form_->Pane->selectedRows();
        EXPECT_EQ(static_cast<int>(selected.size()), expected);
        for (int row : selected) {
            std::optional<iconpane::PaneRow> data = form_->ListView2Data(row);
            ASSERT_TRUE(data);
            EXPECT_TRUE(c.shows(data->file, form_->Pane->icons().IsPngImage(data->imageIndex)))
                << data->caption;
        }
    }
}

// A filter chosen before the search narrows the icons as they arrive.
TEST_F(IconSearchWindowTest, TheFilterNarrowsTheSearchsIconsAsTheyArrive) {
    showWindow();
    QComboBox* sizes = form_->PaneSizeFilter;
    sizes->setFocus();
    QTest::keyClick(sizes, Qt::Key_Down);  // 16 x 16
    ASSERT_EQ(sizes->currentText(), QStringLiteral("16 x 16"));
    form_->OpenSearchArgument(tree_);
    waitUntilEnded();
    std::vector<std::string> expected;
    for (int entry = 0; entry < form_->Pane->icons().IconCount; ++entry) {
        const icons::TFoundFile& file = *form_->Pane->icons().record(entry);
        if (file.Width == 16 && file.Height == 16) {
            expected.push_back(file.Path() + "|" + std::to_string(file.Number));
        }
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), static_cast<size_t>(form_->Pane->icons().IconCount));
    EXPECT_EQ(PaneRows(*form_), expected);
}

TEST_F(IconSearchWindowTest, TheStripSpeaksEnglish) {
    writeLanguageFile("0\n");
    showWindow();
    EXPECT_EQ(form_->PaneSizeLabel->text(), QStringLiteral("Size"));
    EXPECT_EQ(form_->PaneDepthLabel->text(), QStringLiteral("Color depth"));
    EXPECT_EQ(form_->PaneSizeFilter->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(form_->SearchStopButton->text(), QStringLiteral("Stop"));
    form_->OpenSearchArgument(tree_);
    waitUntilEnded();
    EXPECT_EQ(form_->SearchProgressLine->text().left(16), QStringLiteral("Search finished:"));
}

}  // namespace
