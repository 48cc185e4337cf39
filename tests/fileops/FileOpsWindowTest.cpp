// The context menus of the file list and the folder tree, the keys of the
// file operations and the rename dialog, driven as a user drives them:
// right clicks, clicks on the menu's items, keys into the focused view.

#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "app/AppTestSupport.h"
#include "app/CloseOnSignal.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "filelist/ListViewControl.h"
#include "fileops/Rename.h"
#include "foldertree/TreeNode.h"
#include "platform/registry/Registry.h"
#include "platform/shell/FileCopy.h"
#include "platform/shell/FileProgress.h"
#include "platform/shell/Trash.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/ScriptedDialogService.h"
#include "support/Privileges.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using platform::MessageAnswer;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder of count files of 64 KiB each, each file's bytes its own.
void MakeBigFolder(const std::string& folder, int count) {
    fs::create_directories(folder + "/deeper");
    for (int i = 0; i < count; ++i) {
        std::string name = (i % 2 == 0 ? folder : folder + "/deeper") + "/f" + std::to_string(i);
        std::ofstream(name) << std::string(64 * 1024, static_cast<char>('a' + i % 26));
    }
}

// True when folder holds count files as MakeBigFolder made them.
bool BigFolderWhole(const std::string& folder, int count) {
    for (int i = 0; i < count; ++i) {
        std::string name = (i % 2 == 0 ? folder : folder + "/deeper") + "/f" + std::to_string(i);
        if (ReadAll(name) != std::string(64 * 1024, static_cast<char>('a' + i % 26))) {
            return false;
        }
    }
    return true;
}

// The names in folder that begin with a point (working copies left behind).
Names HiddenIn(const std::string& folder) {
    Names names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name[0] == '.') {
            names.push_back(name);
        }
    }
    return names;
}

class FileOpsWindowTest : public apptest::WindowTest {
protected:
    void TearDown() override {
        platform::SetMountPointFunction({});
        platform::SetProgressTiming(500, 0);
        WindowTest::TearDown();
    }

    void SetUp() override {
        WindowTest::SetUp();
        trash_ = platform::HomeTrashFolder();
        fs::remove_all(trash_);
        folder_ = std::string(std::getenv("HOME")) + "/Files";
        fs::create_directories(folder_ + "/sub/inner");
        std::ofstream(folder_ + "/sub/inner/deep.txt") << "deep";
        std::ofstream(folder_ + "/a.txt") << "a";
        std::ofstream(folder_ + "/b.ico") << "b";
        std::ofstream(folder_ + "/logo.ico") << "logo";
    }

