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
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "export/SaveDlg.h"
#include "iconpane/IconInfo.h"
#include "iconpane/IconPaneModel.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/CraftedFiles.h"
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
        EXPECT_EQ(form_->Pane->rows().rowCount(), form_->Pane->icons().IconCount);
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

    void selectPane(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = form_->ListView2->selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            selection->select(form_->Pane->rows().index(row), QItemSelectionModel::Select);
        }
    }

    QString paneStatus() const { return form_->StatusPanels[2]->text(); }

    QPoint rowCentre(int row) const { return apptest::RowCentre(form_->ListView2, row); }

    // A right click on the row (or on the pane's empty part below the rows).
    void rightClick(std::optional<int> row) {
        QListView* pane = form_->ListView2;
        apptest::RightClick(
            pane, row ? rowCentre(*row)
                      : QPoint(pane->viewport()->width() - 2, pane->viewport()->height() - 2));
    }

    // The pane's menu asked for on the row, and one of its actions clicked.
    void chooseFromPaneMenu(int row, QAction* action) {
        rightClick(row);
        ASSERT_TRUE(form_->PopupMenu2->isVisible());
        apptest::ClickOpenMenuAction(action);
        QCoreApplication::processEvents();
    }

    // Runs command and returns the properties dialog it showed (its texts),
    // closing it; empty when none was shown.
    std::vector<QString> propertiesShownBy(const std::function<void()>& command) {
        std::vector<QString> texts;
        // The command may let events run before its dialog opens (a menu).
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&texts, &watch] {
            if (auto* dialog = qobject_cast<TForm10*>(QApplication::activeModalWidget())) {
                watch.stop();
                texts = {dialog->windowTitle(),  dialog->PageControl1->tabText(0),
                         dialog->Label1->text(), dialog->Label2->text(),
                         dialog->Label3->text(), dialog->Label4->text(),
                         dialog->Label6->text(), dialog->Label5->text()};
                apptest::ExpectFrameShowsTitle(*dialog);
                apptest::ExpectFixedFrame(*dialog);
                dialog->Button1Click();
            }
        });
        watch.start();
        command();
        QCoreApplication::processEvents();
        return texts;
    }

    // The texts of the labels of the properties dialog that the pane's menu
    // shows for the row, which it closes.
    std::vector<QString> propertyLabelsOf(int row,
                                          std::initializer_list<QLabel * TForm10::*> labels) {
        selectPane({row});
        std::vector<QString> texts;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<TForm10*>(QApplication::activeModalWidget())) {
                watch.stop();
                for (QLabel* TForm10::*label : labels) {
                    texts.push_back((dialog->*label)->text());
                }
                dialog->Button1Click();
            }
        });
        watch.start();
        chooseFromPaneMenu(row, form_->Eigenschaften3);
        return texts;
    }

    platform::ScriptedDialogService dialogs_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(IconPaneWindowTest, SelectionCountAndSaveItemsFollowTheSelection) {
    TForm1& form = startWithIcons();
    selectPane({0, 2, 4});
    EXPECT_EQ(paneStatus(), QStringLiteral("3 Icon(s) markiert"));
    EXPECT_EQ(form.Pane->selectedRows(), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(form.Pane->selectedRows().front(), 0);
    // (Hidden actions always read as disabled: the menu shows them first.)
    rightClick(2);
    ASSERT_TRUE(form.PopupMenu2->isVisible());
    EXPECT_EQ(form.Pane->selectedRows(), (std::vector<int>{0, 2, 4}));
    EXPECT_TRUE(form.Speichern1->isEnabled());
    EXPECT_TRUE(form.SpeichernalsBitmap1->isEnabled());
    EXPECT_TRUE(form.SpeichernalsPNG1->isEnabled());
    form.PopupMenu2->hide();
    selectPane({});
    EXPECT_EQ(paneStatus(), QStringLiteral("0 Icon(s) markiert"));
    EXPECT_FALSE(form.Speichern1->isEnabled());
    EXPECT_FALSE(form.SpeichernalsBitmap1->isEnabled());
    EXPECT_FALSE(form.SpeichernalsPNG1->isEnabled());
    EXPECT_TRUE(form.SpeichernalsJPG1->isEnabled());
    EXPECT_TRUE(form.Pane->selectedRows().empty());

    QTest::mouseClick(form.ListView2->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QTest::mouseClick(form.ListView2->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      rowCentre(3));
    EXPECT_EQ(form.Pane->selectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(paneStatus(), QStringLiteral("2 Icon(s) markiert"));
}

TEST_F(IconPaneWindowTest, TheContextMenuFitsTheSelection) {
    TForm1& form = startWithIcons();
    rightClick(std::nullopt);
    EXPECT_FALSE(form.PopupMenu2->isVisible());

    selectPane({1});
    rightClick(1);
    EXPECT_TRUE(form.PopupMenu2->isVisible());
    EXPECT_TRUE(form.Speichernunter1->isVisible());
    EXPECT_FALSE(form.Speichern1->isVisible());
    EXPECT_FALSE(form.SpeichernalsBitmap1->isVisible());
    EXPECT_FALSE(form.SpeichernalsJPG1->isVisible());
    EXPECT_FALSE(form.SpeichernalsPNG1->isVisible());
    form.PopupMenu2->hide();

    selectPane({1, 3});
    rightClick(3);
    EXPECT_FALSE(form.Speichernunter1->isVisible());
    EXPECT_TRUE(form.Speichern1->isVisible());
    EXPECT_TRUE(form.SpeichernalsBitmap1->isVisible());
    EXPECT_TRUE(form.SpeichernalsJPG1->isVisible());
    EXPECT_TRUE(form.SpeichernalsPNG1->isVisible());
    form.PopupMenu2->hide();
}

TEST_F(IconPaneWindowTest, SelectAllAndInvertTwice) {
    TForm1& form = startWithIcons();
    const int count = form.Pane->icons().IconCount;
    selectPane({0});
    form.ListView1->currentView()->setFocus();
    chooseFromPaneMenu(0, form.Allesmarkieren1);
    EXPECT_EQ(static_cast<int>(form.Pane->selectedRows().size()), count);
    EXPECT_EQ(QApplication::focusWidget(), form.ListView2);

    selectPane({0, 3});
    chooseFromPaneMenu(3, form.Markierungumdrehen1);
    EXPECT_EQ(static_cast<int>(form.Pane->selectedRows().size()), count - 2);
    EXPECT_EQ(paneStatus(), QString::number(count - 2) + QStringLiteral(" Icon(s) markiert"));
    form.ListView1->currentView()->setFocus();
    apptest::ClickToolButtonMenuItem(form.ToolButton3, form.Markierungumdrehen3);
    EXPECT_EQ(form.Pane->selectedRows(), (std::vector<int>{0, 3}));
    EXPECT_NE(QApplication::focusWidget(), form.ListView2);

    // The same commands from the tool bar's "Bearbeiten" menu.
    apptest::ClickToolButtonMenuItem(form.ToolButton3, form.Allesmarkieren3);
    EXPECT_EQ(static_cast<int>(form.Pane->selectedRows().size()), count);
    selectPane({1});
    apptest::ClickToolButtonMenuItem(form.ToolButton3, form.Markierungumdrehen3);
    EXPECT_EQ(static_cast<int>(form.Pane->selectedRows().size()), count - 1);

    // An empty pane: nothing to select, no menu.
    form.Pane->empty();
    apptest::ClickToolButtonMenuItem(form.ToolButton3, form.Allesmarkieren3);
    apptest::ClickToolButtonMenuItem(form.ToolButton3, form.Markierungumdrehen3);
    EXPECT_TRUE(form.Pane->selectedRows().empty());
    rightClick(std::nullopt);
    EXPECT_FALSE(form.PopupMenu2->isVisible());
}

TEST_F(IconPaneWindowTest, TheToolBarsFileMenuOpensTheSaveDialogForTheSelection) {
    TForm1& form = startWithIcons();
    selectPane({0, 2});
    struct Case {
        QAction* action;
        int saveMode;
    };
    for (const Case& c : {Case{form.SpeichernalsIcon2, 1}, Case{form.SpeichernalsBitmap3, 2}}) {
        int rowsShown = -1;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* dialog =
                    qobject_cast<iconexport::TForm2*>(QApplication::activeModalWidget())) {
                rowsShown = dialog->ListView1->topLevelItemCount();
                apptest::ExpectFrameShowsTitle(*dialog);
                apptest::ExpectFixedFrame(*dialog);
                dialog->reject();
            }
        });
        watch.start();
        apptest::ClickToolButtonMenuItem(form.ToolButton1, c.action);
        watch.stop();
        EXPECT_EQ(rowsShown, 2) << c.saveMode;
        EXPECT_EQ(form.Saving->SaveMode(), c.saveMode);
    }
}

