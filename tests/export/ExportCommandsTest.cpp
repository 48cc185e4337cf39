// The save commands of the main window, offscreen: icons selected in the pane
// saved through the save dialog and through the single "save as", with the
// dialogs answered by the test.

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "export/SaveDlg.h"
#include "iconpane/IconPaneModel.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "platform/registry/Registry.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/CraftedFiles.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using iconexport::TForm2;

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

class ExportCommandsTest : public apptest::FreshHomeTest {
protected:
    void SetUp() override {
        FreshHomeTest::SetUp();
        platform::SetDialogService(&dialogs);
        platform::RouteMessageBoxesToDialogs();
        folder = fs::current_path() / "out";
    }

    void TearDown() override {
        form_.reset();
        platform::SetMessageBoxPresenter({});
        platform::SetDialogService(nullptr);
        FreshHomeTest::TearDown();
    }

    // The window with the icons of the files in the pane and the rows selected.
    TForm1& startWithIcons(std::initializer_list<std::string> files,
                           std::initializer_list<int> rows) {
        form_ = std::make_unique<TForm1>();
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        apptest::ShowIconsOf(*form_, std::vector<std::string>(files));
        QItemSelectionModel* selection = pane()->selectionModel();
        for (int row : rows) {
            selection->select(pane()->model()->index(row, 0), QItemSelectionModel::Select);
        }
        return *form_;
    }

    QListView* pane() const { return apptest::Find<QListView>(form_.get(), "ListView2"); }
    QAction* action(const char* name) const { return apptest::FindAction(form_.get(), name); }

    // Selects the row alone (no current row left either), or adds it.
    void selectOnly(int row) {
        pane()->selectionModel()->clear();
        selectToo(row);
    }
    void selectToo(int row) {
        pane()->selectionModel()->select(pane()->model()->index(row, 0),
                                         QItemSelectionModel::Select);
    }

    // A setting stored before the window starts.
    void storeSetting(const char* key, const char* name, const std::string& value) const {
        platform::Registry writer(registryFile());
        ASSERT_TRUE(writer.OpenKey(key, true));
        ASSERT_TRUE(writer.WriteString(name, value));
    }

    // Runs command; inside it, action gets the save dialog it opened (null
    // when none opened). A dialog still open afterwards is cancelled.
    static void withSaveDialog(const std::function<void()>& command,
                               const std::function<void(TForm2*)>& action) {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            acted = true;
            auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
            action(dialog);
            if (dialog != nullptr && dialog->isVisible()) {
                dialog->reject();
            }
        });
        command();
        if (!acted) {
            QCoreApplication::processEvents();
        }
    }

    // Runs command, which opens the save dialog; action (when given) gets the
    // dialog, which is cancelled afterwards if still open.
    static void whileSaveDialogOpen(const std::function<void()>& command,
                                    const std::function<void(TForm2*)>& action) {
        command();
        QCoreApplication::processEvents();
        auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        EXPECT_EQ(dialog != nullptr, static_cast<bool>(action)) << "save dialog";
        if (dialog != nullptr && action) {
            action(dialog);
        }
        if (dialog != nullptr && dialog->isVisible()) {
            dialog->reject();
        }
    }

    // The pane's menu asked for on the row and item clicked in it; inside the
    // command it runs, action (when given) gets the save dialog that opened.
    void chooseFromPaneMenu(int row, const char* item,
                            const std::function<void(TForm2*)>& action = {}) {
        whileSaveDialogOpen(
            [&] {
                apptest::RightClick(pane(), apptest::RowCentre(pane(), row));
                ASSERT_TRUE(apptest::Find<QMenu>(form_.get(), "PopupMenu2")->isVisible());
                apptest::ClickOpenMenuAction(this->action(item));
            },
            action);
    }

    // The item of the tool bar's " Datei " menu clicked; action gets the save
    // dialog that opened.
    void chooseFromFileMenu(const char* item, const std::function<void(TForm2*)>& action) {
        whileSaveDialogOpen(
            [&] {
                apptest::ClickToolButtonMenuItem(
                    apptest::Find<QToolButton>(form_.get(), "ToolButton1"), this->action(item));
            },
            action);
    }

    static constexpr const char* kRootKey = "Software\\Pixmarrow";
    static constexpr const char* kScreenSettings = "Software\\Pixmarrow\\Options\\ScreenSettings";

    std::string storedScreenSetting(const std::string& name) const {
        platform::Registry reader(registryFile());
        if (!reader.OpenKeyReadOnly(kScreenSettings) || !reader.ValueExists(name)) {
            return "<none>";
        }
        return reader.ReadString(name);
    }

    std::string storedTempSaveDir() const {
        platform::Registry reader(registryFile());
        if (!reader.OpenKeyReadOnly(kRootKey) || !reader.ValueExists("TempSaveDir")) {
            return "<none>";
        }
        return reader.ReadString("TempSaveDir");
    }

    std::string out(const std::string& name) const { return (folder / name).string(); }

    platform::ScriptedDialogService dialogs;
    fs::path folder;

private:
    std::unique_ptr<TForm1> form_;
};