    TForm1& start() {
        showWindow();
        QComboBox* combo = apptest::Find<QComboBox>(form_.get(), "ComboBox1");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);  // all files
        apptest::TypeAddress(form_.get(), folder_);
        EXPECT_EQ(listedFolder(), folder_);
        return *form_;
    }

    // The window's controls, found by name as a user finds them on screen.
    QAbstractItemView* list() const {
        return apptest::Find<filelist::ListViewControl>(form_.get(), "ListView1")->currentView();
    }
    QTreeWidget* tree() const { return apptest::Find<QTreeWidget>(form_.get(), "TreeView1"); }

    // Waits until the file operations begun have ended (a paste or a move to
    // the trash runs on after the menu or key that began it) and what follows
    // their end (a report, the folder listed again) has run.
    void waitForFileOperations() {
        auto running = [this] {
            return !form_->findChildren<platform::FileOperationRun*>().isEmpty();
        };
        QElapsedTimer waited;
        waited.start();
        while (running() && waited.elapsed() < 30000) {
            QTest::qWait(10);
        }
        EXPECT_FALSE(running()) << "a file operation did not end";
    }

    // The listed folder, as the address bar shows it.
    std::string listedFolder() const {
        return apptest::Find<QComboBox>(form_.get(), "ComboBoxEx1")->currentText().toStdString();
    }

    // The names the list shows, in its order.
    Names rows() const {
        Names names;
        const QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            names.push_back(model->index(row, 0).data().toString().toStdString());
        }
        return names;
    }

    Names listed() const {
        Names names = rows();
        std::sort(names.begin(), names.end());
        return names;
    }

    int rowOf(const std::string& name) const {
        const Names shown = rows();
        const auto found = std::find(shown.begin(), shown.end(), name);
        if (found == shown.end()) {
            ADD_FAILURE() << "no row " << name;
            return -1;
        }
        return static_cast<int>(found - shown.begin());
    }

    // A click on the row, as the user selects it.
    QPoint selectRow(const std::string& name) {
        QPoint at = apptest::RowCentre(list(), rowOf(name));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        return at;
    }

    // Runs trigger, which opens a menu; records the texts of the menu's items
    // and clicks the one reading choice (or closes the menu when there is
    // none such). The menu that opened is kept in openedMenu.
    Names inMenu(const std::function<void()>& trigger, const std::string& choice = {},
                 bool menuExpected = true) {
        Names texts;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QElapsedTimer timer;
            timer.start();
            QMenu* menu = nullptr;
            while (timer.elapsed() < (menuExpected ? 5000 : 300)) {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu != nullptr && menu->isVisible()) {
                    break;
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                menu = nullptr;
            }
            if (menu == nullptr) {
                return;
            }
            seen = true;
            openedMenu = menu;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    texts.push_back(action->text().toStdString());
                    if (action->text().toStdString() == choice) {
                        chosen = action;
                    }
                }
            }
            if (chosen == nullptr || !apptest::ClickInOpenMenu(chosen)) {
                menu->close();
            }
        });
        trigger();
        QCoreApplication::processEvents();
        waitForFileOperations();
        EXPECT_EQ(seen, menuExpected) << "a menu opened or not";
        return texts;
    }

    Names rowMenu(const std::string& name, const std::string& choice = {}) {
        QPoint at = selectRow(name);
        return inMenu([&] { apptest::RightClick(list(), at); }, choice);
    }

    QTreeWidgetItem* folderNode() const { return tree()->currentItem(); }

    Names nodeMenu(QTreeWidgetItem* node, const std::string& choice = {}) {
        tree()->scrollToItem(node);
        QPoint at = tree()->visualItemRect(node).center();
        return inMenu([&] { apptest::RightClick(tree(), at); }, choice);
    }

    Names nodeMenuExpecting(QTreeWidgetItem* node, bool menuExpected) {
        tree()->scrollToItem(node);
        QPoint at = tree()->visualItemRect(node).center();
        return inMenu([&] { apptest::RightClick(tree(), at); }, {}, menuExpected);
    }

    static bool Has(const Names& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    static Names ChildNames(QTreeWidgetItem* node) {
        Names names;
        for (int i = 0; i < node->childCount(); ++i) {
            names.push_back(node->child(i)->text(0).toStdString());
        }
        return names;
    }

    // Runs trigger, which opens the rename dialog modal to the window; types
    // typed into its new-name field and presses OK (then Cancel, should it
    // stay open). Returns the old name the dialog showed.
    std::string renameWith(const std::function<void()>& trigger, const QString& typed,
                           bool* stayedOpen = nullptr) {
        std::string oldName;
        // Polled without blocking, so that a menu opened first finishes.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<fileops::TForm9*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            poll.stop();
            oldName = dialog->Edit1->text().toStdString();
            apptest::ExpectFrameShowsTitle(*dialog);
            apptest::ExpectFixedFrame(*dialog);
            QTest::keyClicks(dialog->Edit2, typed);
            QTest::mouseClick(dialog->Button1, Qt::LeftButton);
            if (stayedOpen != nullptr) {
                *stayedOpen = dialog->isVisible();
            }
            if (dialog->isVisible()) {
                QTest::mouseClick(dialog->Button2, Qt::LeftButton);
            }
        });
        poll.start();
        trigger();
        // The dialog opens without a loop of its own: the test's events run
        // until it has been answered (generous: it must open, not open fast).
        for (int wait = 0; wait < 500 && poll.isActive(); ++wait) {
            QTest::qWait(10);
        }
        poll.stop();
        EXPECT_FALSE(oldName.empty()) << "the rename dialog did not open";
        return oldName;
    }

    // Runs trigger while watching for the progress window; clicks its Cancel
    // (or, with closeWindow, closes the main window) once its bar reaches
    // cancelAt (per mille; never when negative). The window's title, or empty
    // when it did not show.
    std::string withProgress(const std::function<void()>& trigger, int cancelAt = -1,
                             bool closeWindow = false) {
        std::string title;
        bool clicked = false;
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(window);
                if (dialog == nullptr || !dialog->isVisible()) {
                    continue;
                }
                title = dialog->windowTitle().toStdString();
                progressLabel = dialog->labelText().toStdString();
                if (cancelAt >= 0 && !clicked && dialog->value() >= cancelAt) {
                    clicked = true;
                    if (closeWindow) {
                        form_->close();
                    } else {
                        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
                    }
                }
            }
        });
        poll.start();
        trigger();
        waitForFileOperations();
        poll.stop();
        EXPECT_EQ(clicked, cancelAt >= 0) << "Cancel was clicked or not";
        return title;
    }

    // Files below elsewhere (and the folder itself) lie on another file system.
    static void MountedApart(const std::string& elsewhere) {
        platform::SetMountPointFunction([elsewhere](const std::string& path) {
            return (path + "/").rfind(elsewhere + "/", 0) == 0 ? elsewhere : std::string("/");
        });
    }

    void pressF2() {
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_F2);
    }

    std::string folder_;
    std::string trash_;
    QMenu* openedMenu = nullptr;
    std::string progressLabel;  // the progress window's last text
};

// The empty space offers the view menu's items, then what the listed folder
// itself offers; a right click there drops the selection first, as in a file
// manager.
TEST_F(FileOpsWindowTest, EmptySpaceOffersTheViewItemsThenTheFoldersOwn) {
    start();
    QWidget* viewport = list()->viewport();
    QPoint empty(viewport->width() - 5, viewport->height() - 5);
    ASSERT_FALSE(list()->indexAt(empty).isValid());
    const Names folderMenu = {"&Ansicht", "&Aktualiisieren", "Einfügen", "Neuer Ordner"};
    selectRow("a.txt");
    EXPECT_EQ(inMenu([&] { apptest::RightClick(list(), empty); }), folderMenu);
    EXPECT_FALSE(list()->selectionModel()->hasSelection());

    list()->clearSelection();
    Names texts = inMenu([&] { apptest::RightClick(list(), empty); }, "Neuer Ordner");
    EXPECT_EQ(texts, folderMenu);
    EXPECT_TRUE(fs::is_directory(folder_ + "/Neuer Ordner"));
    EXPECT_TRUE(Has(listed(), "Neuer Ordner"));
}

