// The save commands of the main window, offscreen: icons selected in the pane
// saved through the save dialog and through the single "save as", with the
// dialogs answered by the test.

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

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
        QItemSelectionModel* selection = form_->ListView2->selectionModel();
        for (int row : rows) {
            selection->select(form_->Pane->rows().index(row), QItemSelectionModel::Select);
        }
        return *form_;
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

    // Runs command, which opens the save dialog and waits in it; action (when
    // given) gets the dialog, which is cancelled afterwards if still open.
    static void whileSaveDialogOpen(const std::function<void()>& command,
                                    const std::function<void(TForm2*)>& action) {
        QTimer watch;
        watch.setInterval(5);
        bool acted = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget())) {
                watch.stop();
                acted = true;
                action(dialog);
                if (dialog->isVisible()) {
                    dialog->reject();
                }
            }
        });
        watch.start();
        command();
        QCoreApplication::processEvents();
        EXPECT_EQ(acted, static_cast<bool>(action)) << "save dialog";
    }

    // The pane's menu asked for on the row and item clicked in it; inside the
    // command it runs, action (when given) gets the save dialog that opened.
    void chooseFromPaneMenu(int row, QAction* item,
                            const std::function<void(TForm2*)>& action = {}) {
        whileSaveDialogOpen(
            [&] {
                apptest::RightClick(form_->ListView2, apptest::RowCentre(form_->ListView2, row));
                ASSERT_TRUE(form_->PopupMenu2->isVisible());
                apptest::ClickOpenMenuAction(item);
            },
            action);
    }

    std::string storedScreenSetting(const std::string& name) const {
        platform::Registry reader(registryFile());
        if (!reader.OpenKeyReadOnly("Software\\Pixmarrow\\Options\\ScreenSettings") ||
            !reader.ValueExists(name)) {
            return "<none>";
        }
        return reader.ReadString(name);
    }

    std::string storedTempSaveDir() const {
        platform::Registry reader(registryFile());
        if (!reader.OpenKeyReadOnly("Software\\Pixmarrow") || !reader.ValueExists("TempSaveDir")) {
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
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    const std::string typed = out("new/icons");
    withSaveDialog([&] { form.Speichern1Click(); },
                   [&](TForm2* dialog) {
                       ASSERT_NE(dialog, nullptr);
                       EXPECT_EQ(dialog->windowTitle(), "Speichern als Icon");
                       EXPECT_EQ(dialog->FolderText(), fs::current_path().string());
                       EXPECT_EQ(dialog->RowCaptions(),
                                 (std::vector<std::string>{"images-x86_64-1(16-4)",
                                                           "images-x86_64-3(48-32)"}));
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
    EXPECT_EQ(form.Saving->SaveMode(), iconexport::kSaveModeIcon);
    EXPECT_EQ(form.SaveDir, typed);
    EXPECT_EQ(storedTempSaveDir(), typed);
}

TEST_F(ExportCommandsTest, PicturesThroughTheDialogShowTheBackgroundColour) {
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {1, 2});
    form.SaveColor = 255.0;  // red
    form.SaveDir = folder.string();
    fs::create_directories(folder);
    const std::vector<std::pair<std::function<void()>, const char*>> commands = {
        {[&] { form.SpeichernalsBitmap1Click(); }, "Speichern als Bitmap"},
        {[&] { form.SpeichernalsJPG1Click(); }, "Speichern als JPG"}};
    for (const auto& [command, caption] : commands) {
        withSaveDialog(command, [&, caption = caption](TForm2* dialog) {
            ASSERT_NE(dialog, nullptr);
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
    TForm1& form = startWithIcons({Fixture("lastbad-x86_64.dll")}, {0, 1});
    withSaveDialog([&] { form.Speichern1Click(); },
                   [&](TForm2* dialog) {
                       ASSERT_NE(dialog, nullptr);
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
    EXPECT_TRUE(fs::exists(out("lastbad-x86_64-1(16-4).ico")));
    EXPECT_EQ(storedTempSaveDir(), "<none>");
    EXPECT_TRUE(form.SaveDir.empty());
}

// Module images saved as icon files through the "Datei" button and through
// the pane's menu, into a folder below a regular file: nothing can be
// written, the save says so, and the folder is not kept as if it had worked.
TEST_F(ExportCommandsTest, AnIconSaveThatCannotWriteSaysSoAndKeepsNoFolder) {
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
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
    whileSaveDialogOpen(
        [&] { apptest::ClickToolButtonMenuItem(form.ToolButton1, form.SpeichernalsIcon2); },
        saveInto);
    chooseFromPaneMenu(0, form.Speichern1, saveInto);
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
    EXPECT_TRUE(form.SaveDir.empty());
}

// A name in the target folder that is no regular file is never replaced: the
// save asks no question about it, says so in the chosen language, and leaves
// it as it is.
TEST_F(ExportCommandsTest, ANameThatIsNoRegularFileIsNeitherAskedAboutNorReplaced) {
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    for (const char* kind : {"fifo", "symlink", "dangling"}) {
        pixtest::ScratchDir dir;
        const std::string target = dir.file("images-x86_64-1(16-4).ico");
        ASSERT_TRUE(pixtest::MakeNonRegularFile(kind, target));
        const unsigned type = pixtest::FileTypeAt(target);
        dialogs.messageRequests.clear();
        whileSaveDialogOpen(
            [&] { apptest::ClickToolButtonMenuItem(form.ToolButton1, form.SpeichernalsIcon2); },
            [&](TForm2* dialog) {
                ASSERT_NE(dialog, nullptr);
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
    TForm1& form = startWithIcons({sources.file("x.y.ico")}, {1});
    fs::create_directories(out("a.icons"));
    dialogs.saveAnswers = {{out("a.icons/b.bmp"), 2}, {out("p.bmp"), 2}, {out("p.jpg"), 3}};
    form.DialogIndex = 1;
    form.Speichernunter1Click();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].fileName, "x_y-1(32-8)");
    EXPECT_EQ(dialogs.saveRequests[0].title, "Speichern unter");
    EXPECT_EQ(dialogs.saveRequests[0].filterIndex, 2);
    // ".ICO" in the folder's name makes it an icon save: the whole icon file.
    auto saved = icons::ReadIconFileForSave(out("a.icons/b.bmp"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->imageCount(), 3u);
    EXPECT_EQ(form.DialogIndex, 0);
    EXPECT_EQ(form.SaveAsKind, 0);

    form.Speichernunter1Click();
    EXPECT_EQ(QImage(QString::fromStdString(out("p.bmp")), "BMP").size(), QSize(32, 32));
    EXPECT_EQ(form.SaveAsKind, 1);
    form.Speichernunter1Click();
    EXPECT_EQ(QImage(QString::fromStdString(out("p.jpg")), "JPG").size(), QSize(32, 32));
    EXPECT_EQ(form.DialogIndex, 2);
    EXPECT_EQ(form.SaveAsKind, 2);
}

// Cursors are saved as cursor files with their hot spots, through the dialog
// and through the single save (whose .ico name becomes .cur), and as pictures.
TEST_F(ExportCommandsTest, CursorsAreSavedAsCursorFilesAndPictures) {
    TForm1& form = startWithIcons({Fixture("cursors-x86_64.dll")}, {0, 1});
    withSaveDialog([&] { form.Speichern1Click(); },
                   [&](TForm2* dialog) {
                       ASSERT_NE(dialog, nullptr);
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

    form.ListView2->selectionModel()->clear();
    form.ListView2->selectionModel()->select(form.Pane->rows().index(1),
                                             QItemSelectionModel::Select);
    dialogs.saveAnswers = {{out("single.ico"), 1}, {out("single.bmp"), 2}};
    form.Speichernunter1Click();
    EXPECT_FALSE(fs::exists(out("single.ico")));
    auto single = icons::ReadCursorDirectory(pixtest::ReadFileBytes(out("single.cur")));
    ASSERT_TRUE(single && single->size() == 1u);
    EXPECT_EQ((*single)[0].hotspotX, 1);
    form.Speichernunter1Click();
    EXPECT_EQ(QImage(QString::fromStdString(out("single.bmp")), "BMP").size(), QSize(16, 16));
}

// The saves take the bytes the pane's rows were read from: after their files
// were deleted, and after each was replaced by the other's bytes moved into
// its place, a cursor is saved with its hot spot and an icon file's row as the
// whole file that was shown, through the dialog, the single save and the
// one-icon save, with no message.
TEST_F(ExportCommandsTest, SavesWriteTheShownBytesAfterTheSourcesWereDeletedOrReplaced) {
    const pixtest::Bytes cursorImage = pixtest::ReadFileBytes(Fixture("img32x1.bin"));
    fs::create_directories(folder);
    ASSERT_TRUE(icons::WriteIconFile(*icons::ReadIconFileForSave(Fixture("three.ico")),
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
        TForm1& form = startWithIcons({cursorFile, iconFile}, {0, 2});
        ASSERT_EQ(form.Pane->icons().IconCount, 5);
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
        chooseFromPaneMenu(0, form.Speichern1, [&](TForm2* dialog) {
            dialog->SetFolderText(into.string());
            names = dialog->RowCaptions();
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            EXPECT_FALSE(dialog->isVisible());
        });
        ASSERT_EQ(names.size(), 2u);
        expectCursors((into / (names[0] + ".cur")).string(), 1);
        EXPECT_EQ(pixtest::ReadFileBytes((into / (names[1] + ".ico")).string()), wholeIconFile);

        form.ListView2->selectionModel()->clear();
        form.ListView2->selectionModel()->select(form.Pane->rows().index(0),
                                                 QItemSelectionModel::Select);
        dialogs.saveAnswers = {{(into / "single.ico").string(), 1}};
        chooseFromPaneMenu(0, form.Speichernunter1);
        expectCursors((into / "single.cur").string(), 1);

        form.ListView2->selectionModel()->select(form.Pane->rows().index(1),
                                                 QItemSelectionModel::Select);
        dialogs.saveAnswers = {{(into / "one.cur").string(), 1}};
        chooseFromPaneMenu(0, form.AuswahlalsIcon1);
        expectCursors((into / "one.cur").string(), 2);
        EXPECT_TRUE(dialogs.messageRequests.empty()) << replaced;
    }
}

TEST_F(ExportCommandsTest, CancelledOrWithoutSelectionNothingHappens) {
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {});
    form.DialogIndex = 1;
    form.SaveAsKind = 1;
    for (auto command : {&TForm1::Speichern1Click, &TForm1::SpeichernalsBitmap1Click,
                         &TForm1::SpeichernalsJPG1Click}) {
        withSaveDialog([&] { (form.*command)(); },
                       [](TForm2* dialog) { EXPECT_EQ(dialog, nullptr); });
    }
    form.Speichernunter1Click();
    EXPECT_TRUE(dialogs.saveRequests.empty());

    form.ListView2->selectionModel()->select(form.Pane->rows().index(0),
                                             QItemSelectionModel::Select);
    form.State->setGermanTexts(0);
    form.Speichernunter1Click();  // cancelled
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].title, "Save as ...");
    EXPECT_EQ(form.DialogIndex, 1);
    EXPECT_EQ(form.SaveAsKind, 1);
    EXPECT_FALSE(fs::exists(folder));
}

// Rows 2 and 4 of the module: a 32-bit image with alpha and one stored as PNG.
TEST_F(ExportCommandsTest, PngPicturesThroughThePaneMenuKeepTransparency) {
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {2, 4});
    form.SaveDir = folder.string();
    fs::create_directories(folder);
    chooseFromPaneMenu(2, form.SpeichernalsPNG1, [&](TForm2* dialog) {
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
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {2});
    fs::create_directories(folder);
    dialogs.saveAnswers = {{out("single.png"), 4}};
    form.State->setGermanTexts(0);
    chooseFromPaneMenu(2, form.Speichernunter1);
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const auto& filters = dialogs.saveRequests[0].filters;
    ASSERT_EQ(filters.size(), 4u);
    EXPECT_EQ(filters[3].description, "PNG-Files (*.png)");
    EXPECT_EQ(QImage(QString::fromStdString(out("single.png")), "PNG").size(), QSize(48, 48));
    EXPECT_EQ(form.DialogIndex, 3);
    EXPECT_EQ(form.SaveAsKind, 3);
    form.close();
    EXPECT_EQ(storedScreenSetting("DialogInd"), "3");

    // The next start preselects the PNG type with its extension.
    TForm1& again = startWithIcons({Fixture("images-x86_64.dll")}, {1});
    EXPECT_EQ(again.DialogIndex, 3);
    again.Speichernunter1Click();  // cancelled
    ASSERT_EQ(dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(dialogs.saveRequests[1].filterIndex, 4);
    EXPECT_EQ(dialogs.saveRequests[1].defaultExtension, "PNG");
    EXPECT_EQ(dialogs.saveRequests[1].filters[3].description, "PNG-Dateien (*.png)");
}

// A name typed without an extension takes its type's extension, in one case
// for every type, whether the type was preselected or chosen in the dialog.
TEST_F(ExportCommandsTest, ANameTypedWithoutExtensionTakesTheTypesExtension) {
    platform::QtDialogService desktop;
    platform::SetDialogService(&desktop);
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {2});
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
        form.Speichernunter1Click();
        EXPECT_TRUE(done) << typed;
    };
    for (int type = 0; type < 4; ++type) {
        form.DialogIndex = type;
        saveAs("einzel", -1);
    }
    form.DialogIndex = 0;
    saveAs("gewaehlt", 3);
    form.DialogIndex = 3;
    saveAs("bitmap", 1);
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder)) {
        written.push_back(entry.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"bitmap.BMP", "einzel.BMP", "einzel.ICO",
                                                 "einzel.JPG", "einzel.PNG", "gewaehlt.PNG"}));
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
    TForm1& form =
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
        form.SaveDir.clear();
        dialogs.folderAnswers = {dir.path()};
        dialogs.messageAnswers = {c.answers.begin(), c.answers.end()};
        dialogs.messageRequests.clear();
        chooseFromPaneMenu(5, form.SpeichernalsIconGruppe1);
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
        EXPECT_EQ(form.SaveDir, c.firstReplaced || c.secondWritten ? dir.path() : "") << asked;
    }
}

// The dialog's saves of every type: skip keeps the user's file and writes the
// others, replace all asks once, cancel writes nothing further and leaves the
// dialog open without keeping the folder.
TEST_F(ExportCommandsTest, TheDialogSavesAskBeforeTheyReplaceAFile) {
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    const std::vector<std::pair<std::function<void()>, std::string>> types = {
        {[&] { form.Speichern1Click(); }, ".ico"},
        {[&] { form.SpeichernalsBitmap1Click(); }, ".bmp"},
        {[&] { form.SpeichernalsJPG1Click(); }, ".jpg"},
        {[&] { form.SpeichernalsPNG1Click(); }, ".png"}};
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
    for (const auto& [command, extension] : types) {
        const std::string first = "images-x86_64-1(16-4)" + extension;
        const std::string second = "images-x86_64-3(48-32)" + extension;
        for (const Case& c : cases) {
            pixtest::ScratchDir dir;
            std::ofstream(dir.file(first)) << kMine;
            std::ofstream(dir.file(second)) << kMine;
            form.SaveDir.clear();
            dialogs.messageAnswers = {c.answers.begin(), c.answers.end()};
            dialogs.messageRequests.clear();
            withSaveDialog(command, [&](TForm2* dialog) {
                ASSERT_NE(dialog, nullptr);
                dialog->SetFolderText(dir.path());
                QTest::mouseClick(dialog->Button1, Qt::LeftButton);
                EXPECT_EQ(dialog->isVisible(), !c.closed) << extension;
            });
            const size_t asked = c.answers.size();
            ASSERT_EQ(dialogs.messageRequests.size(), c.questions) << extension << asked;
            EXPECT_NE(dialogs.messageRequests[0].text.find(first), std::string::npos);
            EXPECT_EQ(FileText(dir.file(first)) != kMine, c.firstReplaced) << extension << asked;
            EXPECT_EQ(FileText(dir.file(second)) != kMine, c.secondReplaced) << extension << asked;
            EXPECT_EQ(form.SaveDir, c.closed ? dir.path() : "") << extension << asked;
        }
    }
}

// Cancel after a file was written keeps the folder (something went there),
// and an English question speaks English.
TEST_F(ExportCommandsTest, CancelAfterAWrittenFileKeepsTheFolderAndEnglishAsksInEnglish) {
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {0, 2});
    form.State->setGermanTexts(0);
    pixtest::ScratchDir dir;
    std::ofstream(dir.file("images-x86_64-3(48-32).ico")) << kMine;
    dialogs.messageAnswers = {MessageAnswer::Cancel};
    withSaveDialog([&] { form.Speichern1Click(); },
                   [&](TForm2* dialog) {
                       ASSERT_NE(dialog, nullptr);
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
    EXPECT_EQ(form.SaveDir, dir.path());
    EXPECT_EQ(storedTempSaveDir(), dir.path());
}

// A module of 2,000 group names sharing one directory: the group save writes
// whole files up to its budget (32 MB: 248 files of two 128 x 128 images),
// then stops and says so in the language chosen.
TEST_F(ExportCommandsTest, TheGroupSaveStopsAtItsBudgetAndSaysSo) {
    pixtest::ScratchDir source;
    const std::string bomb = source.write("bomb.dll", pixtest::MakeSharedGroupModule(2, 2000));
    TForm1& form = startWithIcons({bomb}, {0});
    const pixtest::Bytes whole =
        pixtest::MakeIcoFile({pixtest::LargeImageBlock(), pixtest::LargeImageBlock()});
    struct Case {
        int german;
        std::string text;
    };
    const Case cases[] = {
        {1,
         "Angehalten, 1.752 Gruppe(n) nicht geschrieben: mehr als die Grenze dieser Speicherung "
         "von 33.554.432 Bytes (64-mal so groß wie die Dateien, aus denen die Gruppen stammen, "
         "mindestens 32 MB)\n"},
        {0,
         "Stopped, 1,752 group(s) not written: beyond this save's limit of 33,554,432 bytes (64 "
         "times the size of the files the groups come from, at least 32 MB)\n"},
    };
    for (const Case& c : cases) {
        form.State->setGermanTexts(c.german);
        pixtest::ScratchDir dir;
        dialogs.folderAnswers = {dir.path()};
        dialogs.messageRequests.clear();
        chooseFromPaneMenu(0, form.SpeichernalsIconGruppe1);
        ASSERT_EQ(dialogs.messageRequests.size(), 1u);
        EXPECT_EQ(dialogs.messageRequests[0].text, c.text);
        size_t written = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            EXPECT_EQ(pixtest::ReadFileBytes(entry.path().string()), whole) << entry.path();
            ++written;
        }
        EXPECT_EQ(written, 248u);
        EXPECT_EQ(form.SaveDir, dir.path());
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
    TForm1& form = startWithIcons({groups, images}, {0});
    pixtest::ScratchDir dir;
    dialogs.folderAnswers = {dir.path()};
    chooseFromPaneMenu(0, form.SpeichernalsIconGruppe1);
    EXPECT_TRUE(dialogs.messageRequests.empty());
    EXPECT_TRUE(fs::exists(dir.file("long-" + e(123) + ".ico")));
    EXPECT_TRUE(fs::exists(dir.file("long-" + e(122) + "_2.ico")));

    QItemSelectionModel* selection = form.ListView2->selectionModel();
    selection->select(form.Pane->rows().index(1), QItemSelectionModel::ClearAndSelect);
    withSaveDialog([&] { form.Speichern1Click(); },
                   [&](TForm2* dialog) {
                       ASSERT_NE(dialog, nullptr);
                       EXPECT_EQ(dialog->RowCaptions(), std::vector<std::string>{e(125) + "-"});
                       dialog->SetFolderText(dir.path());
                       QTest::mouseClick(dialog->Button1, Qt::LeftButton);
                   });
    EXPECT_TRUE(dialogs.messageRequests.empty());
    EXPECT_TRUE(fs::exists(dir.file(e(125) + "-.ico")));
}

// "Speichern unter" keeps the one question of its file dialog.
TEST_F(ExportCommandsTest, SaveAsReplacesTheConfirmedFileWithoutASecondQuestion) {
    TForm1& form = startWithIcons({Fixture("images-x86_64.dll")}, {2});
    pixtest::ScratchDir dir;
    std::ofstream(dir.file("single.ico")) << kMine;
    dialogs.saveAnswers = {{dir.file("single.ico"), 1}};
    form.Speichernunter1Click();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_TRUE(dialogs.saveRequests[0].overwritePrompt);
    EXPECT_TRUE(dialogs.messageRequests.empty());
    auto saved = icons::ReadIconFileForSave(dir.file("single.ico"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->images.at(0).width, 48u);
}

// The folder picker of the group save, the save dialog's "..." and the Save
// dialog of "Speichern unter" open where the last save went, while that
// folder is there; else the picker opens on the current folder.
TEST_F(ExportCommandsTest, ThePickersOpenWhereTheLastSaveWent) {
    TForm1& form = startWithIcons({Fixture("groups-x86_64.dll")}, {5});
    form.Speichernunter1Click();  // cancelled
    pixtest::ScratchDir groups;
    dialogs.folderAnswers = {groups.path()};
    chooseFromPaneMenu(5, form.SpeichernalsIconGruppe1);
    ASSERT_TRUE(fs::exists(groups.file("groups-x86_64-MAINICON.ico")));

    auto pickInSaveDialog = [&] {
        withSaveDialog([&] { form.Speichern1Click(); },
                       [](TForm2* dialog) {
                           ASSERT_NE(dialog, nullptr);
                           QTest::mouseClick(dialog->Button3, Qt::LeftButton);
                       });
    };
    chooseFromPaneMenu(5, form.SpeichernalsIconGruppe1);  // cancelled
    pickInSaveDialog();
    form.Speichernunter1Click();

    // A save through the dialog into another folder moves them there.
    pixtest::ScratchDir icons;
    withSaveDialog([&] { form.Speichern1Click(); },
                   [&](TForm2* dialog) {
                       ASSERT_NE(dialog, nullptr);
                       dialog->SetFolderText(icons.path());
                       QTest::mouseClick(dialog->Button1, Qt::LeftButton);
                   });
    chooseFromPaneMenu(5, form.SpeichernalsIconGruppe1);
    // A kept folder that is gone: the current folder, and the system's choice.
    fs::remove_all(icons.path());
    chooseFromPaneMenu(5, form.SpeichernalsIconGruppe1);
    form.Speichernunter1Click();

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