TEST_F(ExportCommandsTest, TwoModuleIconsOneRenamedGoIntoANewFolderThatIsRemembered) {
    startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    const std::string typed = out("new/icons");
    chooseFromPaneMenu(0, "Speichern1", [&](TForm2* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Speichern als Icon");
        EXPECT_EQ(dialog->FolderText(), fs::current_path().string());
        EXPECT_EQ(dialog->RowCaptions(),
                  (std::vector<std::string>{"images-x86_64-1(16-4)", "images-x86_64-3(48-32)"}));
        dialog->SetFolderText(typed);
        dialog->ListView1->topLevelItem(0)->setText(0, "abc");
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    });
    auto first = icons::ReadIconFileForSave(out("new/icons/abc.ico"));
    auto second = icons::ReadIconFileForSave(out("new/icons/images-x86_64-3(48-32).ico"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->images.at(0).colours, 4u);
    EXPECT_EQ(second->images.at(0).width, 48u);
    EXPECT_EQ(second->images.at(0).colours, 32u);
    EXPECT_EQ(storedTempSaveDir(), typed);
}

TEST_F(ExportCommandsTest, PicturesThroughTheDialogShowTheBackgroundColour) {
    storeSetting(kScreenSettings, "savecolor", "255");  // red
    storeSetting(kRootKey, "TempSaveDir", folder.string());
    fs::create_directories(folder);
    startWithIcons({Fixture("images-x86_64.dll")}, {1, 2});
    const std::vector<std::pair<const char*, const char*>> commands = {
        {"SpeichernalsBitmap1", "Speichern als Bitmap"}, {"SpeichernalsJPG1", "Speichern als JPG"}};
    for (const auto& [item, caption] : commands) {
        chooseFromPaneMenu(1, item, [&, caption = caption](TForm2* dialog) {
            EXPECT_EQ(dialog->windowTitle(), caption);
            EXPECT_EQ(dialog->FolderText(), folder.string());
            dialog->ListView1->topLevelItem(1)->setText(0, "logo");
            dialog->Button1Click();
        });
    }
    QImage bmp(QString::fromStdString(out("logo.bmp")));
    QImage jpg(QString::fromStdString(out("logo.jpg")));
    ASSERT_EQ(bmp.size(), QSize(48, 48));
    ASSERT_EQ(jpg.size(), QSize(48, 48));
    EXPECT_EQ(bmp.pixel(0, 0), 0xFFFF0000u);  // the transparent frame
    EXPECT_GT(qRed(jpg.pixel(0, 0)), 230);
    EXPECT_LT(qGreen(jpg.pixel(0, 0)), 30);
    EXPECT_LT(qBlue(jpg.pixel(0, 0)), 30);
    EXPECT_EQ(QImage(QString::fromStdString(out("images-x86_64-2(32-8).bmp"))).size(),
              QSize(32, 32));
}

TEST_F(ExportCommandsTest, ATargetThatCannotBeCreatedIsReportedAndEarlierFilesStay) {
    // lastbad: row 0 a resource image, row 1 an icon of the shell's extraction.
    startWithIcons({Fixture("lastbad-x86_64.dll")}, {0, 1});
    QWidget* saveDialog = nullptr;
    chooseFromPaneMenu(0, "Speichern1", [&](TForm2* dialog) {
        saveDialog = dialog;
        dialog->SetFolderText(folder.string());
        dialog->ListView1->topLevelItem(1)->setText(0, "missing/shell");
        dialog->Button1Click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->RowCaptions()[1], "missing/shell");
    });
    ASSERT_EQ(dialogs.messageRequests.size(), 1u);
    EXPECT_EQ(
        dialogs.messageRequests[0].text,
        "Datei " + folder.string() +
            "/missing/shell.ico kann nicht erstellt werden\nDatei oder Ordner nicht gefunden");
    EXPECT_EQ(dialogs.messageRequests[0].owner, saveDialog);
    EXPECT_TRUE(fs::exists(out("lastbad-x86_64-1(16-4).ico")));
    EXPECT_EQ(storedTempSaveDir(), "<none>");
}

// Module images saved as icon files through the "Datei" button and through
// the pane's menu, into a folder below a regular file: nothing can be
// written, the save says so, and the folder is not kept as if it had worked.
TEST_F(ExportCommandsTest, AnIconSaveThatCannotWriteSaysSoAndKeepsNoFolder) {
    startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    fs::create_directories(folder);
    std::ofstream(out("plain-file")) << "x";
    ASSERT_TRUE(fs::is_regular_file(out("plain-file")));
    const std::string below = out("plain-file/icons");
    auto saveInto = [&](TForm2* dialog) {
        ASSERT_NE(dialog, nullptr);
        dialog->SetFolderText(below);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
    };
    chooseFromFileMenu("SpeichernalsIcon2", saveInto);
    chooseFromPaneMenu(0, "Speichern1", saveInto);
    ASSERT_EQ(dialogs.messageRequests.size(), 2u);
    for (const auto& message : dialogs.messageRequests) {
        EXPECT_EQ(
            message.text.rfind(
                "Datei " + below + "/images-x86_64-1(16-4).ico kann nicht erstellt werden\n", 0),
            0u)
            << message.text;
        EXPECT_EQ(message.icon, platform::MessageIcon::Error);
    }
    EXPECT_TRUE(fs::is_regular_file(out("plain-file")));
    EXPECT_EQ(storedTempSaveDir(), "<none>");
}