TEST_F(IconPaneWindowTest, TheBackgroundColourThroughTheColourDialog) {
    TForm1& form = startWithIcons();
    form.SaveColor = 255.7;
    dialogs_.colorAnswers = {std::nullopt, 0x00FF00};
    selectPane({0});
    chooseFromPaneMenu(0, form.HintergrundfarbeBitmap1);
    EXPECT_EQ(form.SaveColor, 255.7);
    chooseFromPaneMenu(0, form.HintergrundfarbeBitmap1);
    EXPECT_EQ(form.SaveColor, 65280.0);
    EXPECT_EQ(dialogs_.colorRequests, (std::vector<platform::ColorRef>{255, 255}));
}

// A double click on an icon saves it alone through the Save dialog.
TEST_F(IconPaneWindowTest, ADoubleClickOnAnIconSavesItAs) {
    TForm1& form = startWithIcons();
    const std::string target = (installDir() / "double.ico").string();
    dialogs_.saveAnswers.push_back({target, 1});
    const int last = form.Pane->icons().IconCount - 1;  // the last image of three.ico
    apptest::DoubleClickRow(form.ListView2, last);
    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    EXPECT_EQ(form.Pane->selectedRows(), (std::vector<int>{last}));
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(IconPaneWindowTest, F5InThePaneListsTheFolderAgainAndEmptiesIt) {
    TForm1& form = startWithIcons();
    ASSERT_GT(form.Pane->rows().rowCount(), 0);
    QTest::keyClick(form.ListView2, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(form.Pane->rows().rowCount(), 0);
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
    auto* filter = form.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_NE(filter, nullptr);
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Home);
    form.OpenPathArgument(folder.string());
    auto* reason = form.findChild<QLabel*>(QStringLiteral("StatusPanel3"));
    ASSERT_NE(reason, nullptr);

    QAbstractItemView* files = form.ListView1->currentView();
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
    TForm1& form = startWithIcons();
    EXPECT_TRUE(propertiesShownBy([&] { form.Eigenschaften3Click(); }).empty());

    const int first = form.Pane->icons().IconCount - 1;  // the last image of three.ico
    selectPane({first});
    auto texts = propertiesShownBy([&] { chooseFromPaneMenu(first, form.Eigenschaften3); });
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
    TForm1& form = startWithGroupsAndCursors();
    // Rows: the images 1 to 6 of the icon groups, then the two cursors.
    ASSERT_EQ(form.Pane->icons().IconCount, 8);
    // Enabled with a selection only.
    selectPane({});
    EXPECT_FALSE(form.SpeichernalsIconGruppe1->isEnabled());

    platform::RouteMessageBoxesToDialogs();
    pixtest::ScratchDir dir;
    dialogs_.folderAnswers = {dir.path(), ""};
    selectPane({0, 1, 7});
    chooseFromPaneMenu(7, form.SpeichernalsIconGruppe1);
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
    EXPECT_EQ(form.SaveDir, dir.path());

    // A cancelled folder picker writes nothing.
    std::filesystem::remove(dir.file("groups-x86_64-1.ico"));
    chooseFromPaneMenu(0, form.SpeichernalsIconGruppe1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("groups-x86_64-1.ico")));
    EXPECT_EQ(dialogs_.folderRequests.size(), 2u);
}

