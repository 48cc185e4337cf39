// The icon pane in the main window, offscreen: the selection count, the
// context menu per selection size, select all and invert, the background
// colour, F5 and the icon properties dialog in German and English.

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "export/SaveDlg.h"
#include "filelist/ListViewControl.h"
#include "iconpane/IconInfo.h"
#include "icons/IconSources.h"
#include "platform/registry/Registry.h"
#include "platform/ui/ScriptedDialogService.h"
#include "platform/ui/SelectedRows.h"
#include "support/CraftedFiles.h"
#include "support/FileIcons.h"
#include "support/ImageBlocks.h"
#include "support/TestFiles.h"

namespace {

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

class IconPaneWindowTest : public apptest::FreshHomeTest {
protected:
    void SetUp() override {
        FreshHomeTest::SetUp();
        platform::SetDialogService(&dialogs_);
    }

    void TearDown() override {
        form_.reset();
        platform::SetDialogService(nullptr);
        FreshHomeTest::TearDown();
    }

    // The window with the icons of the files in the pane.
    TForm1& startWithIconsOf(const std::vector<std::string>& files) {
        form_ = std::make_unique<TForm1>();
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        apptest::ShowIconsOf(*form_, files);
        // The pane hides none of the icons read.
        EXPECT_EQ(find<QLabel>("PaneFilterCount")->text(), QString());
        return *form_;
    }

    // The window with the icons of grouped-x86_64.dll and three.ico in the pane.
    TForm1& startWithIcons() {
        return startWithIconsOf({Fixture("grouped-x86_64.dll"), Fixture("three.ico")});
    }

    // The window with the images of groups-x86_64.dll (1 to 6) and the two
    // cursors of cursors-x86_64.dll in the pane.
    TForm1& startWithGroupsAndCursors() {
        return startWithIconsOf({Fixture("groups-x86_64.dll"), Fixture("cursors-x86_64.dll")});
    }

    template <typename Control = QWidget>
    Control* find(const char* name) const {
        return apptest::Find<Control>(form_.get(), name);
    }
    QAction* action(const char* name) const { return apptest::FindAction(form_.get(), name); }
    QListView* pane() const { return find<QListView>("ListView2"); }
    QMenu* paneMenu() const { return find<QMenu>("PopupMenu2"); }
    int paneRows() const { return pane()->model()->rowCount(); }
    std::vector<int> selectedRows() const {
        return platform::SelectedRows(*pane()->selectionModel());
    }
    // The view of the file list.
    QAbstractItemView* fileList() const {
        return find<filelist::ListViewControl>("ListView1")->currentView();
    }
    // Clicks the item of the tool button's menu.
    void chooseFromToolButton(const char* button, const char* item) {
        apptest::ClickToolButtonMenuItem(find<QToolButton>(button), action(item));
    }

    void selectPane(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = pane()->selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            selection->select(pane()->model()->index(row, 0), QItemSelectionModel::Select);
        }
    }

    QString paneStatus() const { return find<QLabel>("StatusPanel2")->text(); }

    QPoint rowCentre(int row) const { return apptest::RowCentre(pane(), row); }

    // A right click on the row (or on the pane's empty part below the rows).
    void rightClick(std::optional<int> row) {
        QListView* view = pane();
        apptest::RightClick(
            view, row ? rowCentre(*row)
                      : QPoint(view->viewport()->width() - 2, view->viewport()->height() - 2));
    }

    // The pane's menu asked for on the row, and its item clicked.
    void chooseFromPaneMenu(int row, const char* item) {
        rightClick(row);
        ASSERT_TRUE(paneMenu()->isVisible());
        apptest::ClickOpenMenuAction(action(item));
        QCoreApplication::processEvents();
    }

    // The folder the save commands keep, as stored for the next start.
    std::string storedSaveFolder() const {
        platform::Registry reader(registryFile());
        if (!reader.OpenKeyReadOnly("Software\\Pixmarrow") || !reader.ValueExists("TempSaveDir")) {
            return "<none>";
        }
        return reader.ReadString("TempSaveDir");
    }

    static constexpr const char* kScreenSettings = "Software\\Pixmarrow\\Options\\ScreenSettings";