// A name in the target folder that is no regular file is never replaced: the
// save asks no question about it, says so in the chosen language, and leaves
// it as it is.
TEST_F(ExportCommandsTest, ANameThatIsNoRegularFileIsNeitherAskedAboutNorReplaced) {
    startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    for (const char* kind : {"fifo", "symlink", "dangling"}) {
        pixtest::ScratchDir dir;
        const std::string target = dir.file("images-x86_64-1(16-4).ico");
        ASSERT_TRUE(pixtest::MakeNonRegularFile(kind, target));
        const unsigned type = pixtest::FileTypeAt(target);
        dialogs.messageRequests.clear();
        chooseFromFileMenu("SpeichernalsIcon2", [&](TForm2* dialog) {
            dialog->SetFolderText(dir.path());
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
        });
        ASSERT_EQ(dialogs.messageRequests.size(), 1u) << kind;
        EXPECT_EQ(dialogs.messageRequests[0].text,
                  "Datei " + target +
                      " kann nicht erstellt werden\nKeine reguläre Datei, bleibt unverändert")
            << kind;
        EXPECT_EQ(pixtest::FileTypeAt(target), type) << kind;
        if (std::string(kind) == "symlink") {
            EXPECT_EQ(pixtest::ReadFileText(target + ".target"), "old");
        }
    }
}

TEST_F(ExportCommandsTest, SaveAsProposesTheCaptionWithoutDotsAndWritesWhatTheNameSays) {
    pixtest::ScratchDir sources;
    fs::copy_file(Fixture("three.ico"), sources.file("x.y.ico"));
    storeSetting(kScreenSettings, "DialogInd", "1");
    TForm1& form = startWithIcons({sources.file("x.y.ico")}, {1});
    fs::create_directories(out("a.icons"));
    dialogs.saveAnswers = {{out("a.icons/b.bmp"), 2}, {out("p.bmp"), 2}, {out("p.jpg"), 3}};
    chooseFromPaneMenu(1, "Speichernunter1");
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].fileName, "x_y-1(32-8)");
    EXPECT_EQ(dialogs.saveRequests[0].title, "Speichern unter");
    EXPECT_EQ(dialogs.saveRequests[0].filterIndex, 2);
    // ".ICO" in the folder's name makes it an icon save: the whole icon file.
    auto saved = icons::ReadIconFileForSave(out("a.icons/b.bmp"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->imageCount(), 3u);

    // The type saved is the one the next Save dialog preselects: the icon
    // type, then the bitmap's, then (stored at close) the JPEG's.
    chooseFromPaneMenu(1, "Speichernunter1");
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.saveRequests[1].filterIndex, 1);
    EXPECT_EQ(QImage(QString::fromStdString(out("p.bmp")), "BMP").size(), QSize(32, 32));
    chooseFromPaneMenu(1, "Speichernunter1");
    ASSERT_EQ(dialogs.saveRequests.size(), 3u);
    EXPECT_EQ(dialogs.saveRequests[2].filterIndex, 2);
    EXPECT_EQ(QImage(QString::fromStdString(out("p.jpg")), "JPG").size(), QSize(32, 32));
    form.close();
    EXPECT_EQ(storedScreenSetting("DialogInd"), "2");
}