// The selected images, of several files, go into one icon file at the name
// chosen in the Save dialog, each as stored; cursors alone make a cursor file.
TEST_F(IconPaneWindowTest, SavesTheSelectedImagesAsOneIconFile) {
    TForm1& form = startWithGroupsAndCursors();
    ASSERT_EQ(form.Pane->icons().IconCount, 8);
    selectPane({});
    EXPECT_FALSE(form.AuswahlalsIcon1->isEnabled());

    pixtest::ScratchDir dir;
    auto blockOf = [&](int row) {
        auto block = form.Pane->icons().FoundIcons[static_cast<size_t>(row)].Block();
        return pixtest::Bytes(block.begin(), block.end());
    };
    dialogs_.saveAnswers = {{dir.file("auswahl.ico"), 1}, {dir.file("zeiger.cur"), 1}};
    selectPane({0, 3, 5, 6});
    chooseFromPaneMenu(3, form.AuswahlalsIcon1);
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("auswahl.ico")),
              pixtest::MakeIcoFile({blockOf(0), blockOf(3), blockOf(5), blockOf(6)}));
    ASSERT_EQ(dialogs_.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs_.saveRequests[0].title, "Auswahl als ein Icon speichern");
    EXPECT_EQ(dialogs_.saveRequests[0].defaultExtension, "ICO");
    EXPECT_EQ(form.SaveDir, dir.path());

    selectPane({6, 7});
    chooseFromPaneMenu(7, form.AuswahlalsIcon1);
    ASSERT_EQ(dialogs_.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs_.saveRequests[1].defaultExtension, "CUR");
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
    ASSERT_EQ(form.Pane->icons().IconCount, 1);

    platform::RouteMessageBoxesToDialogs();
    pixtest::ScratchDir dir;
    dialogs_.folderAnswers = {dir.path()};
    selectPane({0});
    chooseFromPaneMenu(0, form.SpeichernalsIconGruppe1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    const std::string& text = dialogs_.messageRequests[0].text;
    EXPECT_NE(text.find("Nicht geschrieben: shared-10 (wäre 135.280.006 Bytes groß"),
              std::string::npos)
        << text;

    QString groups;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&groups, &watch] {
        if (auto* dialog = qobject_cast<TForm10*>(QApplication::activeModalWidget())) {
            watch.stop();
            groups = dialog->Label7->toolTip().isEmpty() ? dialog->Label7->text()
                                                         : dialog->Label7->toolTip();
            dialog->Button1Click();
        }
    });
    watch.start();
    chooseFromPaneMenu(0, form.Eigenschaften3);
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
    TForm1& form = startWithIconsOf({cursorFile});
    ASSERT_EQ(form.Pane->icons().IconCount, 2);
    ASSERT_TRUE(std::filesystem::remove(cursorFile));
    EXPECT_EQ(
        propertyLabelsOf(1, {&TForm10::Label8, &TForm10::Label3, &TForm10::Label5}),
        (std::vector<QString>{QStringLiteral("Hotspot : 1, 2"), QStringLiteral("Breite : 16 Pixel"),
                              QStringLiteral("Interne Nummer : 1")}));
}

TEST_F(IconPaneWindowTest, PropertiesInEnglishShowTheLowestSelectedRow) {
    writeLanguageFile("0");
    TForm1& form = startWithIcons();
    selectPane({2, 1});
    auto data = form.ListView2Data(1);
    ASSERT_TRUE(data);
    auto texts = propertiesShownBy([&] { chooseFromPaneMenu(2, form.Eigenschaften3); });
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0], QStringLiteral("Icon Properties"));
    EXPECT_EQ(texts[1], QStringLiteral("General"));
    EXPECT_EQ(texts[3], QStringLiteral("Filename : grouped-x86_64.dll"));
    EXPECT_EQ(texts[7], QStringLiteral("Internal ID : ") + QString::number(data->file.Number));

    selectPane({0, 1});
    EXPECT_EQ(paneStatus(), QStringLiteral("2 Icon(s) seleted"));
}

}  // namespace