// The keys of a file manager in the list: Ctrl+C, Ctrl+X and Ctrl+V copy,
// cut and paste files; Enter opens a folder.
TEST_F(FileOpsWindowTest, FileManagerKeysCopyCutPasteAndOpen) {
    start();
    selectRow("b.ico");
    QTest::keyClick(list(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile().toStdString(), folder_ + "/b.ico");
    QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
    waitForFileOperations();
    EXPECT_EQ(ReadAll(folder_ + "/b (2).ico"), ReadAll(folder_ + "/b.ico"));
    EXPECT_TRUE(Has(listed(), "b (2).ico"));

    selectRow("a.txt");
    QTest::keyClick(list(), Qt::Key_X, Qt::ControlModifier);
    selectRow("sub");
    QTest::keyClick(list(), Qt::Key_Return);
    EXPECT_EQ(listedFolder(), folder_ + "/sub");
    QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
    waitForFileOperations();
    EXPECT_EQ(ReadAll(folder_ + "/sub/a.txt"), "a");
    EXPECT_FALSE(fs::exists(folder_ + "/a.txt"));
    EXPECT_TRUE(Has(listed(), "a.txt"));
}

TEST_F(FileOpsWindowTest, TheSelectionsMenuHasRenameAndTheShellCommands) {
    start();
    Names file = rowMenu("a.txt");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.back(), "Umbenennen");
    EXPECT_FALSE(Has(file, "Suchen nach Icons "));
    for (const char* command :
         {"Öffnen", "Öffnen mit", "Ausschneiden", "Kopieren", "In den Papierkorb verschieben",
          "Verknüpfung erstellen", "Pfad kopieren", "Eigenschaften"}) {
        EXPECT_TRUE(Has(file, command)) << command;
    }
    Names folder = rowMenu("sub", "Suchen nach Icons ");
    EXPECT_EQ(folder.back(), "Suchen nach Icons ");
    // The item searches the folder (sub and sub/inner, one text file) at once.
    EXPECT_TRUE(dialogs_.messageRequests.empty());
    QTRY_VERIFY(apptest::Find<QToolButton>(form_.get(), "SearchStopButton")->isHidden());
    EXPECT_EQ(apptest::Find<QLabel>(form_.get(), "SearchProgressLine")->text().toStdString(),
              "Suche beendet: 2 Ordner, 1 Datei, 0 Icons");
}

TEST_F(FileOpsWindowTest, EnglishMenuTexts) {
    writeLanguageFile("0\n");
    start();
    Names file = rowMenu("a.txt");
    EXPECT_TRUE(Has(file, "Rename"));
    EXPECT_TRUE(Has(file, "Move to Trash"));
    Names folder = rowMenu("sub");
    EXPECT_TRUE(Has(folder, "Search for Icons "));
}

TEST_F(FileOpsWindowTest, AFileMovedToTheTrashThroughTheMenuLandsThereWithItsInfo) {
    start();
    dialogs_.messageAnswers = {MessageAnswer::No};
    rowMenu("a.txt", "In den Papierkorb verschieben");
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_EQ(dialogs_.messageRequests[0].text,
              "Wollen Sie \"a.txt\" wirklich in den Papierkorb verschieben?");
    EXPECT_EQ(dialogs_.messageRequests[0].buttons, platform::MessageButtons::YesNo);
    EXPECT_TRUE(fs::exists(folder_ + "/a.txt"));

    dialogs_.messageAnswers = {MessageAnswer::Yes};
    rowMenu("a.txt", "In den Papierkorb verschieben");
    EXPECT_FALSE(fs::exists(folder_ + "/a.txt"));
    EXPECT_EQ(ReadAll(trash_ + "/files/a.txt"), "a");
    const std::string info = ReadAll(trash_ + "/info/a.txt.trashinfo");
    EXPECT_NE(info.find("Path=" + folder_ + "/a.txt\n"), std::string::npos) << info;
    EXPECT_NE(info.find("DeletionDate="), std::string::npos);
    EXPECT_FALSE(Has(listed(), "a.txt"));
}

// A file gone since it was listed cannot go to the trash; the message says
// why in the window's language.
TEST_F(FileOpsWindowTest, AFailedMoveToTheTrashGivesItsReasonInTheWindowsLanguage) {
    for (const char* language : {"1", "0"}) {
        writeLanguageFile(language);
        std::ofstream(folder_ + "/gone.txt") << "gone";
        start();
        selectRow("gone.txt");
        fs::remove(folder_ + "/gone.txt");
        dialogs_.messageRequests.clear();
        dialogs_.messageAnswers = {MessageAnswer::Yes};
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Delete);
        waitForFileOperations();
        ASSERT_EQ(dialogs_.messageRequests.size(), 2u) << language;
        EXPECT_EQ(dialogs_.messageRequests[1].text,
                  language[0] == '1' ? "In den Papierkorb verschieben nicht möglich:\n" + folder_ +
                                           "/gone.txt: Datei oder Ordner nicht gefunden\n"
                                     : "Could not move to the trash:\n" + folder_ +
                                           "/gone.txt: No such file or directory\n");
        form_.reset();
    }
}

TEST_F(FileOpsWindowTest, DeleteKeyMovesTheSelectedFolderToTheTrash) {
    start();
    selectRow("sub");
    dialogs_.messageAnswers = {MessageAnswer::Yes};
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    waitForFileOperations();
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_FALSE(fs::exists(folder_ + "/sub"));
    EXPECT_EQ(ReadAll(trash_ + "/files/sub/inner/deep.txt"), "deep");
    EXPECT_TRUE(fs::exists(trash_ + "/info/sub.trashinfo"));
    EXPECT_EQ(listed(), (Names{"a.txt", "b.ico", "logo.ico"}));
    EXPECT_FALSE(Has(ChildNames(folderNode()), "sub"));
    EXPECT_EQ(listedFolder(), folder_);
}