// Cursors are saved as cursor files with their hot spots, through the dialog
// and through the single save (whose .ico name becomes .cur), and as pictures.
TEST_F(ExportCommandsTest, CursorsAreSavedAsCursorFilesAndPictures) {
    startWithIcons({Fixture("cursors-x86_64.dll")}, {0, 1});
    chooseFromPaneMenu(0, "Speichern1", [&](TForm2* dialog) {
        dialog->SetFolderText(folder.string());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    struct Case {
        std::string file;
        uint16_t x, y;
    };
    for (const Case& c :
         {Case{"cursors-x86_64-C1(32-1).cur", 3, 4}, Case{"cursors-x86_64-C2(16-4).cur", 1, 2}}) {
        auto entries = icons::ReadCursorDirectory(pixtest::ReadFileBytes(out(c.file)));
        ASSERT_TRUE(entries && entries->size() == 1u) << c.file;
        EXPECT_EQ((*entries)[0].hotspotX, c.x);
        EXPECT_EQ((*entries)[0].hotspotY, c.y);
    }

    selectOnly(1);
    dialogs.saveAnswers = {{out("single.ico"), 1}, {out("single.bmp"), 2}};
    chooseFromPaneMenu(1, "Speichernunter1");
    EXPECT_FALSE(fs::exists(out("single.ico")));
    auto single = icons::ReadCursorDirectory(pixtest::ReadFileBytes(out("single.cur")));
    ASSERT_TRUE(single && single->size() == 1u);
    EXPECT_EQ((*single)[0].hotspotX, 1);
    chooseFromPaneMenu(1, "Speichernunter1");
    EXPECT_EQ(QImage(QString::fromStdString(out("single.bmp")), "BMP").size(), QSize(16, 16));
}

// The saves take the bytes the pane's rows were read from: after their files
// were deleted, and after each was replaced by the other's bytes moved into
// its place, a cursor is saved with its hot spot and an icon file's row as the
// whole file that was shown, through the dialog, the single save and the
// one-icon save, with no message.
TEST_F(ExportCommandsTest, SavesWriteTheShownBytesAfterTheSourcesWereDeletedOrReplaced) {
    pix::WriteSession session;
    const pixtest::Bytes cursorImage = pixtest::ReadFileBytes(Fixture("img32x1.bin"));
    fs::create_directories(folder);
    ASSERT_TRUE(icons::WriteIconFile(session, *icons::ReadIconFileForSave(Fixture("three.ico")),
                                     out("three-as-read.ico")));
    const pixtest::Bytes wholeIconFile = pixtest::ReadFileBytes(out("three-as-read.ico"));
    // The cursor file's first image (hot spot 3, 4) and its second (1, 2).
    auto expectCursors = [&](const std::string& file, size_t count) {
        const pixtest::Bytes bytes = pixtest::ReadFileBytes(file);
        auto entries = icons::ReadCursorDirectory(bytes);
        ASSERT_TRUE(entries && entries->size() == count) << file;
        EXPECT_EQ(std::make_pair((*entries)[0].hotspotX, (*entries)[0].hotspotY),
                  std::make_pair(uint16_t{3}, uint16_t{4}))
            << file;
        const auto block = bytes.begin() + static_cast<std::ptrdiff_t>((*entries)[0].offset);
        EXPECT_EQ(pixtest::Bytes(block, block + static_cast<std::ptrdiff_t>(cursorImage.size())),
                  cursorImage)
            << file;
        if (count == 2) {
            EXPECT_EQ(std::make_pair((*entries)[1].hotspotX, (*entries)[1].hotspotY),
                      std::make_pair(uint16_t{1}, uint16_t{2}))
                << file;
        }
    };
    for (const bool replaced : {false, true}) {
        pixtest::ScratchDir sources;
        const std::string cursorFile =
            sources.write("arrow.cur", pixtest::ReadFileBytes(Fixture("arrow.cur")));
        const std::string iconFile =
            sources.write("three.ico", pixtest::ReadFileBytes(Fixture("three.ico")));
        // Rows 0 and 1 are the cursors, 2 to 4 the icon file's images.
        startWithIcons({cursorFile, iconFile}, {0, 2});
        ASSERT_EQ(pane()->model()->rowCount(), 5);
        if (replaced) {
            const std::string newCursor =
                sources.write("new.cur", pixtest::ReadFileBytes(iconFile));
            const std::string newIcon =
                sources.write("new.ico", pixtest::ReadFileBytes(cursorFile));
            ASSERT_EQ(::rename(newCursor.c_str(), cursorFile.c_str()), 0);
            ASSERT_EQ(::rename(newIcon.c_str(), iconFile.c_str()), 0);
        } else {
            ASSERT_TRUE(fs::remove(cursorFile) && fs::remove(iconFile));
        }
        const fs::path into = folder / (replaced ? "replaced" : "deleted");
        std::vector<std::string> names;
        chooseFromPaneMenu(0, "Speichern1", [&](TForm2* dialog) {
            dialog->SetFolderText(into.string());
            names = dialog->RowCaptions();
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        });
        ASSERT_EQ(names.size(), 2u);
        expectCursors((into / (names[0] + ".cur")).string(), 1);
        EXPECT_EQ(pixtest::ReadFileBytes((into / (names[1] + ".ico")).string()), wholeIconFile);

        selectOnly(0);
        dialogs.saveAnswers = {{(into / "single.ico").string(), 1}};
        chooseFromPaneMenu(0, "Speichernunter1");
        expectCursors((into / "single.cur").string(), 1);

        selectToo(1);
        dialogs.saveAnswers = {{(into / "one.cur").string(), 1}};
        chooseFromPaneMenu(0, "AuswahlalsIcon1");
        expectCursors((into / "one.cur").string(), 2);
        EXPECT_TRUE(dialogs.messageRequests.empty()) << replaced;
    }
}

TEST_F(ExportCommandsTest, CancelledOrWithoutSelectionNothingHappens) {
    writeLanguageFile("0");
    storeSetting(kScreenSettings, "DialogInd", "1");
    storeSetting(kRootKey, "saveasicon", "1");
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {});
    // Without a selection the pane shows no menu; its commands do nothing.
    for (const char* command : {"Speichern1", "SpeichernalsBitmap1", "SpeichernalsJPG1"}) {
        withSaveDialog([&] { action(command)->trigger(); },
                       [](TForm2* dialog) { EXPECT_EQ(dialog, nullptr); });
    }
    action("Speichernunter1")->trigger();
    EXPECT_TRUE(dialogs.saveRequests.empty());

    selectToo(0);
    chooseFromPaneMenu(0, "Speichernunter1");  // cancelled
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].title, "Save as ...");
    // The cancelled save changes no type: the next dialog preselects the same.
    chooseFromPaneMenu(0, "Speichernunter1");  // cancelled
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.saveRequests[1].filterIndex, dialogs.saveRequests[0].filterIndex);
    form.close();
    EXPECT_EQ(storedScreenSetting("DialogInd"), "1");
    EXPECT_FALSE(fs::exists(folder));
}