    // The properties dialog open over the window (modal to it), or null.
    TForm10* openProperties() const {
        for (TForm10* dialog : form_->findChildren<TForm10*>()) {
            if (dialog->isVisible()) {
                EXPECT_TRUE(dialog->isModal());
                return dialog;
            }
        }
        return nullptr;
    }

    // Runs command and returns the properties dialog it showed (its texts),
    // closing it; empty when none was shown.
    std::vector<QString> propertiesShownBy(const std::function<void()>& command) {
        command();
        QCoreApplication::processEvents();
        TForm10* dialog = openProperties();
        if (dialog == nullptr) {
            return {};
        }
        std::vector<QString> texts = {dialog->windowTitle(),  dialog->PageControl1->tabText(0),
                                      dialog->Label1->text(), dialog->Label2->text(),
                                      dialog->Label3->text(), dialog->Label4->text(),
                                      dialog->Label6->text(), dialog->Label5->text()};
        apptest::ExpectFrameShowsTitle(*dialog);
        apptest::ExpectFixedFrame(*dialog);
        dialog->Button1Click();
        return texts;
    }

    // The texts of the labels of the properties dialog that the pane's menu
    // shows for the row, which it closes.
    std::vector<QString> propertyLabelsOf(int row,
                                          std::initializer_list<QLabel * TForm10::*> labels) {
        selectPane({row});
        std::vector<QString> texts;
        chooseFromPaneMenu(row, "Eigenschaften3");
        if (TForm10* dialog = openProperties()) {
            for (QLabel* TForm10::*label : labels) {
                texts.push_back((dialog->*label)->text());
            }
            dialog->Button1Click();
        }
        return texts;
    }

