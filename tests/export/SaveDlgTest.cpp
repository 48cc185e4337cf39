// The save dialog TForm2, the system Save dialog's request and the pictures of
// the multi-icon saves, offscreen with scripted dialogs.

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "app/AppTestSupport.h"
#include "export/IconSaves.h"
#include "export/SaveDlg.h"
#include "export/SaveFileDialog.h"
#include "export/Writers.h"
#include "icons/IconSources.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/FileIcons.h"
#include "support/TestFiles.h"

namespace iconexport {
namespace {

namespace fs = std::filesystem;

// Fixture for the dialog tests. Message boxes and file pickers are answered from dialogs, so a
// test queues its answers before it acts and reads the recorded requests afterwards. Members are
// built in declaration order and destroyed in reverse: dialogs exists before scoped_ takes it and
// outlives scoped_.
class SaveDlgTest : public ::testing::Test {
protected:
    // The application comes first because no widget may be built without one.
    // SetMessageBoxPresenter returns the presenter it replaces, and that value is kept until the
    // destructor puts it back, so the routing set up here does not leak into later tests.
    SaveDlgTest() : scoped_(dialogs) {
        apptest::Application();
        previousPresenter_ = platform::SetMessageBoxPresenter({});
        platform::RouteMessageBoxesToDialogs();
    }
    ~SaveDlgTest() override { platform::SetMessageBoxPresenter(previousPresenter_); }