// Rows 2 and 4 of the module: a 32-bit image with alpha and one stored as PNG.
TEST_F(ExportCommandsTest, PngPicturesThroughThePaneMenuKeepTransparency) {
    storeSetting(kRootKey, "TempSaveDir", folder.string());
    fs::create_directories(folder);
    startWithIcons({Fixture("images-x86_64.dll")}, {2, 4});
    chooseFromPaneMenu(2, "SpeichernalsPNG1", [&](TForm2* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Speichern als PNG");
        EXPECT_EQ(dialog->RowCaptions(),
                  (std::vector<std::string>{"images-x86_64-3(48-32)", "images-x86_64-5(256-32)"}));
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    QImage alpha(QString::fromStdString(out("images-x86_64-3(48-32).png")), "PNG");
    ASSERT_EQ(alpha.size(), QSize(48, 48));
    EXPECT_TRUE(alpha.hasAlphaChannel());
    EXPECT_EQ(qAlpha(alpha.pixel(0, 0)), 0);  // the transparent frame
    EXPECT_EQ(qAlpha(alpha.pixel(24, 24)), 255);
    auto module = winres::LoadDataModule(Fixture("images-x86_64.dll"));
    auto stored = module->data(*module->find(winres::RT_ICON, 5));
    EXPECT_EQ(pixtest::ReadFileBytes(out("images-x86_64-5(256-32).png")),
              std::vector<uint8_t>(stored.begin(), stored.end()));
}

TEST_F(ExportCommandsTest, TheSaveDialogsFourthTypeSavesPngAndIsRemembered) {
    writeLanguageFile("0");
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {2});
    fs::create_directories(folder);
    dialogs.saveAnswers = {{out("single.png"), 4}};
    chooseFromPaneMenu(2, "Speichernunter1");
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const auto& filters = dialogs.saveRequests[0].filters;
    ASSERT_EQ(filters.size(), 4u);
    EXPECT_EQ(filters[3].description, "PNG-Files (*.png)");
    EXPECT_EQ(QImage(QString::fromStdString(out("single.png")), "PNG").size(), QSize(48, 48));
    // The PNG type is kept for the next save, and stored at close.
    form.close();
    EXPECT_EQ(storedScreenSetting("DialogInd"), "3");

    // The next start (in German) preselects the PNG type with its extension.
    writeLanguageFile("1");
    startWithIcons({Fixture("images-x86_64.dll")}, {1});
    chooseFromPaneMenu(1, "Speichernunter1");  // cancelled
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.saveRequests[1].filterIndex, 4);
    EXPECT_EQ(dialogs.saveRequests[1].defaultExtension, "png");
    EXPECT_EQ(dialogs.saveRequests[1].filters[3].description, "PNG-Dateien (*.png)");
}

// A name typed without an extension takes its type's extension, in lower case
// for every type, whether the type was preselected or chosen in the dialog.
TEST_F(ExportCommandsTest, ANameTypedWithoutExtensionTakesTheTypesExtension) {
    platform::QtDialogService desktop;
    platform::SetDialogService(&desktop);
    fs::create_directories(folder);
    // Types name into the dialog once it shows, after choosing the filter of
    // chooseFilter (counted from 0; -1 keeps the preselected one).
    auto saveAs = [&](const std::string& typed, int chooseFilter) {
        QTimer watch;
        watch.setInterval(5);
        bool done = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name =
                dialog != nullptr ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
            auto* types =
                dialog != nullptr ? dialog->findChild<QComboBox*>("fileTypeCombo") : nullptr;
            if (name == nullptr || types == nullptr) {
                return;
            }
            watch.stop();
            done = true;
            dialog->setDirectory(QString::fromStdString(folder.string()));
            if (chooseFilter >= 0) {
                types->setFocus();
                QTest::keyClick(types, Qt::Key_Home);
                for (int i = 0; i < chooseFilter; ++i) {
                    QTest::keyClick(types, Qt::Key_Down);
                }
            }
            name->clear();
            QTest::keyClicks(name, QString::fromStdString(typed));
            QTest::keyClick(name, Qt::Key_Return);
        });
        watch.start();
        chooseFromPaneMenu(2, "Speichernunter1");
        EXPECT_TRUE(done) << typed;
    };
    // Each in a window started with the type stored as the one to preselect.
    struct Case {
        const char* typed;
        const char* storedType;
        int chooseFilter;
    };
    for (const Case& c :
         {Case{"einzel", "0", -1}, Case{"einzel", "1", -1}, Case{"einzel", "2", -1},
          Case{"einzel", "3", -1}, Case{"gewaehlt", "0", 3}, Case{"bitmap", "3", 1}}) {
        storeSetting(kScreenSettings, "DialogInd", c.storedType);
        startWithIcons({Fixture("images-x86_64.dll")}, {2});
        saveAs(c.typed, c.chooseFilter);
    }
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder)) {
        written.push_back(entry.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"bitmap.bmp", "einzel.bmp", "einzel.ico",
                                                 "einzel.jpg", "einzel.png", "gewaehlt.png"}));
}

// A file the user already has in the target folder is replaced only when the
// user says so: the question names the file and offers replace, replace all,
// skip and cancel, and cancel writes nothing further.
using platform::MessageAnswer;
const std::string kMine = "the user's own file";

