// The file list in the main window, offscreen, over a folder of test modules
// in the test's home folder: the filter combo, sorting with the header
// arrows, column widths across a restart, the selection filling the icon
// pane, type-ahead, double clicks, F5, "pixmarrow PATH" and the status text.

#include <sys/stat.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "filelist/FileListModel.h"
#include "filelist/OpenFile.h"
#include "filelist/RowOrder.h"
#include "filelist/Wait.h"
#include "iconpane/IconPaneModel.h"
#include "platform/ui/ScriptedDialogService.h"
#include "settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

class FileListWindowTest : public apptest::FreshHomeTest {
protected:
    void SetUp() override {
        FreshHomeTest::SetUp();
        platform::SetDialogService(&dialogs_);
        platform::RouteMessageBoxesToDialogs();
        home_ = std::getenv("HOME");
        folder_ = home_ + "/Icons";
        fs::create_directories(folder_ + "/sub");
        fs::copy_file(Fixture("grouped-x86_64.dll"), folder_ + "/setup.exe");
        fs::copy_file(Fixture("grouped-i686.dll"), folder_ + "/lib.dll");
        fs::copy_file(Fixture("noicons-x86_64.dll"), folder_ + "/plain.dll");
        fs::copy_file(Fixture("three.ico"), folder_ + "/three.ico");
        std::ofstream(folder_ + "/readme.txt") << std::string(2500, 'x');
    }

    void TearDown() override {
        form_.reset();
        platform::SetDialogService(nullptr);
        FreshHomeTest::TearDown();
    }

