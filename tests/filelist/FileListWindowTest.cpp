// The file list in the main window, offscreen, over a folder of test modules
// in the test's home folder: the filter combo, sorting with the header
// arrows, column widths across a restart, the selection filling the icon
// pane, type-ahead, double clicks, F5, "pixmarrow PATH" and the status text.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "filelist/FileList.h"
#include "filelist/RowTexts.h"
#include "filelist/Wait.h"
#include "iconpane/IconPaneModel.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScriptedDialogService.h"
#include "platform/ui/SelectedRows.h"
#include "settings/Optionen.h"
#include "settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

// A text of the window as UTF-8; a name that is not UTF-8 as the window
// shows it.
std::string Shown(const QString& text) {
    return platform::ToUtf8(text);
}
std::string Shown(const std::string& name) {
    return Shown(platform::ToQString(name));
}

// The header's up arrow as the user sees it: a black triangle on white,
// 10 x 10, its rows 2 to 6 two to ten pixels wide; the down arrow is the up
// arrow upside down.
QImage UpArrow() {
    QImage arrow(10, 10, QImage::Format_RGB32);
    arrow.fill(Qt::white);
    for (int y = 2; y <= 6; ++y) {
        for (int x = 6 - y; x < 4 + y; ++x) {
            arrow.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return arrow;
}
QImage DownArrow() {
    return UpArrow().mirrored(false, true);
}

class FileListWindowTest : public apptest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        home_ = std::getenv("HOME");
        folder_ = home_ + "/Icons";
        fs::create_directories(folder_ + "/sub");
        fs::copy_file(Fixture("grouped-x86_64.dll"), folder_ + "/setup.exe");
        fs::copy_file(Fixture("grouped-i686.dll"), folder_ + "/lib.dll");
        fs::copy_file(Fixture("noicons-x86_64.dll"), folder_ + "/plain.dll");
        fs::copy_file(Fixture("three.ico"), folder_ + "/three.ico");
        std::ofstream(folder_ + "/readme.txt") << std::string(2500, 'x');
    }

    // The window as "pixmarrow [PATH]" starts it.
    TForm1& start(const app::StartArguments& arguments = {}) {
        showWindow(arguments);
        return *form_;
    }

    // Opens the fixture folder with every file listed.
    TForm1& startInFolder() {
        TForm1& form = start();
        chooseFilter(0);
        apptest::TypeAddress(&form, folder_);
        EXPECT_EQ(listedFolder(), folder_);
        return form;
    }

    // The window's controls, found by name as a user finds them on screen.
    filelist::ListViewControl* list() const {
        return apptest::Find<filelist::ListViewControl>(form_.get(), "ListView1");
    }
    QAbstractItemView* view() const { return list()->currentView(); }
    QComboBox* filterCombo() const { return apptest::Find<QComboBox>(form_.get(), "ComboBox1"); }
    QListView* pane() const { return apptest::Find<QListView>(form_.get(), "ListView2"); }
    QLabel* statusPanel(int panel) const {
        const std::string name = "StatusPanel" + std::to_string(panel);
        return apptest::Find<QLabel>(form_.get(), name.c_str());
    }

    // The file list itself, for what no widget shows: the rows' records.
    const filelist::FileList& fileList() const {
        auto* files = form_->findChild<filelist::FileList*>();
        EXPECT_NE(files, nullptr);
        return *files;
    }

    // In "Optionen": every stored file type but kept is unticked, added is
    // added (ticked), and OK stores them.
    void keepFileTypes(const std::set<std::string>& kept, const QString& added) {
        bool reached = false;
        QTimer::singleShot(0, form_.get(), [&] {
            auto* dialog = qobject_cast<settings::TForm6*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            reached = true;
            QTreeWidget* types = dialog->ListView1;
            for (int row = 0; row < types->topLevelItemCount(); ++row) {
                QTreeWidgetItem* item = types->topLevelItem(row);
                if (kept.count(item->text(0).toStdString()) == 0) {
                    QTest::mouseClick(types->viewport(), Qt::LeftButton, {},
                                      types->visualItemRect(item).center());
                    QTest::keyClick(types, Qt::Key_Space);
                }
            }
            QTest::mouseClick(dialog->Button3, Qt::LeftButton);
            settings::TForm7* entry = dialog->findChildren<settings::TForm7*>().back();
            QTest::keyClicks(entry->Edit1, added);
            QTest::mouseClick(entry->Button2, Qt::LeftButton);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(apptest::Find<QToolButton>(form_.get(), "ToolButton6"), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(reached) << "the options dialog did not open modally";
    }

    // Whether a "Scanning . . ." popup shows over the window.
    bool waitPopupShown() const {
        const QList<filelist::WaitPopup*> popups = form_->findChildren<filelist::WaitPopup*>();
        return std::any_of(popups.begin(), popups.end(),
                           [](const QWidget* popup) { return popup->isVisible(); });
    }

    // The listed folder, as the address bar shows it.
    std::string listedFolder() const {
        return Shown(apptest::Find<QComboBox>(form_.get(), "ComboBoxEx1")->currentText());
    }

    // Picks a filter in the combo with the keyboard: Home, then Down.
    void chooseFilter(int index) {
        QComboBox* combo = filterCombo();
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        for (int i = 0; i < index; ++i) {
            QTest::keyClick(combo, Qt::Key_Down);
        }
        ASSERT_EQ(combo->currentIndex(), index);
    }

    // The details view, chosen from the "Ansicht" tool button's menu.
    QTreeView* showDetails() {
        apptest::ClickToolButtonMenuItem(apptest::Find<QToolButton>(form_.get(), "ToolButton5"),
                                         apptest::FindAction(form_.get(), "Details3"));
        EXPECT_EQ(list()->viewStyle(), filelist::ViewStyle::Report);
        return list()->reportView();
    }

    void clickHeader(int column) {
        apptest::ClickHeaderSection(list()->header(), column);
        QCoreApplication::processEvents();
    }

    // The arrow a column's header shows; null when it shows none.
    QImage arrowOn(int column) const {
        const QPixmap arrow = list()
                                  ->header()
                                  ->model()
                                  ->headerData(column, Qt::Horizontal, Qt::DecorationRole)
                                  .value<QPixmap>();
        return arrow.isNull() ? QImage() : arrow.toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The text the list shows in a row's column.
    std::string cell(int row, int column) const {
        const QAbstractItemModel* rows = view()->model();
        return Shown(rows->data(rows->index(row, column)).toString());
    }

    Names names() const {
        Names names;
        for (int row = 0; row < view()->model()->rowCount(); ++row) {
            names.push_back(cell(row, 0));
        }
        return names;
    }

    int rowOf(const std::string& name) const {
        const Names shown = names();
        const auto found = std::find(shown.begin(), shown.end(), Shown(name));
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }

    std::vector<int> selectedRows() const {
        return platform::SelectedRows(*list()->selectionModel());
    }

    void select(const Names& rows) {
        QItemSelectionModel* selection = list()->selectionModel();
        selection->clearSelection();
        for (const std::string& name : rows) {
            QModelIndex index = view()->model()->index(rowOf(name), 0);
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // The user lets go of a key over the selection: its icons are read.
    void releaseKeyOverSelection() { QTest::keyClick(view(), Qt::Key_Shift); }

    // The pane's captions in row order.
    Names paneCaptions() const {
        Names captions;
        const QAbstractItemModel* rows = pane()->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            captions.push_back(Shown(rows->data(rows->index(row, 0)).toString()));
        }
        return captions;
    }

    // The files of the icons in the pane, once each, after the reading: the
    // name each caption begins with ("three" of "three-2(48-32)").
    Names paneFiles() const {
        apptest::WaitForIcons(*form_);
        Names files;
        for (const std::string& caption : paneCaptions()) {
            std::string file = caption.substr(0, caption.rfind('-', caption.rfind('(')));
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
    std::string home_;
    std::string folder_;
};

TEST_F(FileListWindowTest, TheFilterComboListsTheFolderAgainAtOnce) {
    startInFolder();
    EXPECT_EQ(names(),
              (Names{"sub", "lib.dll", "plain.dll", "readme.txt", "setup.exe", "three.ico"}));
    chooseFilter(1);
    EXPECT_EQ(names(), (Names{"sub", "lib.dll", "setup.exe", "three.ico"}));
    chooseFilter(4);
    EXPECT_EQ(names(), (Names{"sub", "setup.exe"}));
    EXPECT_EQ(list()->sourceModel()->rowCount(), 2);
}

// Choosing the details view again shows the one arrow of the order the rows
// are in, and the narrow size column makes room for its caption beside it.
TEST_F(FileListWindowTest, DetailsShowTheOneArrowOfTheSortedColumnBesideItsCaption) {
    startInFolder();
    showDetails();
    QHeaderView* header = list()->header();
    clickHeader(1);
    clickHeader(1);
    showDetails();
    std::vector<int> withArrow;
    for (int column = 0; column < header->count(); ++column) {
        if (!header->model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).isNull()) {
            withArrow.push_back(column);
        }
    }
    EXPECT_EQ(withArrow, std::vector<int>{1});
    EXPECT_GE(header->sectionSize(1), header->sectionSizeHint(1));
}

TEST_F(FileListWindowTest, ColumnClicksSortWithTheirArrows) {
    startInFolder();
    showDetails();
    // The size column's texts ("20KB"; none for the folder: 0).
    auto sizes = [&] {
        std::vector<uint32_t> sizes;
        for (int row = 0; row < view()->model()->rowCount(); ++row) {
            sizes.push_back(static_cast<uint32_t>(std::atoi(cell(row, 1).c_str())));
        }
        return sizes;
    };
    auto arrowed = [&] {
        std::vector<int> columns;
        for (int column = 0; column < list()->columnCount(); ++column) {
            if (!arrowOn(column).isNull()) {
                columns.push_back(column);
            }
        }
        return columns;
    };
    EXPECT_EQ(arrowOn(0), UpArrow());
    EXPECT_EQ(list()->columnAlignment(1), Qt::AlignRight);

    clickHeader(1);  // ascending by size, the up arrow moves
    std::vector<uint32_t> ascending = sizes();
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    EXPECT_EQ(arrowOn(1), UpArrow());
    EXPECT_TRUE(arrowOn(0).isNull());
    EXPECT_EQ(list()->columnAlignment(1), Qt::AlignLeft);
    EXPECT_EQ(list()->columnAlignment(4), Qt::AlignLeft);

    clickHeader(1);  // descending
    std::vector<uint32_t> descending = sizes();
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    EXPECT_EQ(arrowOn(1), DownArrow());

    clickHeader(2);  // a new column keeps the direction
    EXPECT_EQ(arrowed(), std::vector<int>{2});
    EXPECT_EQ(arrowOn(2), DownArrow());
    EXPECT_TRUE(arrowOn(1).isNull());
    const filelist::FileList& files = fileList();
    for (size_t i = 1; i < files.rows().size(); ++i) {
        EXPECT_LE(files.CompareRows(*files.rows()[i - 1], *files.rows()[i]), 0) << i;
    }

    // Attributes with the up arrow: larger values first, files (archive)
    // before the folder.
    clickHeader(4);
    clickHeader(4);
    EXPECT_EQ(arrowed(), std::vector<int>{4});
    EXPECT_EQ(arrowOn(4), UpArrow());
    EXPECT_EQ(names().back(), "sub");
}

// The header's arrows are 10 x 10: a black triangle on white, the down arrow
// the up arrow upside down.
TEST_F(FileListWindowTest, SortArrowsAreTenPixelsSquare) {
    startInFolder();
    showDetails();
    const QImage up = arrowOn(0);
    clickHeader(0);
    const QImage down = arrowOn(0);
    ASSERT_EQ(up.size(), QSize(10, 10));
    ASSERT_EQ(down.size(), QSize(10, 10));
    EXPECT_EQ(up.mirrored(false, true), down);
    std::vector<int> widths;
    for (int y = 0; y < up.height(); ++y) {
        int black = 0;
        for (int x = 0; x < up.width(); ++x) {
            black += up.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
            EXPECT_TRUE(up.pixel(x, y) == qRgb(0, 0, 0) || up.pixel(x, y) == qRgb(255, 255, 255));
        }
        widths.push_back(black);
    }
    EXPECT_EQ(widths, (std::vector<int>{0, 0, 2, 4, 6, 8, 10, 0, 0, 0}));
    EXPECT_EQ(up.pixel(4, 2), qRgb(0, 0, 0));
    EXPECT_EQ(up.pixel(5, 2), qRgb(0, 0, 0));
    EXPECT_EQ(up, UpArrow());
}

TEST_F(FileListWindowTest, ColumnWidthsSavedOnADividerDragComeBackAtTheNextStart) {
    {
        TForm1& form = startInFolder();
        showDetails();
        QHeaderView* header = list()->header();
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
        const std::string date = std::to_string(list()->columnWidth(3));
        EXPECT_EQ(columnValues(),
                  (Values{{"0", "240"}, {"1", "80"}, {"2", "80"}, {"3", date}, {"4", "80"}}));
        form.close();
    }
    form_.reset();
    start();
    EXPECT_EQ(list()->columnWidth(0), 240);
    form_.reset();

    platform::Registry writer(registryFile());
    ASSERT_TRUE(writer.DeleteKey(settings::kColumnsKey));
    ASSERT_TRUE(writer.OpenKey(settings::kColumnsKey, true));
    ASSERT_TRUE(writer.WriteString("1", "90"));
    ASSERT_TRUE(writer.WriteString("7", "50"));
    ASSERT_TRUE(writer.WriteString("2", "70"));
    writer.CloseKey();
    start();
    EXPECT_EQ(list()->columnWidth(1), 90);
    EXPECT_EQ(list()->columnWidth(2), 80);
    EXPECT_TRUE(dialogs_.messageRequests.empty());
}

TEST_F(FileListWindowTest, SelectedFilesFillThePaneInRowOrder) {
    TForm1& form = startInFolder();
    // A click on three.ico, then Ctrl+clicks on setup.exe, sub and readme.txt.
    QAbstractItemView* view = this->view();
    Qt::KeyboardModifiers modifiers;
    for (const char* name : {"three.ico", "setup.exe", "sub", "readme.txt"}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          apptest::RowCentre(view, rowOf(name)));
        modifiers = Qt::ControlModifier;
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(paneFiles(), (Names{"setup", "three"}));
    ASSERT_EQ(pane()->model()->rowCount(), apptest::PaneOf(form).icons().IconCount);
    for (int row = 0; row < apptest::PaneOf(form).icons().IconCount; ++row) {
        auto data = form.findChild<iconpane::IconPane*>()->rowData(row);
        ASSERT_TRUE(data) << row;
        EXPECT_EQ(data->imageIndex, row);
        EXPECT_EQ(icons::IconEntryOf(*apptest::PaneOf(form).icons().record(row))
                      .rfind(data->file.Path() + "|", 0),
                  0u);
    }
    const Names captions = paneCaptions();
    EXPECT_EQ(captions.front().rfind("setup-", 0), 0u);
    EXPECT_EQ(captions.back(), "three-2(48-32)");
    EXPECT_EQ(statusPanel(0)->text(), QStringLiteral("4 Objekt markiert "));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, apptest::RowCentre(view, rowOf("sub")));
    apptest::WaitForIcons(form);
    EXPECT_EQ(apptest::PaneOf(form).icons().IconCount, 0);
    EXPECT_EQ(pane()->model()->rowCount(), 0);
}

// The wait popup shows while the icons of a selection are read, and goes
// when the last one has arrived.
TEST_F(FileListWindowTest, TheWaitPopupShowsWhileIconsAreRead) {
    startInFolder();
    select({"three.ico", "lib.dll"});
    releaseKeyOverSelection();
    EXPECT_TRUE(waitPopupShown());
    EXPECT_EQ(paneFiles(), (Names{"lib", "three"}));
    EXPECT_FALSE(waitPopupShown());
}

// Icons are read while the window answers: clicks and a listing meanwhile
// end the running reading, and the pane shows the newest selection's icons
// only.
TEST_F(FileListWindowTest, ClicksAndListingsWhileIconsAreReadShowTheNewestSelection) {
    TForm1& form = startInFolder();
    QAbstractItemView* view = this->view();
    for (const char* name : {"setup.exe", "three.ico"}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          apptest::RowCentre(view, rowOf(name)));
    }
    QTest::keyClick(view, Qt::Key_F5);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      apptest::RowCentre(view, rowOf("lib.dll")));
    EXPECT_EQ(paneFiles(), (Names{"lib"}));
    EXPECT_EQ(pane()->model()->rowCount(), apptest::PaneOf(form).icons().IconCount);
}

TEST_F(FileListWindowTest, AClickOrAKeyInTheListFillsThePane) {
    startInFolder();
    QAbstractItemView* view = this->view();
    QRect row = view->visualRect(view->model()->index(rowOf("lib.dll"), 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(paneFiles(), (Names{"lib"}));

    select({"three.ico"});
    QTest::keyClick(view, Qt::Key_Shift);
    EXPECT_EQ(paneFiles(), (Names{"three"}));

    QMouseEvent overRow(QEvent::MouseMove, row.center(),
                        view->viewport()->mapToGlobal(row.center()), Qt::NoButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &overRow);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(FileListWindowTest, TypeAheadSelectsTheNextMatchingName) {
    startInFolder();
    QAbstractItemView* view = this->view();
    view->setFocus();
    QTest::keyClicks(view, "re");
    EXPECT_EQ(view->currentIndex().row(), rowOf("readme.txt"));
    // The view's search, from setup.exe on: without wrapping, then with.
    const QModelIndex setup = view->model()->index(rowOf("setup.exe"), 0);
    EXPECT_TRUE(view->model()
                    ->match(setup, Qt::DisplayRole, QStringLiteral("PL"), 1, Qt::MatchStartsWith)
                    .isEmpty());
    const QModelIndexList wrapped = view->model()->match(
        setup, Qt::DisplayRole, QStringLiteral("PL"), 1, Qt::MatchStartsWith | Qt::MatchWrap);
    ASSERT_EQ(wrapped.size(), 1);
    EXPECT_EQ(wrapped.front().row(), rowOf("plain.dll"));
}

TEST_F(FileListWindowTest, DoubleClicksOpenFoldersInTheTreeAndFilesOutside) {
    std::vector<std::string> opened;
    platform::ShellOpener previous = platform::SetShellOpener([&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    startInFolder();
    QAbstractItemView* view = this->view();
    apptest::DoubleClickRow(view, rowOf("readme.txt"));
    EXPECT_EQ(opened, (Names{folder_ + "/readme.txt"}));
    EXPECT_TRUE(dialogs_.messageRequests.empty());

    apptest::DoubleClickRow(view, rowOf("sub"));
    EXPECT_EQ(listedFolder(), folder_ + "/sub");
    EXPECT_EQ(view->model()->rowCount(), 0);
    platform::SetShellOpener(previous);
}

// A file no application takes: the user is told so, in the chosen language,
// whether it was opened by a double click or by Enter.
TEST_F(FileListWindowTest, OpeningAFileWithoutApplicationSaysSo) {
    for (const bool byKey : {false, true}) {
        for (const char* language : {"1", "0"}) {
            writeLanguageFile(language);
            platform::ShellOpener previous =
                platform::SetShellOpener([](const std::string&) { return false; });
            dialogs_.messageRequests.clear();
            startInFolder();
            if (byKey) {
                QAbstractItemView* list = view();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  apptest::RowCentre(list, rowOf("readme.txt")));
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                apptest::DoubleClickRow(view(), rowOf("readme.txt"));
            }
            ASSERT_EQ(dialogs_.messageRequests.size(), 1u) << language << byKey;
            const std::string& text = dialogs_.messageRequests[0].text;
            EXPECT_EQ(text, std::string(language[0] == '1'
                                            ? "Für diese Datei ist keine Anwendung zugeordnet.\n"
                                            : "No application is associated with this file.\n") +
                                folder_ + "/readme.txt");
            EXPECT_EQ(dialogs_.messageRequests[0].caption, "Pixmarrow");
            platform::SetShellOpener(previous);
            form_.reset();
        }
    }
}

TEST_F(FileListWindowTest, F5ListsTheFolderAgain) {
    startInFolder();
    std::ofstream(folder_ + "/new.txt") << "x";
    EXPECT_EQ(rowOf("new.txt"), -1);
    QTest::keyClick(view(), Qt::Key_F5);
    EXPECT_NE(rowOf("new.txt"), -1);
}

TEST_F(FileListWindowTest, APathOnTheCommandLine) {
    TForm1& form = start({.path = folder_ + "/setup.exe"});
    EXPECT_EQ(listedFolder(), folder_);
    EXPECT_EQ(selectedRows(), (std::vector<int>{rowOf("setup.exe")}));
    EXPECT_EQ(paneFiles(), (Names{"setup"}));
    EXPECT_TRUE(dialogs_.messageRequests.empty());

    apptest::TypeAddress(&form, home_ + "/Icons/../Icons/sub/");
    EXPECT_EQ(listedFolder(), folder_ + "/sub");

    apptest::TypeAddress(&form, home_ + "/missing");
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_NE(dialogs_.messageRequests[0].text.find(home_ + "/missing"), std::string::npos);
    EXPECT_EQ(listedFolder(), folder_ + "/sub");

    // Named on the command line, a missing path has the same message.
    form.close();
    start({.path = home_ + "/missing"});
    ASSERT_EQ(dialogs_.messageRequests.size(), 2u);
    EXPECT_NE(dialogs_.messageRequests[1].text.find(home_ + "/missing"), std::string::npos);
}

// Files dropped from a file manager onto the window open as on the command
// line; several dropped together are selected together.
TEST_F(FileListWindowTest, DroppedFilesOpenAsOnTheCommandLine) {
    start();
    auto dropOntoThePane = [&](const Names& names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& name : names) {
            urls.append(QUrl::fromLocalFile(QString::fromStdString(folder_ + "/" + name)));
        }
        data.setUrls(urls);
        QWidget* target = pane()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
    };
    dropOntoThePane({"setup.exe"});
    EXPECT_EQ(listedFolder(), folder_);
    EXPECT_EQ(selectedRows(), (std::vector<int>{rowOf("setup.exe")}));
    EXPECT_EQ(paneFiles(), (Names{"setup"}));

    dropOntoThePane({"three.ico", "lib.dll"});
    std::vector<int> both{rowOf("three.ico"), rowOf("lib.dll")};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(selectedRows(), both);
    Names shown = paneFiles();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Names{"lib", "three"}));
}

// Closing the window while a long selection is read ends the reading at the
// next icon; the settings are saved as at any close.
TEST_F(FileListWindowTest, ClosingTheWindowStopsAReadingBetweenIcons) {
    Names many;
    for (int i = 0; i < 40; ++i) {
        many.push_back("copy" + std::to_string(i) + ".exe");
        fs::copy_file(Fixture("grouped-x86_64.dll"), folder_ + "/" + many.back());
    }
    TForm1& form = startInFolder();
    form.move(33, 44);
    select(many);
    releaseKeyOverSelection();
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(apptest::PaneOf(form).reading());
    EXPECT_EQ(pane()->model()->rowCount(), apptest::PaneOf(form).icons().IconCount);
    platform::Registry reader(registryFile());
    ASSERT_TRUE(reader.OpenKeyReadOnly(settings::kScreenSettingsKey));
    EXPECT_EQ(reader.ReadString("left"), "33");
}

// A name that is not UTF-8 is a valid name on this system: the command line
// opens it as the list shows it.
TEST_F(FileListWindowTest, APathThatIsNotUtf8OpensFromTheCommandLine) {
    const std::string folder = folder_ + "/caf\xe9 \xff";
    fs::create_directories(folder);
    fs::copy_file(Fixture("grouped-x86_64.dll"), folder + "/\xe4pp.exe");
    TForm1& form = start({.path = folder + "/\xe4pp.exe"});
    EXPECT_TRUE(dialogs_.messageRequests.empty());
    EXPECT_EQ(listedFolder(), Shown(folder));
    EXPECT_EQ(selectedRows(), (std::vector<int>{rowOf("\xe4pp.exe")}));
    apptest::WaitForIcons(form);
    EXPECT_GT(pane()->model()->rowCount(), 0);
}

// Icon files beyond the size limit are not read, and the pane's emptiness
// gets its reason.
TEST_F(FileListWindowTest, IconFilesBeyondTheLimitAreRefusedWithTheirReason) {
    const std::string huge = folder_ + "/huge.ico";
    std::vector<uint8_t> head = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    head.resize(22, 0);
    std::ofstream(huge, std::ios::binary)
        .write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    ASSERT_EQ(::truncate(huge.c_str(), off_t{65} << 20), 0);
    startInFolder();
    select({"huge.ico", "three.ico"});
    releaseKeyOverSelection();
    EXPECT_EQ(paneFiles(), (Names{"three"}));
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_NE(dialogs_.messageRequests[0].text.find("64 MB"), std::string::npos);
    EXPECT_NE(dialogs_.messageRequests[0].text.find(huge), std::string::npos);
}

TEST_F(FileListWindowTest, RowsNeverShownAreNotReadAgain) {
    for (int i = 0; i < 3000; ++i) {
        std::ofstream(folder_ + "/sub/file" + std::to_string(i) + ".dat");
    }
    TForm1& form = start();
    chooseFilter(0);
    apptest::TypeAddress(&form, folder_ + "/sub");
    QCoreApplication::processEvents();
    view()->viewport()->repaint();
    ASSERT_EQ(view()->model()->rowCount(), 3000);
    size_t read = 0;
    for (const auto& row : fileList().rows()) {
        read += row->DetailsPending ? 0 : 1;
    }
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, 300u);
}

TEST_F(FileListWindowTest, ModulesShowTheirOwnFirstIcon) {
    startInFolder();
    QCoreApplication::processEvents();
    view()->viewport()->repaint();
    auto iconOf = [&](const std::string& name) {
        const QModelIndex row = view()->model()->index(rowOf(name), 0);
        return row.data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
    };
    EXPECT_NE(iconOf("setup.exe"), iconOf("plain.dll"));
    EXPECT_NE(iconOf("lib.dll"), iconOf("plain.dll"));
    EXPECT_NE(iconOf("setup.exe"), iconOf("readme.txt"));
}

TEST_F(FileListWindowTest, TheStatusTextInEnglish) {
    writeLanguageFile("0");
    startInFolder();
    select({"lib.dll", "plain.dll"});
    EXPECT_EQ(statusPanel(0)->text(), QStringLiteral("2 Objects selected "));
    list()->selectionModel()->clearSelection();
    EXPECT_EQ(statusPanel(0)->text(), QStringLiteral("0 Objects selected "));
}

// A new listing (another folder, another filter, F5) starts at its first row,
// scrolled fully to the left and the top, whatever the previous one showed.
TEST_F(FileListWindowTest, EveryNewListingStartsAtItsFirstRow) {
    for (int i = 0; i < 400; ++i) {
        std::ofstream(folder_ + "/sub/file" + std::to_string(i) + ".dat");
    }
    TForm1& form = start();
    chooseFilter(0);
    apptest::TypeAddress(&form, folder_ + "/sub");
    QAbstractItemView* view = this->view();
    QCoreApplication::processEvents();
    auto scrollToTheEnd = [&] {
        QCoreApplication::processEvents();
        QScrollBar* bar = view->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    };
    auto showsItsFirstRow = [&](const char* after) {
        QCoreApplication::processEvents();
        EXPECT_EQ(view->horizontalScrollBar()->value(), 0) << after;
        EXPECT_EQ(view->verticalScrollBar()->value(), 0) << after;
        const QRect first = view->visualRect(view->model()->index(0, 0));
        EXPECT_TRUE(view->viewport()->rect().contains(first.center())) << after;
    };
    scrollToTheEnd();
    QTest::keyClick(view, Qt::Key_F5);
    showsItsFirstRow("F5");

    scrollToTheEnd();
    chooseFilter(2);
    chooseFilter(0);
    showsItsFirstRow("a filter");

    scrollToTheEnd();
    apptest::TypeAddress(&form, folder_);
    apptest::TypeAddress(&form, folder_ + "/sub");
    showsItsFirstRow("another folder");

    view = showDetails();
    QCoreApplication::processEvents();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QTest::keyClick(view, Qt::Key_F5);
    showsItsFirstRow("F5 in details");
}

// "pixmarrow FILE" with a stored filter that hides FILE: this start lists
// every file, so that FILE is shown; the stored filter stays as it was until
// the user picks another.
TEST_F(FileListWindowTest, AFileOnTheCommandLineIsShownThoughTheFilterHidesIt) {
    {
        platform::Registry writer(registryFile());
        settings::SetDefaults(writer);
        ASSERT_TRUE(writer.OpenKey(settings::kScreenSettingsKey, true));
        ASSERT_TRUE(writer.WriteString("explorerscanall", "4"));  // EXE-Dateien
        writer.CloseKey();
    }
    auto storedFilter = [&] {
        platform::Registry reader(registryFile());
        EXPECT_TRUE(reader.OpenKeyReadOnly(settings::kScreenSettingsKey));
        return reader.ReadString("explorerscanall");
    };
    TForm1& form = start({.path = folder_ + "/three.ico"});
    EXPECT_EQ(listedFolder(), folder_);
    EXPECT_EQ(selectedRows(), (std::vector<int>{rowOf("three.ico")}));
    EXPECT_EQ(paneFiles(), (Names{"three"}));
    EXPECT_EQ(names(),
              (Names{"sub", "lib.dll", "plain.dll", "readme.txt", "setup.exe", "three.ico"}));
    EXPECT_EQ(filterCombo()->currentIndex(), 0);
    EXPECT_TRUE(dialogs_.messageRequests.empty());
    form.close();
    EXPECT_EQ(storedFilter(), "4");
    form_.reset();

    // A filter picked in that start is the one stored.
    TForm1& again = start({.path = folder_ + "/readme.txt"});
    EXPECT_EQ(selectedRows(), (std::vector<int>{rowOf("readme.txt")}));
    chooseFilter(2);
    again.close();
    EXPECT_EQ(storedFilter(), "2");
}

// The combo names the filter the list applies: at a first start that is the
// user-defined one of the file-type settings, and after the file types are
// stored again too.
TEST_F(FileListWindowTest, TheComboShowsTheFilterTheListApplies) {
    std::ofstream(folder_ + "/program") << "#!/bin/sh\n";
    TForm1& form = start();
    EXPECT_EQ(filterCombo()->currentIndex(), 6);
    EXPECT_EQ(filterCombo()->currentText(), QStringLiteral("Benutzerdefiniert"));
    apptest::TypeAddress(&form, folder_);
    EXPECT_EQ(rowOf("program"), -1);  // no extension: not a user-defined type
    EXPECT_NE(rowOf("three.ico"), -1);

    chooseFilter(0);
    EXPECT_NE(rowOf("program"), -1);
    keepFileTypes({"ico"}, "txt");
    // The user's choice stays, and is what the list applies.
    EXPECT_EQ(filterCombo()->currentIndex(), 0);
    EXPECT_NE(rowOf("program"), -1);
    chooseFilter(6);
    EXPECT_EQ(names(), (Names{"sub", "readme.txt", "three.ico"}));

    form.close();
    form_.reset();
    TForm1& again = start();
    EXPECT_EQ(filterCombo()->currentIndex(), 6);
    apptest::TypeAddress(&again, folder_);
    EXPECT_EQ(names(), (Names{"sub", "readme.txt", "three.ico"}));
}

// The "Geändert am" column shows its dates whole at a first start in German,
// and in English after a German session stored its width (English dates are
// wider).
TEST_F(FileListWindowTest, TheDateColumnIsWideEnoughForItsDates) {
    int germanWidth = 0;
    for (const char* language : {"1", "0"}) {
        writeLanguageFile(language);
        if (germanWidth != 0) {
            platform::Registry writer(registryFile());
            ASSERT_TRUE(writer.OpenKey(settings::kColumnsKey, true));
            ASSERT_TRUE(writer.WriteString("3", std::to_string(germanWidth)));
            writer.CloseKey();
        }
        startInFolder();
        QTreeView* view = showDetails();
        QCoreApplication::processEvents();
        const QModelIndex cell = view->model()->index(view->model()->rowCount() - 1, 3);
        const QString date = view->model()->data(cell).toString();
        ASSERT_FALSE(date.isEmpty()) << language;
        EXPECT_GE(view->columnWidth(3), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(3))
            << language;
        EXPECT_GT(view->visualRect(cell).width(), view->fontMetrics().horizontalAdvance(date) + 4)
            << language << " " << date.toStdString();
        germanWidth = view->columnWidth(3);
        form_.reset();
    }
}

// Files whose names say nothing of their type are typed by their content, as
// they are shown, and at once when the list is sorted by type.
TEST_F(FileListWindowTest, FilesWithoutExtensionAreTypedByTheirContent) {
    fs::copy_file(Fixture("grouped-x86_64.dll"), folder_ + "/program");
    std::ofstream(folder_ + "/notes") << "Some words of plain text.\n";
    std::ofstream(folder_ + "/data.unknownext") << "Some words of plain text.\n";
    startInFolder();
    QTreeView* view = showDetails();
    view->viewport()->repaint();
    auto typeOf = [&](const std::string& name) {
        return view->model()->data(view->model()->index(rowOf(name), 2)).toString();
    };
    // In the window's language (German).
    auto comment = [](const char* type) {
        return QString::fromStdString(
            platform::MimeComment(QMimeDatabase().mimeTypeForName(QString::fromLatin1(type))));
    };
    const QString unknown = comment("application/octet-stream");
    const QString text = comment("text/plain");
    EXPECT_EQ(typeOf("notes"), text);
    EXPECT_NE(typeOf("program"), unknown);
    EXPECT_FALSE(typeOf("program").isEmpty());
    EXPECT_EQ(typeOf("data.unknownext"), unknown);  // the name decides

    clickHeader(2);
    const QString programType = typeOf("program");
    EXPECT_EQ(typeOf("notes"), text);
    const filelist::FileList& files = fileList();
    for (size_t i = 1; i < files.rows().size(); ++i) {
        EXPECT_LE(files.CompareRows(*files.rows()[i - 1], *files.rows()[i]), 0) << i;
    }
    EXPECT_NE(programType, unknown);
}

// The type and date columns speak the window's language: the MIME database's
// German comments and German dates in German, the English ones in English.
TEST_F(FileListWindowTest, TypesAndDatesInTheWindowsLanguage) {
    const QDateTime written(QDate(2026, 12, 15), QTime(13, 8, 15));
    const timespec times[2] = {{written.toSecsSinceEpoch(), 0}, {written.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder_ + "/sub").c_str(), times, 0), 0);
    for (const char* language : {"1", "0"}) {
        const bool german = language[0] == '1';
        writeLanguageFile(language);
        startInFolder();
        QTreeView* view = showDetails();
        auto cell = [&](const std::string& name, int column) {
            return view->model()->data(view->model()->index(rowOf(name), column)).toString();
        };
        EXPECT_EQ(cell("sub", 2).toStdString(), german ? "Ordner" : "folder");
        EXPECT_EQ(cell("lib.dll", 2).toStdString(),
                  german ? "Windows-Bibliothek" : "Windows library");
        const std::string date = cell("sub", 3).toStdString();
        if (german) {
            EXPECT_EQ(date, "15.12.2026 13:08:15");
        } else {
            EXPECT_NE(date, "15.12.2026 13:08:15");
        }
        // Sorting reads the dates back in the same language.
        EXPECT_EQ(filelist::ParseModifiedText(date), written.toMSecsSinceEpoch()) << date;
        form_.reset();
    }
}

// At 400 pixels the status bar's panels stand side by side, each inside the
// bar, none over another.
TEST_F(FileListWindowTest, TheStatusPanelsDoNotOverlapInANarrowWindow) {
    TForm1& form = startInFolder();
    select({"lib.dll", "plain.dll"});
    form.resize(400, 300);
    QCoreApplication::processEvents();
    ASSERT_LE(form.width(), 400);
    const QRect bar = apptest::Find<QStatusBar>(&form, "StatusBar1")->rect();
    constexpr int kPanels = 4;
    ASSERT_EQ(form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(kPanels)), nullptr);
    for (int i = 0; i < kPanels; ++i) {
        const QRect panel = statusPanel(i)->geometry();
        EXPECT_TRUE(statusPanel(i)->isVisible()) << i;
        EXPECT_TRUE(bar.contains(panel)) << i;
        for (int j = i + 1; j < kPanels; ++j) {
            EXPECT_FALSE(panel.intersects(statusPanel(j)->geometry())) << i << " " << j;
        }
    }
    // The empty panels give their room first: both texts stay whole.
    for (int i : {0, 2}) {
        const QLabel* panel = statusPanel(i);
        EXPECT_GE(panel->contentsRect().width(),
                  panel->fontMetrics().horizontalAdvance(panel->text()))
            << panel->text().toStdString();
    }
}

// "|" is legal in a file name here: such a file is listed, its icons fill the
// pane with their captions, and one of them is saved through the pane's menu.
TEST_F(FileListWindowTest, AFileWhoseNameHoldsBarsIsListedShownAndSaved) {
    const std::string name = "a|1|0|b.ico";
    fs::copy_file(Fixture("three.ico"), folder_ + "/" + name);
    TForm1& form = startInFolder();
    ASSERT_NE(rowOf(name), -1);
    QAbstractItemView* view = this->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, apptest::RowCentre(view, rowOf(name)));
    apptest::WaitForIcons(form);
    QListView* pane = this->pane();
    ASSERT_EQ(pane->model()->rowCount(), 3);
    EXPECT_EQ(paneFiles(), (Names{"a|1|0|b"}));
    EXPECT_EQ(form.findChild<iconpane::IconPane*>()->rowData(2)->file.Path(), folder_ + "/" + name);
    EXPECT_EQ(pane->model()->index(2, 0).data(Qt::DisplayRole).toString(),
              QStringLiteral("a|1|0|b-2(48-32)"));

    const std::string target = home_ + "/saved|icon.ico";
    dialogs_.saveAnswers.push_back({target, 1});
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, apptest::RowCentre(pane, 2));
    apptest::RightClick(pane, apptest::RowCentre(pane, 2));
    ASSERT_TRUE(apptest::Find<QMenu>(&form, "PopupMenu2")->isVisible());
    apptest::ClickOpenMenuAction(apptest::FindAction(&form, "Speichernunter1"));
    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs_.saveRequests[0].fileName, "a|1|0|b-2(48-32)");
    std::ifstream saved(target, std::ios::binary);
    ASSERT_TRUE(saved.good());
    std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 22u);
    EXPECT_TRUE(dialogs_.messageRequests.empty());
}