std::string FileText(const std::string& path) {
    std::vector<uint8_t> bytes = pixtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The group save of the pane's menu writes groups-x86_64-MAINICON.ico and
// cursors-x86_64-1.cur for rows 5 and 7.
TEST_F(ExportCommandsTest, TheGroupSaveAsksBeforeItReplacesAFile) {
    startWithIcons({Fixture("groups-x86_64.dll"), Fixture("cursors-x86_64.dll")}, {5, 7});
    const std::string first = "groups-x86_64-MAINICON.ico";
    const std::string second = "cursors-x86_64-1.cur";
    struct Case {
        std::vector<MessageAnswer> answers;
        bool secondExists;
        size_t questions;
        bool firstReplaced, secondReplaced, secondWritten;
    };
    const Case cases[] = {
        {{MessageAnswer::No, MessageAnswer::No}, true, 2, false, false, false},
        {{MessageAnswer::Yes, MessageAnswer::No}, true, 2, true, false, false},
        {{MessageAnswer::YesToAll}, true, 1, true, true, true},
        {{MessageAnswer::Cancel}, false, 1, false, false, false},
    };
    for (const Case& c : cases) {
        pixtest::ScratchDir dir;
        std::ofstream(dir.file(first)) << kMine;
        if (c.secondExists) {
            std::ofstream(dir.file(second)) << kMine;
        }
        dialogs.folderAnswers = {dir.path()};
        dialogs.messageAnswers = {c.answers.begin(), c.answers.end()};
        dialogs.messageRequests.clear();
        chooseFromPaneMenu(5, "SpeichernalsIconGruppe1");
        const size_t asked = c.answers.size();
        ASSERT_EQ(dialogs.messageRequests.size(), c.questions) << asked;
        const platform::MessageBoxRequest& question = dialogs.messageRequests[0];
        EXPECT_NE(question.text.find("„" + first + "“"), std::string::npos) << question.text;
        EXPECT_EQ(question.buttons, platform::MessageButtons::YesAllNoCancel);
        EXPECT_EQ(question.buttonTexts, (std::vector<std::string>{"Ersetzen", "Alle ersetzen",
                                                                  "Überspringen", "Abbrechen"}));
        EXPECT_EQ(FileText(dir.file(first)) != kMine, c.firstReplaced) << asked;
        if (c.secondExists) {
            EXPECT_EQ(FileText(dir.file(second)) != kMine, c.secondReplaced) << asked;
        } else {
            EXPECT_EQ(fs::exists(dir.file(second)), c.secondWritten) << asked;
        }
        // The folder is kept when something went there.
        EXPECT_EQ(storedTempSaveDir() == dir.path(), c.firstReplaced || c.secondWritten) << asked;
    }
}

// The dialog's saves of every type: skip keeps the user's file and writes the
// others, replace all asks once, cancel writes nothing further and leaves the
// dialog open without keeping the folder.
TEST_F(ExportCommandsTest, TheDialogSavesAskBeforeTheyReplaceAFile) {
    startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    const std::vector<std::pair<const char*, std::string>> types = {{"Speichern1", ".ico"},
                                                                    {"SpeichernalsBitmap1", ".bmp"},
                                                                    {"SpeichernalsJPG1", ".jpg"},
                                                                    {"SpeichernalsPNG1", ".png"}};
    struct Case {
        std::vector<MessageAnswer> answers;
        size_t questions;
        bool firstReplaced, secondReplaced, closed;
    };
    const Case cases[] = {
        {{MessageAnswer::No, MessageAnswer::Yes}, 2, false, true, true},
        {{MessageAnswer::YesToAll}, 1, true, true, true},
        {{MessageAnswer::Cancel}, 1, false, false, false},
    };
    for (const auto& [item, extension] : types) {
        const std::string first = "images-x86_64-1(16-4)" + extension;
        const std::string second = "images-x86_64-3(48-32)" + extension;
        for (const Case& c : cases) {
            pixtest::ScratchDir dir;
            std::ofstream(dir.file(first)) << kMine;
            std::ofstream(dir.file(second)) << kMine;
            dialogs.messageAnswers = {c.answers.begin(), c.answers.end()};
            dialogs.messageRequests.clear();
            QWidget* saveDialog = nullptr;
            chooseFromPaneMenu(0, item, [&](TForm2* dialog) {
                saveDialog = dialog;
                dialog->SetFolderText(dir.path());
                QTest::mouseClick(dialog->Button1, Qt::LeftButton);
                EXPECT_EQ(dialog->isVisible(), !c.closed) << extension;
            });
            const size_t asked = c.answers.size();
            ASSERT_EQ(dialogs.messageRequests.size(), c.questions) << extension << asked;
            // Each question belongs to the save dialog and shows above it.
            for (const auto& question : dialogs.messageRequests) {
                EXPECT_EQ(question.owner, saveDialog) << extension << asked;
            }
            EXPECT_NE(dialogs.messageRequests[0].text.find(first), std::string::npos);
            EXPECT_EQ(FileText(dir.file(first)) != kMine, c.firstReplaced) << extension << asked;
            EXPECT_EQ(FileText(dir.file(second)) != kMine, c.secondReplaced) << extension << asked;
            EXPECT_EQ(storedTempSaveDir() == dir.path(), c.closed) << extension << asked;
        }
    }
}

// Cancel after a file was written keeps the folder (something went there),
// and an English question speaks English.
TEST_F(ExportCommandsTest, CancelAfterAWrittenFileKeepsTheFolderAndEnglishAsksInEnglish) {
    writeLanguageFile("0");
    startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    pixtest::ScratchDir dir;
    std::ofstream(dir.file("images-x86_64-3(48-32).ico")) << kMine;
    dialogs.messageAnswers = {MessageAnswer::Cancel};
    chooseFromPaneMenu(0, "Speichern1", [&](TForm2* dialog) {
        dialog->SetFolderText(dir.path());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
    });
    ASSERT_EQ(dialogs.messageRequests.size(), 1u);
    EXPECT_EQ(dialogs.messageRequests[0].text,
              "A file named “images-x86_64-3(48-32).ico” already exists in “" + dir.path() +
                  "”.\nDo you want to replace it?");
    EXPECT_EQ(dialogs.messageRequests[0].buttonTexts,
              (std::vector<std::string>{"Replace", "Replace All", "Skip", "Cancel"}));
    EXPECT_TRUE(fs::exists(dir.file("images-x86_64-1(16-4).ico")));
    EXPECT_EQ(FileText(dir.file("images-x86_64-3(48-32).ico")), kMine);
    EXPECT_EQ(storedTempSaveDir(), dir.path());
}

// A module of 2,000 group names sharing one directory: the group save writes
// whole files up to its budget (32 MB: 248 files of two 128 x 128 images),
// then stops and says so in the language chosen.
TEST_F(ExportCommandsTest, TheGroupSaveStopsAtItsBudgetAndSaysSo) {
    pixtest::ScratchDir source;
    const std::string bomb = source.write("bomb.dll", pixtest::MakeSharedGroupModule(2, 2000));
    const pixtest::Bytes whole =
        pixtest::MakeIcoFile({pixtest::LargeImageBlock(), pixtest::LargeImageBlock()});
    struct Case {
        const char* languageFile;
        std::string text;
    };
    const Case cases[] = {
        {"1",
         "Angehalten, 1.752 Gruppe(n) nicht geschrieben: mehr als die Grenze dieser Speicherung "
         "von 33.554.432 Bytes (64-mal so groß wie die Dateien, aus denen die Gruppen stammen, "
         "mindestens 32 MB)\n"},
        {"0",
         "Stopped, 1,752 group(s) not written: beyond this save's limit of 33,554,432 bytes (64 "
         "times the size of the files the groups come from, at least 32 MB)\n"},
    };
    for (const Case& c : cases) {
        writeLanguageFile(c.languageFile);
        startWithIcons({bomb}, {0});
        pixtest::ScratchDir dir;
        dialogs.folderAnswers = {dir.path()};
        dialogs.messageRequests.clear();
        chooseFromPaneMenu(0, "SpeichernalsIconGruppe1");
        ASSERT_EQ(dialogs.messageRequests.size(), 1u);
        EXPECT_EQ(dialogs.messageRequests[0].text, c.text);
        size_t written = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            EXPECT_EQ(pixtest::ReadFileBytes(entry.path().string()), whole) << entry.path();
            ++written;
        }
        EXPECT_EQ(written, 248u);
        EXPECT_EQ(storedTempSaveDir(), dir.path());
    }
}