    platform::ScriptedDialogService dialogs_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(IconPaneWindowTest, SelectionCountAndSaveItemsFollowTheSelection) {
    startWithIcons();
    selectPane({0, 2, 4});
    EXPECT_EQ(paneStatus(), QStringLiteral("3 Icon(s) markiert"));
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(selectedRows().front(), 0);
    // (Hidden actions always read as disabled: the menu shows them first.)
    rightClick(2);
    ASSERT_TRUE(paneMenu()->isVisible());
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 2, 4}));
    EXPECT_TRUE(action("Speichern1")->isEnabled());
    EXPECT_TRUE(action("SpeichernalsBitmap1")->isEnabled());
    EXPECT_TRUE(action("SpeichernalsPNG1")->isEnabled());
    paneMenu()->hide();
    selectPane({});
    EXPECT_EQ(paneStatus(), QStringLiteral("0 Icon(s) markiert"));
    EXPECT_FALSE(action("Speichern1")->isEnabled());
    EXPECT_FALSE(action("SpeichernalsBitmap1")->isEnabled());
    EXPECT_FALSE(action("SpeichernalsPNG1")->isEnabled());
    EXPECT_TRUE(action("SpeichernalsJPG1")->isEnabled());
    EXPECT_TRUE(selectedRows().empty());

    QTest::mouseClick(pane()->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QTest::mouseClick(pane()->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(3));
    EXPECT_EQ(selectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(paneStatus(), QStringLiteral("2 Icon(s) markiert"));
}

TEST_F(IconPaneWindowTest, TheContextMenuFitsTheSelection) {
    startWithIcons();
    rightClick(std::nullopt);
    EXPECT_FALSE(paneMenu()->isVisible());

    // Per selection the menu's items shown: the single "save as" alone, or
    // the four saves of the save dialog.
    const char* const saves[] = {"Speichern1", "SpeichernalsBitmap1", "SpeichernalsJPG1",
                                 "SpeichernalsPNG1"};
    struct Case {
        std::initializer_list<int> rows;
        int clicked;
        bool single;
    };
    for (const Case& c : {Case{{1}, 1, true}, Case{{1, 3}, 3, false}}) {
        selectPane(c.rows);
        rightClick(c.clicked);
        EXPECT_TRUE(paneMenu()->isVisible());
        EXPECT_EQ(action("Speichernunter1")->isVisible(), c.single);
        for (const char* save : saves) {
            EXPECT_EQ(action(save)->isVisible(), !c.single) << save;
        }
        paneMenu()->hide();
    }
}

TEST_F(IconPaneWindowTest, SelectAllAndInvertTwice) {
    startWithIcons();
    const int count = paneRows();
    selectPane({0});
    fileList()->setFocus();
    chooseFromPaneMenu(0, "Allesmarkieren1");
    EXPECT_EQ(static_cast<int>(selectedRows().size()), count);
    EXPECT_EQ(QApplication::focusWidget(), pane());

    selectPane({0, 3});
    chooseFromPaneMenu(3, "Markierungumdrehen1");
    EXPECT_EQ(static_cast<int>(selectedRows().size()), count - 2);
    EXPECT_EQ(paneStatus(), QString::number(count - 2) + QStringLiteral(" Icon(s) markiert"));
    fileList()->setFocus();
    chooseFromToolButton("ToolButton3", "Markierungumdrehen3");
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 3}));
    EXPECT_NE(QApplication::focusWidget(), pane());

    // The same commands from the tool bar's "Bearbeiten" menu.
    chooseFromToolButton("ToolButton3", "Allesmarkieren3");
    EXPECT_EQ(static_cast<int>(selectedRows().size()), count);
    selectPane({1});
    chooseFromToolButton("ToolButton3", "Markierungumdrehen3");
    EXPECT_EQ(static_cast<int>(selectedRows().size()), count - 1);

    // An empty pane (Ctrl+F5 in it): nothing to select, no menu.
    QTest::keyClick(pane(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_EQ(paneRows(), 0);
    chooseFromToolButton("ToolButton3", "Allesmarkieren3");
    chooseFromToolButton("ToolButton3", "Markierungumdrehen3");
    EXPECT_TRUE(selectedRows().empty());
    rightClick(std::nullopt);
    EXPECT_FALSE(paneMenu()->isVisible());
}

TEST_F(IconPaneWindowTest, TheToolBarsFileMenuOpensTheSaveDialogForTheSelection) {
    startWithIcons();
    selectPane({0, 2});
    // The dialog's title names the type it saves.
    struct Case {
        const char* action;
        QString title;
    };
    for (const Case& c : {Case{"SpeichernalsIcon2", QStringLiteral("Speichern als Icon")},
                          Case{"SpeichernalsBitmap3", QStringLiteral("Speichern als Bitmap")}}) {
        int rowsShown = -1;
        QString title;
        chooseFromToolButton("ToolButton1", c.action);
        QCoreApplication::processEvents();
        if (auto* dialog = qobject_cast<iconexport::TForm2*>(QApplication::activeModalWidget())) {
            rowsShown = dialog->ListView1->topLevelItemCount();
            title = dialog->windowTitle();
            apptest::ExpectFrameShowsTitle(*dialog);
            apptest::ExpectFixedFrame(*dialog);
            dialog->reject();
        }
        EXPECT_EQ(rowsShown, 2) << c.action;
        EXPECT_EQ(title, c.title);
    }
}

// The colour is kept as stored at the window's close: a cancelled dialog
// keeps it as it was.
TEST_F(IconPaneWindowTest, TheBackgroundColourThroughTheColourDialog) {
    {
        platform::Registry writer(registryFile());
        ASSERT_TRUE(writer.OpenKey(kScreenSettings, true));
        ASSERT_TRUE(writer.WriteString("savecolor", "255.7"));
    }
    auto storedColour = [&] {
        platform::Registry reader(registryFile());
        EXPECT_TRUE(reader.OpenKeyReadOnly(kScreenSettings));
        return reader.ReadString("savecolor");
    };
    dialogs_.colorAnswers = {std::nullopt, 0x00FF00};
    // Cancelled, then green chosen in the next window.
    for (const std::string stored : {"255.7", "65280"}) {
        TForm1& form = startWithIcons();
        selectPane({0});
        chooseFromPaneMenu(0, "HintergrundfarbeBitmap1");
        form.close();
        EXPECT_EQ(storedColour(), stored);
    }
    EXPECT_EQ(dialogs_.colorRequests, (std::vector<platform::ColorRef>{255, 255}));
}

// A double click on an icon saves it alone through the Save dialog.
TEST_F(IconPaneWindowTest, ADoubleClickOnAnIconSavesItAs) {
    startWithIcons();
    const std::string target = (installDir() / "double.ico").string();
    dialogs_.saveAnswers.push_back({target, 1});
    const int last = paneRows() - 1;  // the last image of three.ico
    apptest::DoubleClickRow(pane(), last);
    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    EXPECT_EQ(selectedRows(), (std::vector<int>{last}));
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(IconPaneWindowTest, F5InThePaneListsTheFolderAgainAndEmptiesIt) {
    startWithIcons();
    ASSERT_GT(paneRows(), 0);
    QTest::keyClick(pane(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(paneRows(), 0);
}

// A file clicked in the file list that gives no icon has its reason in the
// last status panel; a file that gives icons clears it. With several files
// the first one's reason comes after its name.
TEST_F(IconPaneWindowTest, TheStatusBarSaysWhyTheClickedFilesGaveNoIcon) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("HOME")) / "Files";
    std::filesystem::create_directories(folder);
    const pixtest::Bytes text = {'h', 'i', '\n'};
    ASSERT_TRUE(pixtest::WriteFileBytes((folder / "notes.txt").string(), text));
    pixtest::Bytes cut = pixtest::ReadFileBytes(Fixture("images-x86_64.dll"));
    cut.resize(1024);  // cut right after its headers
    ASSERT_TRUE(pixtest::WriteFileBytes((folder / "cut.dll").string(), cut));
    std::filesystem::copy_file(Fixture("noicons-x86_64.dll"), folder / "plain.dll");
    std::filesystem::copy_file(Fixture("three.ico"), folder / "three.ico");

    form_ = std::make_unique<TForm1>();
    TForm1& form = *form_;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Every file listed: the filter's first choice.
    auto* filter = find<QComboBox>("ComboBox1");
    ASSERT_NE(filter, nullptr);
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Home);
    apptest::TypeAddress(&form, folder.string());
    auto* reason = find<QLabel>("StatusPanel3");
    ASSERT_NE(reason, nullptr);

    QAbstractItemView* files = fileList();
    auto click = [&](const char* name, Qt::KeyboardModifiers modifiers = {}) {
        const QModelIndexList found =
            files->model()->match(files->model()->index(0, 0), Qt::DisplayRole,
                                  QString::fromUtf8(name), 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        QTest::mouseClick(files->viewport(), Qt::LeftButton, modifiers,
                          apptest::RowCentre(files, found[0].row()));
        apptest::WaitForIcons(form);
    };
    struct Case {
        const char* file;
        QString reason;
    };
    for (const Case& c :
         {Case{"notes.txt", QStringLiteral("not a module or icon file")},
          Case{"cut.dll", QStringLiteral("damaged at offset 1024 (resource directory lies past "
                                         "the end of the file)")},
          Case{"three.ico", QString()}, Case{"plain.dll", QStringLiteral("no icons found")}}) {
        click(c.file);
        EXPECT_EQ(reason->text(), c.reason) << c.file;
    }
    click("cut.dll", Qt::ControlModifier);
    EXPECT_EQ(reason->text(), QStringLiteral("cut.dll: damaged at offset 1024 (resource "
                                             "directory lies past the end of the file)"));
    click("three.ico", Qt::ControlModifier);
    EXPECT_EQ(reason->text(), QString());
}

TEST_F(IconPaneWindowTest, PropertiesOfTheFirstSelectedIcon) {
    startWithIcons();
    EXPECT_TRUE(propertiesShownBy([&] { action("Eigenschaften3")->trigger(); }).empty());

    const int first = paneRows() - 1;  // the last image of three.ico
    selectPane({first});
    auto texts = propertiesShownBy([&] { chooseFromPaneMenu(first, "Eigenschaften3"); });
    const std::string folder = std::string(ICON_FIXTURE_DIR) + "/";
    EXPECT_EQ(
        texts,
        (std::vector<QString>{
            QStringLiteral("Icon Eigenschaften"), QStringLiteral("Allgemein"),
            QString::fromStdString("Ort : " + folder), QStringLiteral("Dateiname : three.ico"),
            QStringLiteral("Breite : 48 Pixel"), QStringLiteral("Höhe : 48 Pixel"),
            QStringLiteral("Farben : 4294967296"), QStringLiteral("Interne Nummer : 2")}));
}

// The group command writes, for the selected images, each group they belong
// to as one file into the folder chosen in the folder picker; a group that
// names a missing image is saved without it, and that is reported.
TEST_F(IconPaneWindowTest, SavesTheWholeGroupsOfTheSelectedIcons) {
    startWithGroupsAndCursors();
    // Rows: the images 1 to 6 of the icon groups, then the two cursors.
    ASSERT_EQ(paneRows(), 8);
    // Enabled with a selection only.
    selectPane({});
    EXPECT_FALSE(action("SpeichernalsIconGruppe1")->isEnabled());

    platform::RouteMessageBoxesToDialogs();
    pixtest::ScratchDir dir;
    dialogs_.folderAnswers = {dir.path(), ""};
    selectPane({0, 1, 7});
    chooseFromPaneMenu(7, "SpeichernalsIconGruppe1");
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("groups-x86_64-1.ico")),
              pixtest::ReadFileBytes(Fixture("sizes.ico")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("groups-x86_64-7.ico")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("groups-x86_64-MAINICON.ico")));
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("cursors-x86_64-1.cur")),
              pixtest::ReadFileBytes(Fixture("arrow.cur")));
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_NE(dialogs_.messageRequests[0].text.find("groups-x86_64-7 nennt fehlende Bilder"),
              std::string::npos);
    EXPECT_NE(dialogs_.messageRequests[0].text.find("999"), std::string::npos);
    EXPECT_EQ(storedSaveFolder(), dir.path());

    // A cancelled folder picker writes nothing.
    std::filesystem::remove(dir.file("groups-x86_64-1.ico"));
    chooseFromPaneMenu(0, "SpeichernalsIconGruppe1");
    EXPECT_FALSE(std::filesystem::exists(dir.file("groups-x86_64-1.ico")));
    EXPECT_EQ(dialogs_.folderRequests.size(), 2u);
}