// The view styles from the "Ansicht" tool menu keep the selection and the
// icon pane's contents, and the tool menu ticks the style shown.
TEST_F(FileListWindowTest, AnotherViewStyleKeepsTheSelectionAndThePane) {
    startInFolder();
    QAbstractItemView* view = this->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      apptest::RowCentre(view, rowOf("setup.exe")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      apptest::RowCentre(view, rowOf("three.ico")));
    QCoreApplication::processEvents();
    ASSERT_EQ(paneFiles(), (Names{"setup", "three"}));
    const std::vector<int> selected = selectedRows();
    const int icons = pane()->model()->rowCount();
    for (const char* item : {"GroeSymbole3", "Details3", "KleineSymbole3", "Liste3"}) {
        QAction* action = apptest::FindAction(form_.get(), item);
        apptest::ClickToolButtonMenuItem(apptest::Find<QToolButton>(form_.get(), "ToolButton5"),
                                         action);
        QCoreApplication::processEvents();
        EXPECT_EQ(selectedRows(), selected) << item;
        EXPECT_EQ(pane()->model()->rowCount(), icons) << item;
        EXPECT_EQ(paneFiles(), (Names{"setup", "three"})) << item;
        EXPECT_TRUE(action->isChecked()) << item;
    }
}

// OK in "Optionen" keeps the selected rows that the new file types still
// list, and the pane shows their icons.
TEST_F(FileListWindowTest, TheOptionsKeepTheSelectedRowsStillListed) {
    startInFolder();
    chooseFilter(6);
    keepFileTypes({"ico"}, "txt");
    ASSERT_EQ(names(), (Names{"sub", "readme.txt", "three.ico"}));
    select({"readme.txt", "three.ico"});
    releaseKeyOverSelection();
    ASSERT_EQ(paneFiles(), (Names{"three"}));

    keepFileTypes({"ico"}, "dll");
    EXPECT_EQ(filterCombo()->currentIndex(), 6);
    EXPECT_EQ(rowOf("readme.txt"), -1);
    EXPECT_NE(rowOf("lib.dll"), -1);
    EXPECT_EQ(selectedRows(), (std::vector<int>{rowOf("three.ico")}));
    EXPECT_EQ(paneFiles(), (Names{"three"}));
}

// Maximising the window keeps the selected file in view: the list's columns
// grow taller, and the file moves to a column that was out of view.
TEST_F(FileListWindowTest, MaximisingKeepsTheSelectedFileInView) {
    for (int i = 0; i < 300; ++i) {
        std::ofstream(folder_ + "/sub/file" + std::to_string(1000 + i) + ".dat");
    }
    TForm1& form = start();
    form.showNormal();
    form.resize(600, 420);
    chooseFilter(0);
    apptest::TypeAddress(&form, folder_ + "/sub");
    QAbstractItemView* view = this->view();
    const int row = rowOf("file1150.dat");
    ASSERT_GE(row, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, apptest::RowCentre(view, row));
    ASSERT_GT(view->horizontalScrollBar()->value(), 0);
    const QSize before = view->viewport()->size();
    form.showMaximized();
    QTRY_VERIFY(view->viewport()->height() > before.height());
    QCoreApplication::processEvents();
    const QRect item = view->visualRect(view->model()->index(row, 0));
    EXPECT_TRUE(view->viewport()->rect().contains(item))
        << "item at " << item.x() << "," << item.y();
    EXPECT_EQ(selectedRows(), (std::vector<int>{row}));
}

}  // namespace