// Names from a group of 600 bytes, or from a module whose own name leaves no
// room for the caption's number, are cut at a character to fit 255 bytes with
// their extension: the group save writes them, and the save dialog proposes
// them.
TEST_F(ExportCommandsTest, LongNamesAreCutToFileNamesThatFit) {
    auto e = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "\xC3\xA9";
        }
        return text;
    };
    pixtest::ScratchDir source;
    const std::string groups = source.write("long.dll", pixtest::MakeLongGroupNamesModule());
    const std::string images = source.file(e(125) + ".dll");
    fs::copy_file(Fixture("images-x86_64.dll"), images);
    startWithIcons({groups, images}, {0});
    pixtest::ScratchDir dir;
    dialogs.folderAnswers = {dir.path()};
    chooseFromPaneMenu(0, "SpeichernalsIconGruppe1");
    EXPECT_TRUE(dialogs.messageRequests.empty());
    EXPECT_TRUE(fs::exists(dir.file("long-" + e(123) + ".ico")));
    EXPECT_TRUE(fs::exists(dir.file("long-" + e(122) + "_2.ico")));

    pane()->selectionModel()->select(pane()->model()->index(1, 0),
                                     QItemSelectionModel::ClearAndSelect);
    chooseFromFileMenu("SpeichernalsIcon2", [&](TForm2* dialog) {
        EXPECT_EQ(dialog->RowCaptions(), std::vector<std::string>{e(125) + "-"});
        dialog->SetFolderText(dir.path());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(dialogs.messageRequests.empty());
    EXPECT_TRUE(fs::exists(dir.file(e(125) + "-.ico")));
}

// "Speichern unter" keeps the one question of its file dialog.
TEST_F(ExportCommandsTest, SaveAsReplacesTheConfirmedFileWithoutASecondQuestion) {
    startWithIcons({Fixture("images-x86_64.dll")}, {2});
    pixtest::ScratchDir dir;
    std::ofstream(dir.file("single.ico")) << kMine;
    dialogs.saveAnswers = {{dir.file("single.ico"), 1}};
    chooseFromPaneMenu(2, "Speichernunter1");
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_TRUE(dialogs.saveRequests[0].overwritePrompt);
    EXPECT_TRUE(dialogs.messageRequests.empty());
    auto saved = icons::ReadIconFileForSave(dir.file("single.ico"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->images.at(0).width, 48u);
}

// Calls shown with each message box as it is shown.
class QuestionWatch final : public QObject {
public:
    explicit QuestionWatch(std::function<void(QMessageBox*)> shown) : shown_(std::move(shown)) {
        QApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                shown_(box);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QMessageBox*)> shown_;
};

// Under the desktop's dialogs: the replace question of every file of a
// multi-save is a child of the save dialog (which stays on top) and modal,
// so that the window system keeps it above that dialog. The question for the
// second file comes while the first one's has just gone.
TEST_F(ExportCommandsTest, EveryReplaceQuestionShowsAboveTheSaveDialog) {
    platform::QtDialogService desktop;
    platform::SetDialogService(&desktop);
    startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    pixtest::ScratchDir dir;
    for (const char* name : {"images-x86_64-1(16-4).ico", "images-x86_64-3(48-32).ico"}) {
        std::ofstream(dir.file(name)) << kMine;
    }
    struct Asked {
        QWidget* parent;
        QWindow* transientParent;
        bool modal;
    };
    std::vector<Asked> asked;
    // Every question is noted as it shows and answered "Ersetzen" from the
    // event loop it runs.
    QuestionWatch watch([&](QMessageBox* box) {
        asked.push_back({box->parentWidget(), box->windowHandle()->transientParent(),
                         box->windowModality() != Qt::NonModal});
        QTimer::singleShot(0, box, [box] {
            QAbstractButton* replace = box->button(QMessageBox::Yes);
            ASSERT_EQ(replace->text().toStdString(), "Ersetzen");
            QTest::mouseClick(replace, Qt::LeftButton);
        });
    });
    QWidget* saveDialog = nullptr;
    chooseFromPaneMenu(0, "Speichern1", [&](TForm2* dialog) {
        saveDialog = dialog;
        dialog->SetFolderText(dir.path());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    ASSERT_NE(saveDialog, nullptr);
    ASSERT_EQ(asked.size(), 2u);
    for (const Asked& question : asked) {
        EXPECT_EQ(question.parent, saveDialog);
        ASSERT_NE(question.transientParent, nullptr);
        EXPECT_EQ(question.transientParent, saveDialog->windowHandle());
        EXPECT_TRUE(question.modal);
    }
    EXPECT_NE(FileText(dir.file("images-x86_64-3(48-32).ico")), kMine);
}

// A single save that cannot create its file says so in the chosen language
// and brings its Save dialog back on the name that failed; the next name is
// saved.
TEST_F(ExportCommandsTest, ASingleSaveThatCannotWriteSaysSoAndAsksAgain) {
    fs::create_directories(folder);
    std::ofstream(out("plain-file")) << "x";
    const std::string below = out("plain-file");
    struct Case {
        const char* item;
        int row;
        std::string failing, good;
    };
    for (const Case& c : {Case{"Speichernunter1", 2, below + "/single.ico", out("single.ico")},
                          Case{"AuswahlalsIcon1", 2, below + "/one.ico", out("one.ico")}}) {
        startWithIcons({Fixture("images-x86_64.dll")}, {c.row});
        dialogs.saveRequests.clear();
        dialogs.messageRequests.clear();
        dialogs.saveAnswers = {{c.failing, 1}, {c.good, 1}};
        chooseFromPaneMenu(c.row, c.item);
        ASSERT_EQ(dialogs.messageRequests.size(), 1u) << c.item;
        EXPECT_EQ(dialogs.messageRequests[0].text.rfind(
                      "Datei " + c.failing + " kann nicht erstellt werden\n", 0),
                  0u)
            << dialogs.messageRequests[0].text;
        EXPECT_EQ(dialogs.messageRequests[0].icon, platform::MessageIcon::Error);
        ASSERT_EQ(dialogs.saveRequests.size(), 2u) << c.item;
        EXPECT_EQ(dialogs.saveRequests[1].fileName, fs::path(c.failing).filename().string());
        EXPECT_EQ(dialogs.saveRequests[1].initialFolder, below);
        EXPECT_NE(icons::ReadIconFileForSave(c.good), nullptr) << c.item;
    }
}

// The folder picker of the group save, the save dialog's "..." and the Save
// dialog of "Speichern unter" open where the last save went, while that
// folder is there; else the picker opens on the current folder.
TEST_F(ExportCommandsTest, ThePickersOpenWhereTheLastSaveWent) {
    startWithIcons({Fixture("groups-x86_64.dll")}, {5});
    chooseFromPaneMenu(5, "Speichernunter1");  // cancelled
    pixtest::ScratchDir groups;
    dialogs.folderAnswers = {groups.path()};
    chooseFromPaneMenu(5, "SpeichernalsIconGruppe1");
    ASSERT_TRUE(fs::exists(groups.file("groups-x86_64-MAINICON.ico")));

    // With one icon selected the save dialog opens from the " Datei " menu.
    auto pickInSaveDialog = [&] {
        chooseFromFileMenu("SpeichernalsIcon2", [](TForm2* dialog) {
            QTest::mouseClick(dialog->Button3, Qt::LeftButton);
        });
    };
    chooseFromPaneMenu(5, "SpeichernalsIconGruppe1");  // cancelled
    pickInSaveDialog();
    chooseFromPaneMenu(5, "Speichernunter1");

    // A save through the dialog into another folder moves them there.
    pixtest::ScratchDir icons;
    chooseFromFileMenu("SpeichernalsIcon2", [&](TForm2* dialog) {
        dialog->SetFolderText(icons.path());
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
    });
    chooseFromPaneMenu(5, "SpeichernalsIconGruppe1");
    // A kept folder that is gone: the current folder, and the system's choice.
    fs::remove_all(icons.path());
    chooseFromPaneMenu(5, "SpeichernalsIconGruppe1");
    chooseFromPaneMenu(5, "Speichernunter1");

    std::vector<std::string> pickers;
    for (const auto& request : dialogs.folderRequests) {
        pickers.push_back(request.initialFolder);
    }
    const std::string current = fs::current_path().string();
    EXPECT_EQ(pickers, (std::vector<std::string>{current, groups.path(), groups.path(),
                                                 icons.path(), current}));
    std::vector<std::string> saveAs;
    for (const auto& request : dialogs.saveRequests) {
        saveAs.push_back(request.initialFolder);
    }
    EXPECT_EQ(saveAs, (std::vector<std::string>{"", groups.path(), ""}));
}

}  // namespace