TEST_F(FileOpsWindowTest, TheTreesMenuDeletesASubfolderAndReadsItsParentAgain) {
    start();
    QTreeWidgetItem* parent = folderNode();
    parent->setExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Has(ChildNames(parent), "sub"));
    QTreeWidgetItem* sub = nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == QLatin1String("sub")) {
            sub = parent->child(i);
        }
    }
    ASSERT_NE(sub, nullptr);

    // No: the folder stays, its node is read again and stays selected.
    dialogs_.messageAnswers = {MessageAnswer::No};
    Names texts = nodeMenu(sub, "In den Papierkorb verschieben");
    EXPECT_FALSE(Has(texts, "Umbenennen"));
    EXPECT_TRUE(Has(texts, "Suchen nach Icons "));
    EXPECT_TRUE(fs::exists(folder_ + "/sub"));
    EXPECT_EQ(listedFolder(), folder_ + "/sub");

    dialogs_.messageAnswers = {MessageAnswer::Yes};
    QTreeWidgetItem* again = tree()->currentItem();
    nodeMenu(again, "In den Papierkorb verschieben");
    EXPECT_FALSE(fs::exists(folder_ + "/sub"));
    EXPECT_TRUE(fs::exists(trash_ + "/files/sub/inner/deep.txt"));
    EXPECT_FALSE(Has(ChildNames(parent), "sub"));
    EXPECT_EQ(listedFolder(), folder_);
    EXPECT_EQ(listed(), (Names{"a.txt", "b.ico", "logo.ico"}));
}

TEST_F(FileOpsWindowTest, TopNodesAndTheRootOfferNoDelete) {
    start();
    QTreeWidget* tree = this->tree();
    // "Computer" is no object of the file system: it has no shell menu.
    QTreeWidgetItem* computer = tree->topLevelItem(0);
    ASSERT_EQ(computer->text(0).toStdString(), "Computer");
    nodeMenuExpecting(computer, false);
    for (int i = 1; i < tree->topLevelItemCount(); ++i) {
        Names texts = nodeMenuExpecting(tree->topLevelItem(i), true);
        EXPECT_TRUE(Has(texts, "Eigenschaften"));
        EXPECT_FALSE(Has(texts, "In den Papierkorb verschieben"))
            << tree->topLevelItem(i)->text(0).toStdString();
    }
    computer->setExpanded(true);
    QCoreApplication::processEvents();
    ASSERT_GT(computer->childCount(), 0);
    QTreeWidgetItem* root = computer->child(0);
    Names texts = nodeMenuExpecting(root, true);
    ASSERT_EQ(listedFolder(), "/");
    EXPECT_FALSE(Has(texts, "In den Papierkorb verschieben"));
    // Delete on a top node does nothing, not even ask.
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_TRUE(dialogs_.messageRequests.empty());
}

TEST_F(FileOpsWindowTest, NewFolderFromTheTreesMenu) {
    start();
    Names texts = nodeMenu(folderNode(), "Neuer Ordner");
    EXPECT_TRUE(fs::is_directory(folder_ + "/Neuer Ordner"));
    nodeMenu(tree()->currentItem(), "Neuer Ordner");
    EXPECT_TRUE(fs::is_directory(folder_ + "/Neuer Ordner (2)"));
    EXPECT_TRUE(Has(listed(), "Neuer Ordner (2)"));
    EXPECT_TRUE(Has(ChildNames(tree()->currentItem()), "Neuer Ordner"));
}

TEST_F(FileOpsWindowTest, FilesCopiedByAFileManagerArePasted) {
    start();
    const std::string elsewhere = std::string(std::getenv("HOME")) + "/Elsewhere";
    fs::create_directories(elsewhere);
    std::ofstream(elsewhere + "/x.dll") << "x";
    std::ofstream(elsewhere + "/a.txt") << "other a";

    // As a GNOME file manager copies: both formats.
    auto* data = new QMimeData;
    data->setData(
        "x-special/gnome-copied-files",
        QByteArray("copy\n") +
            QUrl::fromLocalFile(QString::fromStdString(elsewhere + "/x.dll")).toEncoded() + "\n" +
            QUrl::fromLocalFile(QString::fromStdString(elsewhere + "/a.txt")).toEncoded());
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(elsewhere + "/x.dll")),
                   QUrl::fromLocalFile(QString::fromStdString(elsewhere + "/a.txt"))});
    QGuiApplication::clipboard()->setMimeData(data);
    nodeMenu(folderNode(), "Einfügen");
    EXPECT_EQ(ReadAll(folder_ + "/x.dll"), "x");
    EXPECT_EQ(ReadAll(folder_ + "/a.txt"), "a");
    EXPECT_EQ(ReadAll(folder_ + "/a (2).txt"), "other a");
    EXPECT_TRUE(fs::exists(elsewhere + "/x.dll"));
    EXPECT_TRUE(Has(listed(), "x.dll"));

    // Cut (a plain URI list is a copy; the special format says cut).
    auto* cut = new QMimeData;
    cut->setData("x-special/gnome-copied-files",
                 QByteArray("cut\n") +
                     QUrl::fromLocalFile(QString::fromStdString(elsewhere + "/x.dll")).toEncoded());
    QGuiApplication::clipboard()->setMimeData(cut);
    selectRow("sub");
    rowMenu("sub", "Einfügen");
    EXPECT_EQ(ReadAll(folder_ + "/sub/x.dll"), "x");
    EXPECT_FALSE(fs::exists(elsewhere + "/x.dll"));
    EXPECT_EQ(listedFolder(), folder_);

    // Cut and pasted into the folder it is in, the file stays as it is.
    auto* again = new QMimeData;
    again->setData(
        "x-special/gnome-copied-files",
        QByteArray("cut\n") +
            QUrl::fromLocalFile(QString::fromStdString(folder_ + "/sub/x.dll")).toEncoded());
    QGuiApplication::clipboard()->setMimeData(again);
    rowMenu("sub", "Einfügen");
    EXPECT_EQ(ReadAll(folder_ + "/sub/x.dll"), "x");
    EXPECT_FALSE(fs::exists(folder_ + "/sub/x (2).dll"));
}