// The selected images, of several files, go into one icon file at the name
// chosen in the Save dialog, each as stored; cursors alone make a cursor file.
TEST_F(IconPaneWindowTest, SavesTheSelectedImagesAsOneIconFile) {
    startWithGroupsAndCursors();
    ASSERT_EQ(paneRows(), 8);
    selectPane({});
    EXPECT_FALSE(action("AuswahlalsIcon1")->isEnabled());

    pixtest::ScratchDir dir;
    // The images of the rows, as the files hold them.
    icons::IconCollection read;
    pixtest::AppendFileIcons(read, Fixture("groups-x86_64.dll"));
    pixtest::AppendFileIcons(read, Fixture("cursors-x86_64.dll"));
    ASSERT_EQ(read.IconCount, 8);
    auto blockOf = [&](int row) {
        auto block = read.record(row)->Block();
        return pixtest::Bytes(block.begin(), block.end());
    };
    dialogs_.saveAnswers = {{dir.file("auswahl.ico"), 1}, {dir.file("zeiger.cur"), 1}};
    selectPane({0, 3, 5, 6});
    chooseFromPaneMenu(3, "AuswahlalsIcon1");
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("auswahl.ico")),
              pixtest::MakeIcoFile({blockOf(0), blockOf(3), blockOf(5), blockOf(6)}));
    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs_.saveRequests[0].title, "Auswahl als ein Icon speichern");
    EXPECT_EQ(dialogs_.saveRequests[0].defaultExtension, "ico");
    EXPECT_EQ(storedSaveFolder(), dir.path());

    selectPane({6, 7});
    chooseFromPaneMenu(7, "AuswahlalsIcon1");
    ASSERT_EQ(dialogs_.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs_.saveRequests[1].defaultExtension, "cur");
    EXPECT_EQ(dialogs_.saveRequests[1].initialFolder, dir.path());
    const pixtest::Bytes cursors = pixtest::ReadFileBytes(dir.file("zeiger.cur"));
    ASSERT_GT(cursors.size(), 6u);
    EXPECT_EQ(cursors[2], 2);  // a cursor file
}