    TForm1& start() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        return *form_;
    }

    // Opens the fixture folder with every file listed.
    TForm1& startInFolder() {
        TForm1& form = start();
        form.ComboBox1->setCurrentIndex(0);
        form.ComboBox1Click();
        form.OpenPathArgument(folder_);
        EXPECT_EQ(form.SelectedFolderParsingName(), folder_);
        return form;
    }

    Names names() const {
        Names names;
        for (const auto& row : form_->FolderItems) {
            names.push_back(row->DisplayName);
        }
        return names;
    }

    int rowOf(const std::string& name) const {
        for (size_t row = 0; row < form_->FolderItems.size(); ++row) {
            if (form_->FolderItems[row]->DisplayName == name) {
                return static_cast<int>(row);
            }
        }
        return -1;
    }

    void select(const Names& rows) {
        QItemSelectionModel* selection = form_->ListView1->selectionModel();
        selection->clearSelection();
        for (const std::string& name : rows) {
            QModelIndex index = form_->ListView1->currentView()->model()->index(rowOf(name), 0);
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    Names paneFiles() const {
        Names files;
        for (const std::string& entry : form_->Icons.IconEntries) {
            std::string file = fs::path(entry.substr(0, entry.find('|'))).filename().string();
            if (files.empty() || files.back() != file) {
                files.push_back(file);
            }
        }
        return files;
    }

    using Values = std::vector<std::pair<std::string, std::string>>;

    Values columnValues() const {
        platform::Registry reader(registryFile());
        Values values;
        if (reader.OpenKeyReadOnly(settings::kColumnsKey)) {
            for (const std::string& name : reader.GetValueNames()) {
                values.emplace_back(name, reader.ReadString(name));
            }
        }
        return values;
    }
    platform::ScriptedDialogService dialogs_;
    std::string home_;
    std::string folder_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(FileListWindowTest, TheFilterComboListsTheFolderAgainAtOnce) {
    TForm1& form = startInFolder();
    EXPECT_EQ(names(),
              (Names{"sub", "lib.dll", "plain.dll", "readme.txt", "setup.exe", "three.ico"}));
    form.ComboBox1->setCurrentIndex(1);
    form.ComboBox1Click();
    EXPECT_EQ(form.FileFilterMode, 1);
    EXPECT_EQ(names(), (Names{"sub", "lib.dll", "setup.exe", "three.ico"}));
    form.ComboBox1->setCurrentIndex(4);
    form.ComboBox1Click();
    EXPECT_EQ(names(), (Names{"sub", "setup.exe"}));
    EXPECT_EQ(form.FileListRows->rowCount(), 2);
}

TEST_F(FileListWindowTest, ColumnClicksSortWithTheirArrows) {
    TForm1& form = startInFolder();
    form.Details1Click();
    const QHeaderView* header = form.ListView1->header();
    auto arrowOn = [&](int column) {
        return header->model()
            ->headerData(column, Qt::Horizontal, Qt::DecorationRole)
            .value<QPixmap>()
            .toImage();
    };
    auto sizes = [&] {
        std::vector<uint32_t> sizes;
        for (const auto& row : form.FolderItems) {
            sizes.push_back(row->SizeKB);
        }
        return sizes;
    };
    EXPECT_EQ(arrowOn(0), form.Image2.toImage());
    EXPECT_EQ(form.ListView1->columnAlignment(1), Qt::AlignRight);

    form.ListView1ColumnClick(1);  // ascending by size, the up arrow moves
    std::vector<uint32_t> ascending = sizes();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    EXPECT_EQ(arrowOn(1), form.Image2.toImage());
    EXPECT_TRUE(arrowOn(0).isNull());
    EXPECT_EQ(form.ListView1->columnAlignment(1), Qt::AlignLeft);
    EXPECT_EQ(form.ListView1->columnAlignment(4), Qt::AlignLeft);

    form.ListView1ColumnClick(1);  // descending
    std::vector<uint32_t> descending = sizes();
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    EXPECT_EQ(arrowOn(1), form.Image1.toImage());

    form.ListView1ColumnClick(2);  // a new column keeps the direction
    EXPECT_EQ(form.SortColumn, 2);
    EXPECT_TRUE(form.SortDescending);
    EXPECT_EQ(arrowOn(2), form.Image1.toImage());
    EXPECT_TRUE(arrowOn(1).isNull());
    for (size_t i = 1; i < form.FolderItems.size(); ++i) {
        EXPECT_LE(form.CompareRows(*form.FolderItems[i - 1], *form.FolderItems[i]), 0) << i;
    }

    // Attributes with the up arrow: larger values first, files (archive)
    // before the folder.
    form.ListView1ColumnClick(4);
    form.ListView1ColumnClick(4);
    EXPECT_FALSE(form.SortDescending);
    EXPECT_EQ(arrowOn(4), form.Image2.toImage());
    EXPECT_EQ(names().back(), "sub");
}

TEST_F(FileListWindowTest, ColumnWidthsSavedOnADividerDragComeBackAtTheNextStart) {
    {
        TForm1& form = startInFolder();
        form.Details1Click();
        QHeaderView* header = form.ListView1->header();
        QWidget* viewport = header->viewport();
        const int divider = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(divider, y));
        QMouseEvent drag(QEvent::MouseMove, QPointF(divider + 40, y),
                         viewport->mapToGlobal(QPointF(divider + 40, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drag);
        EXPECT_TRUE(columnValues().empty());  // nothing while dragging
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(divider + 40, y));
        QCoreApplication::processEvents();
        EXPECT_EQ(columnValues(),
                  (Values{{"0", "240"}, {"1", "80"}, {"2", "80"}, {"3", "80"}, {"4", "80"}}));
        form.close();
    }
    form_.reset();
    EXPECT_EQ(start().ListView1->columnWidth(0), 240);
    form_.reset();

    platform::Registry writer(registryFile());
    ASSERT_TRUE(writer.DeleteKey(settings::kColumnsKey));
    ASSERT_TRUE(writer.OpenKey(settings::kColumnsKey, true));
    ASSERT_TRUE(writer.WriteString("1", "90"));
    ASSERT_TRUE(writer.WriteString("7", "50"));
    ASSERT_TRUE(writer.WriteString("2", "70"));
    writer.CloseKey();
    TForm1& again = start();
    EXPECT_EQ(again.ListView1->columnWidth(1), 90);
    EXPECT_EQ(again.ListView1->columnWidth(2), 80);
    EXPECT_TRUE(dialogs_.messageRequests.empty());
}

TEST_F(FileListWindowTest, SelectedFilesFillThePaneInRowOrder) {
    TForm1& form = startInFolder();
    select({"three.ico", "setup.exe", "sub", "readme.txt"});
    form.ListView1Click();
    EXPECT_EQ(paneFiles(), (Names{"setup.exe", "three.ico"}));
    ASSERT_EQ(form.IconPaneRows->rowCount(), form.Icons.IconCount);
    for (int row = 0; row < form.Icons.IconCount; ++row) {
        auto data = form.ListView2Data(row);
        ASSERT_TRUE(data) << row;
        EXPECT_EQ(data->imageIndex, row);
        EXPECT_EQ(form.Icons.IconEntries[row].rfind(data->file.Path + "|", 0), 0u);
    }
    EXPECT_EQ(form.ListView2Data(0)->caption.rfind("setup-", 0), 0u);
    EXPECT_EQ(form.ListView2Data(form.Icons.IconCount - 1)->caption, "three-2(48-32)");
    EXPECT_EQ(form.CurrentFile, folder_ + "/three.ico");
    EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("4 Objekt markiert "));

    select({"sub"});
    form.ListView1Click();
    EXPECT_EQ(form.Icons.IconCount, 0);
    EXPECT_EQ(form.IconPaneRows->rowCount(), 0);
}

// The wait popup tells how far the reading of a file has come.
TEST_F(FileListWindowTest, TheWaitPopupShowsIconsReadOfTheFilesTotal) {
    TForm1& form = startInFolder();
    std::vector<QString> shown;
    const auto letEventsRun = form.Icons.processPendingEvents;
    form.Icons.processPendingEvents = [&] {
        if (Form11 != nullptr) {
            shown.push_back(Form11->Label2->text());
        }
        letEventsRun();
    };
    select({"three.ico"});
    form.ListView1Click();
    ASSERT_NE(Form11, nullptr);
    EXPECT_EQ(Form11->Label2->text(), QStringLiteral("3 / 3"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), QString());  // nothing before the first report
}

// Reading icons lets events run; a click or a listing meanwhile must neither
// start a second reading inside the first nor pull the rows from under it.
TEST_F(FileListWindowTest, ClicksAndListingsWhileIconsAreReadWaitForTheirTurn) {
    TForm1& form = startInFolder();
    const auto letEventsRun = form.Icons.processPendingEvents;
    int calls = 0;
    form.Icons.processPendingEvents = [&] {
        if (++calls == 1) {
            select({"three.ico"});
            form.ListView1Click();
            form.Aktualiisieren1Click();
            select({"lib.dll"});
            form.ListView1Click();
        }
        letEventsRun();
    };
    select({"setup.exe"});
    form.ListView1Click();
    EXPECT_EQ(paneFiles(), (Names{"lib.dll"}));
    EXPECT_EQ(form.IconPaneRows->rowCount(), form.Icons.IconCount);
}

TEST_F(FileListWindowTest, AClickOrAKeyInTheListFillsThePane) {
    TForm1& form = startInFolder();
    QAbstractItemView* view = form.ListView1->currentView();
    QRect row = view->visualRect(view->model()->index(rowOf("lib.dll"), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(paneFiles(), (Names{"lib.dll"}));

    select({"three.ico"});
    QTest::keyClick(view, Qt::Key_Shift);
    EXPECT_EQ(paneFiles(), (Names{"three.ico"}));

    QMouseEvent overRow(QEvent::MouseMove, row.center(),
                        view->viewport()->mapToGlobal(row.center()), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &overRow);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(FileListWindowTest, TypeAheadSelectsTheNextMatchingName) {
    TForm1& form = startInFolder();
    QAbstractItemView* view = form.ListView1->currentView();
    view->setFocus();
    QTest::keyClicks(view, "re");
    EXPECT_EQ(view->currentIndex().row(), rowOf("readme.txt"));
    EXPECT_EQ(form.ListView1DataFind("PL", rowOf("setup.exe"), false), std::nullopt);
    EXPECT_EQ(form.ListView1DataFind("PL", rowOf("setup.exe"), true), rowOf("plain.dll"));
}

TEST_F(FileListWindowTest, DoubleClicksOpenFoldersInTheTreeAndFilesOutside) {
    std::vector<std::string> opened;
    filelist::FileOpener previous =
        filelist::SetFileOpener([&opened](const std::string& path) { opened.push_back(path); });
    TForm1& form = startInFolder();
    select({"readme.txt"});
    form.ListView1DblClick();
    EXPECT_EQ(opened, (Names{folder_ + "/readme.txt"}));

    select({"sub"});
    form.ListView1DblClick();
    EXPECT_EQ(form.SelectedFolderParsingName(), folder_ + "/sub");
    EXPECT_TRUE(form.FolderItems.empty());
    filelist::SetFileOpener(previous);
}

TEST_F(FileListWindowTest, F5ListsTheFolderAgain) {
    TForm1& form = startInFolder();
    std::ofstream(folder_ + "/new.txt") << "x";
    EXPECT_EQ(rowOf("new.txt"), -1);
    QTest::keyClick(form.ListView1->currentView(), Qt::Key_F5);
    EXPECT_NE(rowOf("new.txt"), -1);
}

TEST_F(FileListWindowTest, APathOnTheCommandLine) {
    TForm1& form = start();
    form.OpenPathArgument(folder_ + "/setup.exe");
    EXPECT_EQ(form.SelectedFolderParsingName(), folder_);
    EXPECT_EQ(form.SelectedFileRows(), (std::vector<int>{rowOf("setup.exe")}));
    EXPECT_EQ(paneFiles(), (Names{"setup.exe"}));
    EXPECT_TRUE(dialogs_.messageRequests.empty());

    form.OpenPathArgument(home_ + "/Icons/../Icons/sub/");
    EXPECT_EQ(form.SelectedFolderParsingName(), folder_ + "/sub");

    form.OpenPathArgument(home_ + "/missing");
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_NE(dialogs_.messageRequests[0].text.find(home_ + "/missing"), std::string::npos);
}

TEST_F(FileListWindowTest, RowsNeverShownAreNotReadAgain) {
    for (int i = 0; i < 3000; ++i) {
        std::ofstream(folder_ + "/sub/file" + std::to_string(i) + ".dat");
    }
    TForm1& form = start();
    form.ComboBox1->setCurrentIndex(0);
    form.ComboBox1Click();
    form.OpenPathArgument(folder_ + "/sub");
    QCoreApplication::processEvents();
    form.ListView1->currentView()->viewport()->repaint();
    ASSERT_EQ(form.FolderItems.size(), 3000u);
    size_t read = 0;
    for (const auto& row : form.FolderItems) {
        read += row->DetailsPending ? 0 : 1;
    }
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, 300u);
}

TEST_F(FileListWindowTest, ModulesShowTheirOwnFirstIcon) {
    TForm1& form = startInFolder();
    QCoreApplication::processEvents();
    form.ListView1->currentView()->viewport()->repaint();
    const auto& rows = form.FolderItems;
    auto iconOf = [&](const std::string& name) { return rows[rowOf(name)]->IconIndex; };
    EXPECT_NE(iconOf("setup.exe"), iconOf("plain.dll"));
    EXPECT_NE(iconOf("lib.dll"), iconOf("plain.dll"));
    EXPECT_NE(iconOf("setup.exe"), iconOf("readme.txt"));
}

TEST_F(FileListWindowTest, TheStatusTextInEnglish) {
    writeLanguageFile("0");
    TForm1& form = startInFolder();
    select({"lib.dll", "plain.dll"});
    EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("2 Objects selected "));
    form.ListView1->selectionModel()->clearSelection();
    EXPECT_EQ(form.StatusPanels[0]->text(), QStringLiteral("0 Objects selected "));
}

}  // namespace