TEST_F(FileOpsWindowTest, CopyPutsTheFilesOnTheClipboardForFileManagers) {
    start();
    rowMenu("b.ico", "Kopieren");
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const std::string url =
        QUrl::fromLocalFile(QString::fromStdString(folder_ + "/b.ico")).toEncoded().toStdString();
    EXPECT_EQ(data->data("x-special/gnome-copied-files").toStdString(), "copy\n" + url);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile().toStdString(), folder_ + "/b.ico");

    rowMenu("b.ico", "Pfad kopieren");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), folder_ + "/b.ico");
}

TEST_F(FileOpsWindowTest, CreateLinkMakesALinkBesideTheFile) {
    start();
    rowMenu("b.ico", "Verknüpfung erstellen");
    const std::string link = folder_ + "/Verknüpfung mit b.ico";
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), folder_ + "/b.ico");
    EXPECT_TRUE(Has(listed(), "Verknüpfung mit b.ico"));
}

TEST_F(FileOpsWindowTest, PropertiesShowTypeSizeDatesAndPermissions) {
    start();
    fs::permissions(folder_ + "/a.txt", fs::perms::owner_read | fs::perms::owner_write);
    rowMenu("a.txt", "Eigenschaften");
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    const std::string text = dialogs_.messageRequests[0].text;
    EXPECT_EQ(dialogs_.messageRequests[0].caption, "Eigenschaften");
    EXPECT_NE(text.find("Größe: 1 Bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("Rechte: -rw------- (0600)"), std::string::npos) << text;
    EXPECT_NE(text.find("Geändert: "), std::string::npos) << text;
    EXPECT_NE(text.find("Typ: "), std::string::npos) << text;
}

TEST_F(FileOpsWindowTest, F2RenamesKeepingTheExtensionAndPicksAFreeNameOnCollision) {
    start();
    selectRow("b.ico");
    EXPECT_EQ(renameWith([&] { pressF2(); }, "icon"), "b.ico");
    EXPECT_FALSE(fs::exists(folder_ + "/b.ico"));
    EXPECT_EQ(ReadAll(folder_ + "/icon.ico"), "b");
    EXPECT_TRUE(Has(listed(), "icon.ico"));

    selectRow("icon.ico");
    renameWith([&] { pressF2(); }, "logo");
    EXPECT_EQ(ReadAll(folder_ + "/logo.ico"), "logo");
    EXPECT_EQ(ReadAll(folder_ + "/logo (2).ico"), "b");
}

TEST_F(FileOpsWindowTest, RenameFromTheMenuAndOfAFolder) {
    start();
    QPoint at = selectRow("sub");
    renameWith([&] { inMenu([&] { apptest::RightClick(list(), at); }, "Umbenennen"); }, "renamed");
    EXPECT_TRUE(fs::is_directory(folder_ + "/renamed/inner"));
    EXPECT_TRUE(Has(listed(), "renamed"));
    EXPECT_TRUE(Has(ChildNames(tree()->currentItem()), "renamed"));
}

TEST_F(FileOpsWindowTest, NamesThatWouldLeaveTheFolderAreRefused) {
    start();
    for (const QString& typed : {QStringLiteral("../up"), QStringLiteral("a/b"), QString()}) {
        dialogs_.messageRequests.clear();
        selectRow("a.txt");
        bool stayedOpen = false;
        renameWith([&] { pressF2(); }, typed, &stayedOpen);
        EXPECT_TRUE(stayedOpen) << typed.toStdString();
        ASSERT_EQ(dialogs_.messageRequests.size(), 1u) << typed.toStdString();
        EXPECT_EQ(dialogs_.messageRequests[0].icon, platform::MessageIcon::Warning);
        EXPECT_NE(dialogs_.messageRequests[0].text.find("ungültig"), std::string::npos);
        EXPECT_TRUE(fs::exists(folder_ + "/a.txt"));
    }
    EXPECT_EQ(listed(), (Names{"a.txt", "b.ico", "logo.ico", "sub"}));
}

TEST_F(FileOpsWindowTest, TheMenuKeyOpensTheSelectionsMenu) {
    start();
    selectRow("a.txt");
    // The list's menu offers rename; the tree's (of its current folder) does not.
    struct Case {
        QWidget* view;
        bool rename;
    } cases[] = {{list(), true}, {tree(), false}};
    for (const Case& c : cases) {
        c.view->setFocus();
        for (auto [key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            Names texts = inMenu([&] { QTest::keyClick(c.view, key, modifiers); });
            EXPECT_TRUE(Has(texts, "Eigenschaften")) << c.view->objectName().toStdString();
            EXPECT_EQ(Has(texts, "Umbenennen"), c.rename) << c.view->objectName().toStdString();
        }
    }
}

TEST_F(FileOpsWindowTest, APasteFromAnotherFileSystemShowsProgressAndCancelKeepsTheSource) {
    start();
    const std::string elsewhere = std::string(std::getenv("HOME")) + "/Mounted";
    MakeBigFolder(elsewhere + "/big", 40);
    std::ofstream(elsewhere + "/small.txt") << "small";
    const auto time = fs::last_write_time(elsewhere + "/big/f0") - std::chrono::hours(30);
    fs::last_write_time(elsewhere + "/big/f0", time);
    MountedApart(elsewhere);
    auto putCut = [&](const std::vector<std::string>& paths) {
        QByteArray text("cut");
        for (const std::string& path : paths) {
            text += "\n" + QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
        }
        auto* data = new QMimeData;
        data->setData("x-special/gnome-copied-files", text);
        QGuiApplication::clipboard()->setMimeData(data);
    };

    // A small file: over before the window would show.
    putCut({elsewhere + "/small.txt"});
    EXPECT_EQ(withProgress([&] { nodeMenu(folderNode(), "Einfügen"); }), "");
    EXPECT_EQ(ReadAll(folder_ + "/small.txt"), "small");
    EXPECT_FALSE(fs::exists(elsewhere + "/small.txt"));

    // Cancelled in the middle: the source is whole, nothing is left here.
    platform::SetProgressTiming(0, 20);
    putCut({elsewhere + "/big"});
    EXPECT_EQ(withProgress([&] { nodeMenu(folderNode(), "Einfügen"); }, 300), "Verschieben");
    // A file's name, then the objects (the folders, the files) and bytes.
    EXPECT_EQ(progressLabel.rfind("f", 0), 0u) << progressLabel;
    EXPECT_NE(progressLabel.find(" von 42 Objekten, "), std::string::npos) << progressLabel;
    EXPECT_TRUE(BigFolderWhole(elsewhere + "/big", 40));
    EXPECT_FALSE(fs::exists(folder_ + "/big"));
    EXPECT_EQ(HiddenIn(folder_), Names{});
    EXPECT_TRUE(dialogs_.messageRequests.empty()) << "a cancel is no error";
    EXPECT_FALSE(Has(listed(), "big"));

    // Run to its end: all of it here, with its times, and gone there.
    EXPECT_EQ(withProgress([&] { nodeMenu(folderNode(), "Einfügen"); }), "Verschieben");
    EXPECT_TRUE(BigFolderWhole(folder_ + "/big", 40));
    EXPECT_EQ(fs::last_write_time(folder_ + "/big/f0"), time);
    EXPECT_FALSE(fs::exists(elsewhere + "/big"));
    EXPECT_EQ(HiddenIn(folder_), Names{});
    EXPECT_TRUE(Has(listed(), "big"));
    EXPECT_EQ(listedFolder(), folder_);

    // Closing the window (as a signal to end the program does) stops it too.
    MakeBigFolder(elsewhere + "/more", 40);
    putCut({elsewhere + "/more"});
    EXPECT_EQ(withProgress([&] { nodeMenu(folderNode(), "Einfügen"); }, 300, true), "Verschieben");
    EXPECT_TRUE(BigFolderWhole(elsewhere + "/more", 40));
    EXPECT_FALSE(fs::exists(folder_ + "/more"));
    EXPECT_EQ(HiddenIn(folder_), Names{});
}

// A copy is stopped between the pieces of a large file too: the window
// answers while the copy runs, and Cancel leaves neither the file nor its
// working copy behind.
TEST_F(FileOpsWindowTest, CancelInTheMiddleOfALargeFileLeavesNothingBehind) {
    start();
    const std::string elsewhere = std::string(std::getenv("HOME")) + "/Elsewhere";
    fs::create_directories(elsewhere);
    const std::string large(8 << 20, 'L');
    std::ofstream(elsewhere + "/large.bin") << large;
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(elsewhere + "/large.bin"))});
    QGuiApplication::clipboard()->setMimeData(data);
    platform::SetProgressTiming(0, 20);

    EXPECT_EQ(withProgress([&] { nodeMenu(folderNode(), "Einfügen"); }, 300), "Kopieren");
    EXPECT_EQ(progressLabel.rfind("large.bin\n", 0), 0u) << progressLabel;
    EXPECT_FALSE(fs::exists(folder_ + "/large.bin"));
    EXPECT_EQ(HiddenIn(folder_), Names{});
    EXPECT_EQ(ReadAll(elsewhere + "/large.bin"), large);
    EXPECT_TRUE(dialogs_.messageRequests.empty()) << "a cancel is no error";
}