// An image named 2,000 times by one directory that ten groups share: the
// group save refuses files far larger than the module with their reason and
// writes none, and the properties name the first groups and count the rest.
TEST_F(IconPaneWindowTest, GroupsThatMultiplyAreRefusedAndCounted) {
    pixtest::ScratchDir source;
    const std::string module = source.write("shared.dll", pixtest::MakeSharedGroupModule(2000, 10));
    form_ = std::make_unique<TForm1>();
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    TForm1& form = *form_;
    apptest::ShowIconsOf(form, {module});
    ASSERT_EQ(paneRows(), 1);

    platform::RouteMessageBoxesToDialogs();
    pixtest::ScratchDir dir;
    dialogs_.folderAnswers = {dir.path()};
    selectPane({0});
    chooseFromPaneMenu(0, "SpeichernalsIconGruppe1");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    const std::string& text = dialogs_.messageRequests[0].text;
    EXPECT_NE(text.find("Nicht geschrieben: shared-10 (wäre 135.280.006 Bytes groß"),
              std::string::npos)
        << text;

    QString groups;
    chooseFromPaneMenu(0, "Eigenschaften3");
    if (TForm10* dialog = openProperties()) {
        groups = dialog->Label7->toolTip().isEmpty() ? dialog->Label7->text()
                                                     : dialog->Label7->toolTip();
        dialog->Button1Click();
    }
    EXPECT_EQ(groups, QStringLiteral("Gruppen : 1, 2, 3, 4, 5, ... und 5 weitere"));
}