    // A shown dialog with two rows, the first selected.
    std::unique_ptr<TForm2> shownWithTwoRows() {
        // The form is returned as a unique_ptr, so it is destroyed at the end of the test, before
        // the fixture restores the presenter.
        auto form = std::make_unique<TForm2>(nullptr);
        form->AddRow("shell32-1(32-4)", 0);
        form->AddRow("shell32-2(32-8)", 1);
        // Renaming works on the selected row, so the tests that rename need this selection to
        // exist already.
        form->ListView1->setCurrentItem(form->ListView1->topLevelItem(0));
        form->show();
        // Focus is given only in an active window, and the editor is looked up through the focus.
        // EXPECT is used because ASSERT needs a function returning void, and this one returns the
        // form.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // Types text into the row editor that has the focus and confirms it.
    static void typeIntoEditor(const QString& text) {
        // The editor is not passed in but taken from the focus, so the caller must have started
        // the renaming just before. A failing ASSERT leaves only this helper; the calling test
        // goes on.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QLineEdit*>(editor), nullptr) << "no caption editor open";
        // With the old caption selected, the first key replaces it; otherwise "abc" could be
        // joined to "shell32-1(32-4)".
        qobject_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the caption from a queued call.
        QApplication::processEvents();
    }

    // Declared ahead of scoped_, which is constructed from it; swapping the two would hand over an
    // object that is not yet built.
    platform::ScriptedDialogService dialogs;

private:
    platform::ScopedDialogService scoped_;
    platform::MessageBoxPresenter previousPresenter_;
};

TEST_F(SaveDlgTest, TextsFollowTheLanguageAndTheMode) {
    struct Case {
        int germanTexts;
        int mode;
        const char* caption;
    };
    // Three modes in two languages. Only the window title depends on both values; the other texts
    // are checked against the language alone, so they must be the same in each mode.
    for (const Case& c :
         {Case{1, kSaveModeIcon, "Speichern als Icon"},
          Case{1, kSaveModeBitmap, "Speichern als Bitmap"},
          Case{1, kSaveModeJpeg, "Speichern als JPG"}, Case{0, kSaveModeIcon, "Save as Icon"},
          Case{0, kSaveModeBitmap, "Save as BMP"}, Case{0, kSaveModeJpeg, "Save as JPG"}}) {
        // A new form for each case, so a text left over from the previous case cannot satisfy a
        // check.
        TForm2 form(nullptr);
        form.ApplyTexts(c.germanTexts, c.mode);
        EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
        bool german = c.germanTexts != 0;
        EXPECT_EQ(form.Label2->text(), german ? "Zielordner" : "Destination folder");
        EXPECT_EQ(form.ListView1->headerItem()->text(0), german ? "ausgewählte Dateien" : "Icons");
        EXPECT_EQ(form.Label1->text(), german ? "Umbenennen" : "Rename");
        EXPECT_EQ(form.Umbennnen1->text(), german ? "Umbennnen" : "Rename");
        EXPECT_EQ(form.Button1->text(), german ? "&Speichern" : "Save ");
        EXPECT_EQ(form.Button2->text(), german ? "&Abbrechen" : "Cancel ");
    }
}

TEST_F(SaveDlgTest, AFixedDialogOnTopWithTheRowsImages) {
    gfx::ImageList images(16, 16);
    // The colour is ARGB, opaque red, the same layout QImage::pixel returns, so the two values can
    // be compared directly below.
    images.add(gfx::Bitmap(16, 16, 0xFFFF0000));
    TForm2 form(nullptr);
    form.SetSmallImages(&images);
    form.AddRow("a-1(16-4)", 0);
    form.AddRow("b-2(16-4)", 5);  // no such image: the row has none
    EXPECT_EQ(form.size(), QSize(376, 285));
    // Equal minimum and maximum sizes are what stops the user from resizing the dialog.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.Button1->isDefault());
    EXPECT_EQ(form.RowCaptions(), (std::vector<std::string>{"a-1(16-4)", "b-2(16-4)"}));
    // The icon is turned back into pixels and sampled at its centre, which proves that image 0 of
    // the list reached row 0 and not merely that some icon is set.
    QImage image = form.ListView1->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(image.pixel(8, 8), 0xFFFF0000u);
    EXPECT_TRUE(form.ListView1->topLevelItem(1)->icon(0).isNull());
}

TEST_F(SaveDlgTest, RenameThroughTheLabelAndTheMenuItem) {
    auto form = shownWithTwoRows();
    // First way in: a click on the label opens the editor on the row that the helper selected.
    QTest::mouseClick(form->Label1, Qt::LeftButton);
    typeIntoEditor(QStringLiteral("abc"));
    // Second way in: the menu action must follow the selection to row 1. Different texts in the
    // two rows show that neither renaming touched the other row.
    form->ListView1->setCurrentItem(form->ListView1->topLevelItem(1));
    form->Umbennnen1->trigger();
    typeIntoEditor(QStringLiteral("logo"));
    EXPECT_EQ(form->RowCaptions(), (std::vector<std::string>{"abc", "logo"}));
}

TEST_F(SaveDlgTest, RenameWithoutASelectedRowDoesNothing) {
    auto form = shownWithTwoRows();
    // In Qt, clearSelection leaves the current item in place. Row 0 is therefore still current but
    // no longer selected, and the renaming has to go by the selection.
    form->ListView1->clearSelection();
    // An opened editor would take the focus, so an unchanged focus widget shows that none was
    // opened.
    QWidget* focusBefore = QApplication::focusWidget();
    form->Label1Click();
    EXPECT_EQ(QApplication::focusWidget(), focusBefore);
    EXPECT_EQ(form->RowCaptions()[0], "shell32-1(32-4)");
}

TEST_F(SaveDlgTest, SaveRunsTheSaveThenConfirmsTheFolderAsTypedAndCloses) {
    auto form = shownWithTwoRows();
    // Both callbacks append to one list, so the comparison below checks their order as well as the
    // fact that each ran once.
    std::vector<std::string> events;
    form->runSave = [&] {
        events.push_back("save");
        return pix::WriteResult::written("/tmp/icons");
    };
    form->folderConfirmed = [&](const std::string& folder) { events.push_back(folder); };
    form->SetFolderText("/tmp/icons");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    // The folder arrives as typed, without the separator that DestFolder would append.
    EXPECT_EQ(events, (std::vector<std::string>{"save", "/tmp/icons"}));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(SaveDlgTest, AFailedSaveShowsTheErrorAndKeepsTheDialogOpen) {
    auto form = shownWithTwoRows();
    bool confirmed = false;
    // The stub fails with a path and an errno value; both must reach the message, the path as it
    // is and EACCES as readable text.
    form->runSave = [] { return pix::WriteResult::failed("/tmp/x/y.ico", EACCES); };
    form->folderConfirmed = [&](const std::string&) { confirmed = true; };
    form->SetFolderText("/tmp/x");
    form->Button1Click();
    // ASSERT guards the indexing below: with no recorded message, element 0 would not exist.
    ASSERT_EQ(dialogs.messageRequests.size(), 1u);
    EXPECT_EQ(dialogs.messageRequests[0].text,
              "Datei /tmp/x/y.ico kann nicht erstellt werden\nZugriff verweigert");
    EXPECT_EQ(dialogs.messageRequests[0].icon, platform::MessageIcon::Error);
    // A folder that could not be written to must not be reported as confirmed. The dialog keeps
    // its folder text and both rows, so the user can correct the folder and try again.
    EXPECT_FALSE(confirmed);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->FolderText(), "/tmp/x");
    EXPECT_EQ(form->RowCaptions().size(), 2u);
}

TEST_F(SaveDlgTest, CancelClosesWithoutSaving) {
    auto form = shownWithTwoRows();
    bool saved = false;
    // The stub would succeed if it were called, so the flag alone tells whether Cancel started a
    // save.
    form->runSave = [&] {
        saved = true;
        return pix::WriteResult::written("");
    };
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_FALSE(saved);
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(SaveDlgTest, BrowseButtonTakesAChosenFolderOnly) {
    TForm2 form(nullptr);
    form.SetFolderText("/old");
    // An empty string stands for a cancelled choice and must leave the old folder in the field.
    form.browseDirectory = [] { return std::string(); };
    form.Button3Click();
    EXPECT_EQ(form.FolderText(), "/old");
    form.browseDirectory = [] { return std::string("/chosen"); };
    form.Button3Click();
    EXPECT_EQ(form.FolderText(), "/chosen");
    // Without a browser of the window's own, the folder picker opens on the
    // current directory.
    form.browseDirectory = nullptr;
    // Language 0 selects the English texts, which is where the title "Search folder" expected
    // below comes from.
    form.ApplyTexts(0, kSaveModeIcon);
    dialogs.folderAnswers.push_back("/picked");
    form.Button3Click();
    EXPECT_EQ(form.FolderText(), "/picked");
    // Exactly one request: the two earlier clicks went through browseDirectory and never reached
    // the folder picker.
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].title, "Search folder");
    EXPECT_EQ(dialogs.folderRequests[0].initialFolder, fs::current_path().string());
}

TEST_F(SaveDlgTest, AskSaveFileNameShowsTheFiltersOfTheLanguage) {
    // One answer is queued for three calls. The first call uses it up, and the other two come back
    // with an empty name, as after a cancel.
    dialogs.saveAnswers.push_back({"/tmp/x.bmp", 2});
    EXPECT_EQ(AskSaveFileName("x_y-3(32-8)", "Speichern unter", 1, 1), "/tmp/x.bmp");
    EXPECT_EQ(AskSaveFileName("n", "Save as ...", 0, 2), "");  // cancelled
    // Index 7 lies beyond the four filters. The request is still made, but its default extension
    // stays empty.
    EXPECT_EQ(AskSaveFileName("n", "Save as ...", 0, 7), "");
    ASSERT_EQ(dialogs.saveRequests.size(), 3u);
    const platform::SaveDialogRequest& german = dialogs.saveRequests[0];
    EXPECT_EQ(german.title, "Speichern unter");
    ASSERT_EQ(german.filters.size(), 4u);
    EXPECT_EQ(german.filters[0].description, "Icon-Dateien (*.ico)");
    EXPECT_EQ(german.filters[0].patterns, "*.ICO");
    EXPECT_EQ(german.filters[1].description, "Bitmap-Dateien (*.bmp)");
    EXPECT_EQ(german.filters[1].patterns, "*.BMP");
    EXPECT_EQ(german.filters[2].description, "JPG-Dateien (*.jpg)");
    EXPECT_EQ(german.filters[2].patterns, "*.jpg");
    EXPECT_EQ(german.filters[3].description, "PNG-Dateien (*.png)");
    EXPECT_EQ(german.filters[3].patterns, "*.png");
    // The last argument counts filters from 0, the request from 1: argument 1 gives filterIndex 2
    // and "bmp", argument 2 gives 3 and "jpg".
    EXPECT_EQ(german.filterIndex, 2);
    EXPECT_EQ(german.defaultExtension, "bmp");
    EXPECT_EQ(german.fileName, "x_y-3(32-8)");
    EXPECT_TRUE(german.initialFolder.empty());
    EXPECT_TRUE(german.overwritePrompt);
    const platform::SaveDialogRequest& english = dialogs.saveRequests[1];
    EXPECT_EQ(english.filters[0].description, "Icon-Files (*.ico)");
    EXPECT_EQ(english.filters[1].description, "Bitmap-Files (*.bmp)");
    EXPECT_EQ(english.filters[2].description, "JPG-Files (*.jpg)");
    EXPECT_EQ(english.filters[3].description, "PNG-Files (*.png)");
    EXPECT_EQ(english.filterIndex, 3);
    EXPECT_EQ(english.defaultExtension, "jpg");
    EXPECT_EQ(dialogs.saveRequests[2].defaultExtension, "");
}

// Pictures of the multi-icon saves, read back with Qt's own readers.
class SavePicturesTest : public ::testing::Test {
protected:
    // The presenter installed here ignores its request, so a message box raised during a save
    // cannot hold up the run.
    SavePicturesTest() {
        apptest::Application();
        previous_ = platform::SetMessageBoxPresenter([](const platform::MessageBoxRequest&) {});
    }
    ~SavePicturesTest() override { platform::SetMessageBoxPresenter(previous_); }