// SIGTERM while a long paste runs, with the window and the application's main
// loop running as the program runs them: the window closes, the main loop
// ends, and the copy stops at its next piece (the window's end waits for no
// more than that), leaving no part of it behind.
TEST_F(FileOpsWindowTest, TerminationDuringAPasteEndsTheProgramPromptly) {
    start();
    const std::string elsewhere = std::string(std::getenv("HOME")) + "/Elsewhere";
    MakeBigFolder(elsewhere + "/big", 200);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(elsewhere + "/big"))});
    QGuiApplication::clipboard()->setMimeData(data);
    // Unstopped, the paste would take ten seconds.
    platform::SetProgressTiming(0, 50);
    platform::QtDialogService dialogs;
    platform::ScopedDialogService scoped(dialogs);
    bool seen = false;
    bool watchdog = false;
    QElapsedTimer sinceSignal;
    {
        app::CloseOnSignal closeOnSignal(form_.get());
        closeOnSignal.endMainLoopOnClose();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* progress = form_->findChild<QProgressDialog*>();
            if (progress != nullptr && progress->isVisible()) {
                seen = true;
                poll.stop();
                sinceSignal.start();
                ::raise(SIGTERM);
            }
        });
        poll.start();
        QTimer::singleShot(0, [&] {
            list()->setFocus();
            QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
        });
        QTimer::singleShot(10000, &poll, [&] {
            watchdog = true;
            QCoreApplication::exit(1);
        });
        QApplication::exec();
    }
    EXPECT_TRUE(seen) << "the progress window did not show";
    EXPECT_FALSE(watchdog) << "the main loop did not end";
    EXPECT_FALSE(form_->isVisible());
    form_.reset();
    // Generous: a piece takes 50 ms here, the whole paste ten seconds.
    if (seen) {
        EXPECT_LT(sinceSignal.elapsed(), 5000);
    }
    EXPECT_FALSE(fs::exists(folder_ + "/big"));
    EXPECT_EQ(HiddenIn(folder_), Names{});
    EXPECT_TRUE(BigFolderWhole(elsewhere + "/big", 200));
}