// A cursor's properties show its hot spot; every image shows its groups.
TEST_F(IconPaneWindowTest, PropertiesShowTheGroupsAndACursorsHotSpot) {
    startWithGroupsAndCursors();
    struct Case {
        int row;
        QString groups;
        QString hotspot;
        QString number;
    };
    const Case cases[] = {
        {0, QStringLiteral("Gruppen : 1, 7"), QString(), QStringLiteral("Interne Nummer : 1")},
        {5, QStringLiteral("Gruppe : MAINICON"), QString(), QStringLiteral("Interne Nummer : 6")},
        {7, QStringLiteral("Gruppe : 1"), QStringLiteral("Hotspot : 1, 2"),
         QStringLiteral("Interne Nummer : 2")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(propertyLabelsOf(c.row, {&TForm10::Label7, &TForm10::Label8, &TForm10::Label5}),
                  (std::vector<QString>{c.groups, c.hotspot, c.number}))
            << c.row;
    }
}

// The properties show the record that was read, also when its file is gone
// since: a cursor's hot spot is the record's, as are its sides and number.
TEST_F(IconPaneWindowTest, PropertiesOfADeletedFileShowTheRecordThatWasRead) {
    pixtest::ScratchDir dir;
    const std::string cursorFile =
        dir.write("arrow.cur", pixtest::ReadFileBytes(Fixture("arrow.cur")));
    startWithIconsOf({cursorFile});
    ASSERT_EQ(paneRows(), 2);
    ASSERT_TRUE(std::filesystem::remove(cursorFile));
    EXPECT_EQ(
        propertyLabelsOf(1, {&TForm10::Label8, &TForm10::Label3, &TForm10::Label5}),
        (std::vector<QString>{QStringLiteral("Hotspot : 1, 2"), QStringLiteral("Breite : 16 Pixel"),
                              QStringLiteral("Interne Nummer : 1")}));
}

TEST_F(IconPaneWindowTest, PropertiesInEnglishShowTheLowestSelectedRow) {
    writeLanguageFile("0");
    startWithIcons();
    // Row 1 is the second image of grouped-x86_64.dll.
    icons::IconCollection read;
    pixtest::AppendFileIcons(read, Fixture("grouped-x86_64.dll"));
    ASSERT_NE(read.record(1), nullptr);
    selectPane({2, 1});
    auto texts = propertiesShownBy([&] { chooseFromPaneMenu(2, "Eigenschaften3"); });
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0], QStringLiteral("Icon Properties"));
    EXPECT_EQ(texts[1], QStringLiteral("General"));
    EXPECT_EQ(texts[3], QStringLiteral("Filename : grouped-x86_64.dll"));
    EXPECT_EQ(texts[7], QStringLiteral("Internal ID : ") + QString::number(read.record(1)->Number));

    selectPane({0, 1});
    EXPECT_EQ(paneStatus(), QStringLiteral("2 Icon(s) seleted"));
}

}  // namespace