    static std::string Fixture(const std::string& name) {
        return std::string(ICON_FIXTURE_DIR) + "/" + name;
    }
    // Rows are numbered across all files appended so far, not per file. With at(), a wrong index
    // throws instead of reading past the end.
    icons::TFoundFile row(int index) const {
        return icons.FoundIcons.at(static_cast<size_t>(index));
    }
    // rows and names belong together by position. The names carry no extension; the format adds
    // it, so "red" becomes red.bmp or red.jpg. The folder is passed with its separator.
    pix::WriteResult save(const std::vector<icons::TFoundFile>& rows,
                          const std::vector<std::string>& names, gfx::ColorRef background,
                          PictureFormat format) {
        return SaveRowsAsPictures(rows, names, dir.path() + "/", icons.IconList32, background,
                                  format);
    }

    // A ColorRef keeps red in its lowest byte, the reverse of the ARGB pixels: 0x0000FF here is
    // read back as 0xFFFF0000.
    static constexpr gfx::ColorRef kRed = 0x0000FF;
    icons::IconCollection icons;
    pixtest::ScratchDir dir;

private:
    platform::MessageBoxPresenter previous_;
};

TEST_F(SavePicturesTest, TransparentPixelsTakeTheBackgroundColour) {
    pixtest::AppendFileIcons(icons,
                             Fixture("images-x86_64.dll"));  // row 2: 48 x 48 with a clear frame
    save({row(2)}, {"red"}, kRed, PictureFormat::Bitmap);
    save({row(2)}, {"red"}, kRed, PictureFormat::Jpeg);
    save({row(2)}, {"white"}, gfx::kWhite, PictureFormat::Bitmap);
    QImage bmp(QString::fromStdString(dir.file("red.bmp")));
    QImage jpg(QString::fromStdString(dir.file("red.jpg")));
    QImage white(QString::fromStdString(dir.file("white.bmp")));
    ASSERT_EQ(bmp.size(), QSize(48, 48));
    ASSERT_EQ(jpg.size(), QSize(48, 48));
    EXPECT_EQ(bmp.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(white.pixel(0, 0), 0xFFFFFFFFu);
    // JPEG is lossy, so the corner is compared within a tolerance, whereas the bitmap must match
    // exactly.
    QRgb corner = jpg.pixel(0, 0);
    EXPECT_GT(qRed(corner), 230);
    EXPECT_LT(qGreen(corner), 30);
    EXPECT_LT(qBlue(corner), 30);
    EXPECT_EQ(bmp.pixel(24, 24), white.pixel(24, 24));  // the icon itself
}

TEST_F(SavePicturesTest, AnIconFileRowAfterAModulesRowsTakesTheImageWithItsNumber) {
    pixtest::AppendFileIcons(icons, Fixture("images-x86_64.dll"));   // rows 0 to 5
    pixtest::AppendFileIcons(icons, Fixture("three.ico"));           // rows 6 to 8: 16, 32, 48 pixels
    pixtest::AppendFileIcons(icons, Fixture("lastbad-x86_64.dll"));  // row 10 is kind 1
    // Number counts inside the row's own file: row 8 is the third row of three.ico, 8 - 6 = 2.
    // Both ASSERTs make sure the fixtures still yield the rows this test relies on.
    ASSERT_EQ(row(8).Number, 2);
    ASSERT_EQ(row(10).Kind, 1);
    save({row(8), row(10)}, {"from-file", "shell"}, gfx::kWhite, PictureFormat::Bitmap);
    // The 48 pixels prove that image 2 of the file was taken; the collection index 8 would fit
    // none of its three images.
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("from-file.bmp"))).size(), QSize(48, 48));
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("shell.bmp"))).size(), QSize(32, 32));
}

TEST_F(SavePicturesTest, AFileThatCannotBeCreatedEndsTheSaveAndKeepsEarlierFiles) {
    pixtest::AppendFileIcons(icons, Fixture("images-x86_64.dll"));
    // The folder "missing" does not exist, so the second row fails. The result names that file,
    // and the third row is not attempted although its own name would be valid.
    pix::WriteResult saved = save({row(0), row(1), row(2)}, {"first", "missing/second", "third"},
                                  gfx::kWhite, PictureFormat::Jpeg);
    EXPECT_EQ(saved.path, dir.file("missing/second.jpg"));
    EXPECT_EQ(saved.error, ENOENT);
    EXPECT_TRUE(fs::exists(dir.file("first.jpg")));
    EXPECT_FALSE(fs::exists(dir.file("third.jpg")));
}

}  // namespace
}  // namespace iconexport