TEST_F(FileOpsWindowTest, ATrashReachedByCopyShowsProgressAndCancelKeepsTheFolder) {
    start();
    // The list's folder is a file system of its own whose trash folder cannot
    // be made (a file has its name): its objects go to the home trash by copy.
    platform::SetMountPointFunction([this](const std::string& path) {
        return (path + "/").rfind(folder_ + "/", 0) == 0 ? folder_ : std::string("/");
    });
    std::ofstream(folder_ + "/.Trash-" + std::to_string(::getuid())) << "in the way";
    MakeBigFolder(folder_ + "/many", 40);
    apptest::TypeAddress(form_.get(), folder_);
    platform::SetProgressTiming(0, 20);

    selectRow("many");
    list()->setFocus();
    dialogs_.messageAnswers = {MessageAnswer::Yes};
    EXPECT_EQ(withProgress([&] { QTest::keyClick(list(), Qt::Key_Delete); }, 300),
              "In den Papierkorb verschieben");
    EXPECT_TRUE(BigFolderWhole(folder_ + "/many", 40));
    EXPECT_FALSE(fs::exists(trash_ + "/info/many.trashinfo"));
    EXPECT_TRUE(fs::is_empty(trash_ + "/files"));
    EXPECT_EQ(HiddenIn(trash_), Names{});
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u) << "the question only, no error";

    selectRow("many");
    dialogs_.messageAnswers = {MessageAnswer::Yes};
    withProgress([&] { QTest::keyClick(list(), Qt::Key_Delete); });
    EXPECT_FALSE(fs::exists(folder_ + "/many"));
    EXPECT_TRUE(BigFolderWhole(trash_ + "/files/many", 40));
    EXPECT_NE(ReadAll(trash_ + "/info/many.trashinfo").find("Path=" + folder_ + "/many\n"),
              std::string::npos);
    EXPECT_EQ(HiddenIn(trash_), Names{});
    EXPECT_FALSE(Has(listed(), "many"));
}

// Open With is filled when it opens, through the window's menu routing, with
// the applications of the type; the chosen one gets the file.
TEST_F(FileOpsWindowTest, OpenWithListsTheApplicationsOfTheTypeWhenItOpens) {
    const std::string home = std::getenv("HOME");
    const std::string applications = std::string(std::getenv("XDG_DATA_HOME")) + "/applications";
    fs::create_directories(applications);
    const std::string script = home + "/note.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > " + home + "/opened.part && mv " +
                                 home + "/opened.part " + home + "/opened\n";
    fs::permissions(script, fs::perms::owner_all);
    std::ofstream(applications + "/notetaker.desktop")
        << "[Desktop Entry]\nType=Application\nName=Note Taker\nExec=" + script +
               " %f\nMimeType=text/plain;\n";
    start();
    QPoint at = selectRow("a.txt");

    bool emptyBeforeOpening = false;
    Names offered;
    QTimer::singleShot(0, [&] {
        QElapsedTimer timer;
        timer.start();
        QMenu* menu = nullptr;
        while (menu == nullptr && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        }
        ASSERT_NE(menu, nullptr);
        QAction* openWith = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Öffnen mit")) {
                openWith = action;
            }
        }
        if (openWith == nullptr || openWith->menu() == nullptr) {
            menu->close();
            FAIL() << "no Open With submenu";
        }
        emptyBeforeOpening = openWith->menu()->isEmpty();
        apptest::ClickInOpenMenu(openWith);
        while (QApplication::activePopupWidget() != openWith->menu() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        QAction* chosen = nullptr;
        for (QAction* action : openWith->menu()->actions()) {
            offered.push_back(action->text().toStdString());
            if (action->text() == QStringLiteral("Note Taker")) {
                chosen = action;
            }
        }
        if (chosen == nullptr || !apptest::ClickInOpenMenu(chosen)) {
            menu->close();
        }
    });
    apptest::RightClick(list(), at);
    EXPECT_TRUE(emptyBeforeOpening);
    EXPECT_TRUE(Has(offered, "Note Taker"));
    QElapsedTimer waited;
    waited.start();
    while (!fs::exists(home + "/opened") && waited.elapsed() < 5000) {
        QTest::qWait(20);
    }
    EXPECT_EQ(ReadAll(home + "/opened"), folder_ + "/a.txt");
}

}  // namespace

namespace {

// A modal dialog or box that the test waits for.
using DialogMatch = std::function<bool(QWidget*)>;

DialogMatch BoxTitled(const char* title, const char* containing = "") {
    return [title, containing](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        return box != nullptr && box->windowTitle() == QString::fromUtf8(title) &&
               box->text().contains(QString::fromUtf8(containing));
    };
}

bool ProgressVisible() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QProgressDialog*>(window) != nullptr && window->isVisible()) {
            return true;
        }
    }
    return false;
}

// Keeps each message box open a while before its scripted answer (as a user
// reads it), noting whether a progress window shows meanwhile.
std::function<void(const platform::MessageBoxRequest&)> LingerWatchingProgress(
    std::shared_ptr<bool> progressShown) {
    return [progressShown](const platform::MessageBoxRequest&) {
        QElapsedTimer open;
        open.start();
        // Longer than a progress dialog's own timer, which starts when the
        // dialog is made and shows it after four seconds.
        while (open.elapsed() < 4500) {
            *progressShown = *progressShown || ProgressVisible();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qSleep(20);
        }
    };
}

// A paste that fails part way, after its progress window has shown: the
// window goes before the error is reported and does not come back while the
// error box stays open.
TEST_F(FileOpsWindowTest, NoProgressWindowAfterAnOperationEndedWithAnError) {
    pixtest::FileAccessChecked checked;
    if (!checked.active()) {
        GTEST_SKIP() << "file permissions cannot bind this test";
    }
    start();
    const std::string elsewhere = std::string(std::getenv("HOME")) + "/Mounted";
    MakeBigFolder(elsewhere + "/big", 40);
    ASSERT_EQ(::chmod((elsewhere + "/big/f20").c_str(), 0), 0);
    MountedApart(elsewhere);
    platform::SetProgressTiming(0, 20);
    auto* data = new QMimeData;
    data->setData(
        "x-special/gnome-copied-files",
        "cut\n" + QUrl::fromLocalFile(QString::fromStdString(elsewhere + "/big")).toEncoded());
    QGuiApplication::clipboard()->setMimeData(data);
    auto progressShown = std::make_shared<bool>(false);
    dialogs_.onMessageBox = LingerWatchingProgress(progressShown);
    EXPECT_EQ(withProgress([&] { nodeMenu(folderNode(), "Einfügen"); }), "Verschieben");
    dialogs_.onMessageBox = nullptr;
    ASSERT_EQ(dialogs_.messageRequests.size(), 1u);
    EXPECT_EQ(dialogs_.messageRequests[0].caption, "Fehler");
    EXPECT_FALSE(*progressShown);
    EXPECT_TRUE(BigFolderWhole(elsewhere + "/big", 20));
}

// SIGTERM while a dialog or box of the file operations waits for its answer,
// with the window and the application's main loop running as the program runs
// them: the dialog goes, the window closes with its settings saved, the main
// loop ends, and no window is left (no progress window either).
TEST_F(FileOpsWindowTest, TerminationWhileAFileOperationWaitsForAnAnswerEndsTheProgram) {
    struct Case {
        const char* name;
        std::function<void()> trigger;
        DialogMatch dialog;
    };
    const Case cases[] = {
        {"the delete question of the list",
         [this] {
             selectRow("a.txt");
             list()->setFocus();
             QTest::keyClick(list(), Qt::Key_Delete);
         },
         BoxTitled("Löschen bestätigen")},
        {"the delete question of the tree",
         [this] { nodeMenu(folderNode(), "In den Papierkorb verschieben"); },
         BoxTitled("Löschen bestätigen")},
        {"the error box of a refused paste",
         [this] {
             auto* data = new QMimeData;
             data->setUrls({QUrl::fromLocalFile(QString::fromStdString(folder_))});
             QGuiApplication::clipboard()->setMimeData(data);
             list()->setFocus();
             QTest::keyClick(list(), Qt::Key_V, Qt::ControlModifier);
         },
         BoxTitled("Fehler", "in sich selbst")},
        {"the error box of a failed move to the trash",
         [this] {
             selectRow("gone.txt");
             fs::remove(folder_ + "/gone.txt");
             list()->setFocus();
             QTest::keyClick(list(), Qt::Key_Delete);  // answered Yes below
         },
         BoxTitled("Fehler", "Papierkorb")},
        {"the properties box", [this] { rowMenu("a.txt", "Eigenschaften"); },
         BoxTitled("Eigenschaften")},
        {"the rename dialog",
         [this] {
             selectRow("a.txt");
             pressF2();
         },
         [](QWidget* modal) { return qobject_cast<fileops::TForm9*>(modal) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(folder_ + "/gone.txt") << "gone";
        start();
        form_->move(64, 48);
        platform::QtDialogService dialogs;
        platform::ScopedDialogService scoped(dialogs);
        bool seen = false;
        bool watchdog = false;
        {
            app::CloseOnSignal closeOnSignal(form_.get());
            closeOnSignal.endMainLoopOnClose();
            QTimer poll;
            poll.setInterval(20);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal == nullptr || !modal->isVisible()) {
                    return;
                }
                if (c.dialog(modal)) {
                    seen = true;
                    poll.stop();
                    ::raise(SIGTERM);
                } else if (auto* box = qobject_cast<QMessageBox*>(modal);
                           box != nullptr && box->button(QMessageBox::Yes) != nullptr) {
                    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                }
            });
            poll.start();
            QTimer::singleShot(0, [&] { c.trigger(); });
            // Generous: the loop must end, not end fast.
            QTimer::singleShot(10000, &poll, [&] {
                watchdog = true;
                QCoreApplication::exit(1);
            });
            QApplication::exec();
        }
        EXPECT_TRUE(seen) << "the dialog did not open";
        EXPECT_FALSE(watchdog) << "the main loop did not end";
        EXPECT_FALSE(form_->isVisible());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(window->isVisible())
                << window->metaObject()->className() << " " << window->windowTitle().toStdString();
        }
        platform::Registry reader(registryFile());
        ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\Pixmarrow\\Options\\ScreenSettings"));
        EXPECT_EQ(reader.ReadString("left"), "64");
        form_.reset();
        QCoreApplication::processEvents();
    }
}

}  // namespace
