// The main window's start, its settings through a close and a new start, its
// texts in both languages and its window behaviour, offscreen.

#include <signal.h>

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <fstream>

#include "app/AppTestSupport.h"
#include "app/CloseOnSignal.h"
#include "app/MainWindow.h"
#include "app/UserInput.h"
#include "app/WindowPlacement.h"
#include "filelist/FileList.h"
#include "filelist/ListViewControl.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/ScriptedDialogService.h"
#include "settings/Localisation.h"
#include "settings/SettingsStore.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// The window's parts as the user sees them.
// The file list of the window, for what no control shows.
const filelist::FileList& ListOf(QWidget& form) {
    // The lookup is by type, through all descendants. EXPECT is used because the ASSERT macros
    // work only in functions that return nothing.
    auto* list = form.findChild<filelist::FileList*>();
    EXPECT_NE(list, nullptr);
    return *list;
}

// The control holds the view in use, which callers get from currentView() each time they need it
// instead of keeping it across a change of style.
filelist::ListViewControl* FileList(QWidget& form) {
    return apptest::Find<filelist::ListViewControl>(&form, "ListView1");
}
QComboBox* Filter(QWidget& form) {
    return apptest::Find<QComboBox>(&form, "ComboBox1");
}
// The same width that a close stores as "treewidth".
int TreeWidth(QWidget& form) {
    return apptest::Find(&form, "Panel3")->width();
}
// The same height that a close stores as "bottomlistviewheight".
int IconPaneHeight(QWidget& form) {
    return apptest::Find(&form, "ListView2")->height();
}

// A right click on the file list's empty part, then item of the menu's view
// submenu.
void ChooseFromFileListViewMenu(QWidget& form, QAction* item) {
    QAbstractItemView* list = FileList(form)->currentView();
    QAction* submenu = apptest::Find<QMenu>(&form, "N1")->menuAction();
    bool clicked = false;
    // The timer is set before the right click because an open menu may keep the click from
    // returning. Its callback clicks the submenu first and the item only if that worked.
    QTimer::singleShot(0, list, [&] {
        clicked = apptest::ClickInOpenMenu(submenu) && apptest::ClickInOpenMenu(item);
        // If a click failed, the popups still open are closed one by one, so the test reports the
        // failure instead of waiting in a menu.
        while (!clicked && QApplication::activePopupWidget() != nullptr) {
            QApplication::activePopupWidget()->close();
        }
    });
    // Two pixels from the lower right corner of the viewport, where a short list has no entry.
    apptest::RightClick(list,
                        QPoint(list->viewport()->width() - 2, list->viewport()->height() - 2));
    EXPECT_TRUE(clicked) << "no item " << item->text().toStdString() << " in the file list's menu";
}

// Works on the registry file directly, beside the window: tests store values before a start and
// read them back after a close. Other helpers drive the window through clicks and drags, as a user
// would.
class MainWindowTest : public apptest::FreshHomeTest {
protected:
    // Reads through a new Registry object on each call, so it sees what has been stored by then. A
    // key that cannot be opened gives an empty list, the same as a key without values. The order
    // is that of GetValueNames(), and some tests rely on it by index.
    Values valuesOf(std::string_view key) const {
        platform::Registry reader(registryFile());
        Values values;
        if (reader.OpenKeyReadOnly(key)) {
            for (const std::string& name : reader.GetValueNames()) {
                values.emplace_back(name, reader.ReadString(name));
            }
        }
        return values;
    }

    // Has to run before the window is built, since the window reads its settings at start. The
    // keys do not exist in a fresh home, so opening has to be allowed to create them. A failed
    // ASSERT leaves only this method, not the test that called it.
    void writeValues(std::string_view key, const Values& values) const {
        platform::Registry writer(registryFile());
        ASSERT_TRUE(writer.OpenKey(key, true));
        for (const auto& [name, data] : values) {
            ASSERT_TRUE(writer.WriteString(name, data));
        }
    }

    // Drags the splitter's handle by offset, as a user does.
    static void DragSplitter(QSplitter* splitter, QPoint offset) {
        // Qt numbers a handle by the widget to its right or below, and handle 0 is never shown;
        // handle 1 lies between the first two panes.
        QSplitterHandle* handle = splitter->handle(1);
        QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + offset);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + offset);
        QCoreApplication::processEvents();
    }

    // A missing value comes back as "(missing)", which equals no stored number and reads clearly
    // in a failed check.
    std::pair<std::string, std::string> screenValue(const std::string& name) const {
        for (const auto& value : valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings")) {
            if (value.first == name) {
                return value;
            }
        }
        return {name, "(missing)"};
    }

    // Waits until the window is really on screen, so its size and panes are settled before a test
    // measures or clicks them. Settings are stored when the window closes, so tests that look at
    // them afterwards close it explicitly.
    static std::unique_ptr<TForm1> startShown() {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // A folder of empty files with these names.
    std::string folderWith(const char* name, std::initializer_list<const char*> files) const {
        const std::filesystem::path folder = installDir() / name;
        std::filesystem::create_directories(folder);
        for (const char* file : files) {
            std::ofstream(folder / file) << "x";
        }
        return folder.string();
    }

    // The names the file list shows once the folder is opened as the command
    // line names it, in order of name.
    static std::vector<std::string> listedIn(TForm1& form, const std::string& folder) {
        // Typing the address opens the folder; the rows are then read from the model of the view
        // in use, with the name in column 0. Sorting frees the comparison from the order in which
        // the list shows its rows.
        apptest::TypeAddress(&form, folder);
        const QAbstractItemModel* rows = FileList(form)->currentView()->model();
        std::vector<std::string> names;
        for (int row = 0; row < rows->rowCount(); ++row) {
            names.push_back(rows->index(row, 0).data().toString().toStdString());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // An icon of its own in the icon pane, selected by a click on it.
    void showAnIcon(TForm1& form) const {
        const QString icon = QString::fromStdString((installDir() / "one.ico").string());
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(icon, "ICO"));
        apptest::ShowIconsOf(form, {icon.toStdString()});
        auto* pane = apptest::Find<QListView>(&form, "ListView2");
        ASSERT_EQ(pane->model()->rowCount(), 1);
        // An item view takes mouse events on its viewport, so the click goes there and not to the
        // view itself.
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, apptest::RowCentre(pane, 0));
        QCoreApplication::processEvents();
    }

    // The icon pane's menu asked for on its first icon, and its item clicked.
    static void chooseFromPaneMenu(TForm1& form, const char* item) {
        auto* pane = apptest::Find<QListView>(&form, "ListView2");
        apptest::RightClick(pane, apptest::RowCentre(pane, 0));
        apptest::ClickOpenMenuAction(apptest::FindAction(&form, item));
        QCoreApplication::processEvents();
    }
};

TEST_F(MainWindowTest, FirstStartWritesTheDefaultsAndOpensAtTheDesignedPlace) {
    auto form = startShown();

    // Each value is a file type and its tick, joined by a bar, under a running number from 0. A
    // first start ticks all eight.
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\FileOptions"), (Values{{"0", "exe|1"},
                                                                    {"1", "ico|1"},
                                                                    {"2", "dll|1"},
                                                                    {"3", "icl|1"},
                                                                    {"4", "cur|1"},
                                                                    {"5", "bmp|1"},
                                                                    {"6", "scr|1"},
                                                                    {"7", "cpl|1"}}));
    // The 6 is the position of the user-defined filter in the combo, counted from 0, and agrees
    // with the index checked below.
    EXPECT_EQ(valuesOf("Software\\Pixmarrow"),
              (Values{{"BigIcon", "1"}, {"scandir", "c:\\Temp"}, {"explorerscanall", "6"}}));
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options"),
              (Values{{"InstallDir", installDir().string()}}));
    // Nothing is stored yet, so these are the built-in place and size.
    EXPECT_EQ(form->pos(), QPoint(10, 10));
    EXPECT_EQ(form->size(), QSize(850, 550));
    // The combo shows the filter the list applies: the user-defined one.
    EXPECT_EQ(Filter(*form)->currentIndex(), 6);
    EXPECT_EQ(Filter(*form)->currentText(), QStringLiteral("Benutzerdefiniert"));
    EXPECT_EQ(FileList(*form)->viewStyle(), filelist::ViewStyle::List);
    // Keys typed first go to the file list, not into the address bar.
    EXPECT_EQ(form->focusWidget(), FileList(*form)->currentView());
    EXPECT_EQ(apptest::Find<QToolButton>(form.get(), "ToolButton1")->text(),
              QStringLiteral(" &Datei "));
    EXPECT_EQ(ListOf(*form).moduleExtensions(), "EXE,DLL,DRV,SYS,CPL,OCX,BPL,DPL,SCR,MUN");
    EXPECT_EQ(TreeWidth(*form), 185);
    EXPECT_EQ(IconPaneHeight(*form), 122);
    // Starting alone writes no screen settings; they appear when the window closes.
    EXPECT_TRUE(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings").empty());

    // No icons are read before a file is selected.
    EXPECT_FALSE(apptest::ReadingIcons(*form));
    EXPECT_EQ(apptest::Find<QListView>(form.get(), "ListView2")->model()->rowCount(), 0);

    // The user-defined filter lists the eight file types.
    EXPECT_EQ(listedIn(*form, folderWith("types", {"a.exe", "b.ico", "c.dll", "d.icl", "e.cur",
                                                   "f.bmp", "g.scr", "h.cpl", "i.txt"})),
              (std::vector<std::string>{"a.exe", "b.ico", "c.dll", "d.icl", "e.cur", "f.bmp",
                                        "g.scr", "h.cpl"}));

    // The save dialog offers icon files in no folder of its own, and the
    // colour dialog white.
    platform::ScriptedDialogService dialogs;
    // Installed once the window is up, and taken out again at the end of the test.
    platform::ScopedDialogService scoped(dialogs);
    showAnIcon(*form);
    // No answer is scripted, so the dialog counts as cancelled and no file is saved, but the
    // request is still recorded with what the dialog would have offered.
    chooseFromPaneMenu(*form, "Speichernunter1");
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    // The dialog counts its filters from 1, while the stored "DialogInd" counts from 0: filter 1
    // here is the "0" found after the close.
    EXPECT_EQ(dialogs.saveRequests[0].filterIndex, 1);
    EXPECT_EQ(dialogs.saveRequests[0].initialFolder, "");
    chooseFromPaneMenu(*form, "HintergrundfarbeBitmap1");
    // 16777215 is 0xFFFFFF, with all three colour parts at 255.
    EXPECT_EQ(dialogs.colorRequests, (std::vector<platform::ColorRef>{16777215}));

    // Closing stores the filter the combo shows; the next start uses it.
    form->close();
    // The values are stored in a fixed order, and the filter is the ninth of them, at index 8.
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings")[8],
              (std::pair<std::string, std::string>{"explorerscanall", "6"}));
    EXPECT_EQ(screenValue("DialogInd").second, "0");
    EXPECT_EQ(screenValue("savecolor").second, "16777215");
    // The first window goes before the second is built, so the second takes its filter from the
    // stored settings.
    form.reset();
    // Never shown: the constructor alone applies the stored filter.
    TForm1 second;
    EXPECT_EQ(Filter(second)->currentIndex(), 6);
}

// Every text of the window's text table lands on the control it names, in
// both languages: a control whose object name changed would keep no text.
TEST_F(MainWindowTest, EveryTextOfTheTableLandsOnItsControl) {
    // The language is chosen while a window is built, so each language gets a language file and a
    // window of its own.
    for (int german : {1, 0}) {
        SCOPED_TRACE(german);
        writeLanguageFile(german != 0 ? "1\n" : "0\n");
        auto form = startShown();
        filelist::ListViewControl* list = FileList(*form);
        // Walks the program's own table, so an entry added there is checked without a change here.
        // The words themselves are compared with a separate list further down.
        for (const settings::ControlText& entry : settings::kMainWindowTexts) {
            const QString text =
                QString::fromUtf8(settings::PickText(german, entry.german, entry.english));
            const std::string name(entry.control);
            // An entry with a column number is the caption of a list column, which is no object of
            // its own and cannot be found by name.
            if (entry.column >= 0) {
                EXPECT_EQ(list->columnCaption(entry.column), text) << name;
                continue;
            }
            QObject* control = form->findChild<QObject*>(QString::fromStdString(name));
            ASSERT_NE(control, nullptr) << "no control named " << name;
            QString shown;
            // Each kind of object keeps its text elsewhere: a menu in its title, the others in
            // their text. An object of no listed kind leaves the result empty, which fails unless
            // the table's text is empty too.
            if (auto* action = qobject_cast<QAction*>(control)) {
                shown = action->text();
            } else if (auto* menu = qobject_cast<QMenu*>(control)) {
                shown = menu->title();
            } else if (auto* label = qobject_cast<QLabel*>(control)) {
                shown = label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                shown = button->text();
            }
            EXPECT_EQ(shown, text) << name;
        }
        form->close();
    }
}

TEST_F(MainWindowTest, ASecondStartKeepsTheUsersFileTypes) {
    { TForm1 first; }
    // What the user chose in the first session: the file types, and the
    // folder of a save.
    const std::string chosen = folderWith("icons", {});
    {
        // Stored between the two sessions, in a block of its own, so the writer is gone before the
        // second window reads.
        platform::Registry registry(registryFile());
        settings::SaveFileListEntries(registry, {{"exe", true}, {"ico", false}, {"dll", true}});
        settings::SaveTempDir(registry, chosen);
    }
    // The language file stays in the folder of the first start.
    writeLanguageFile("0");
    // The second start runs in another working folder, without a language file. Had the program
    // taken this folder as its installation folder, the window would be German; the English "File"
    // below shows that the stored one was used.
    std::filesystem::create_directories(installDir() / "moved");
    std::filesystem::current_path(installDir() / "moved");

    auto second = startShown();
    // The three stored types replaced the eight defaults, and this start did not write the
    // defaults again.
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\FileOptions"),
              (Values{{"0", "exe|1"}, {"1", "ico|0"}, {"2", "dll|1"}}));
    // b.ico is left out because its type is stored with 0, and d.txt because its type is not
    // stored at all.
    EXPECT_EQ(listedIn(*second, folderWith("types", {"a.exe", "b.ico", "c.dll", "d.txt"})),
              (std::vector<std::string>{"a.exe", "c.dll"}));
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped(dialogs);
    showAnIcon(*second);
    chooseFromPaneMenu(*second, "Speichernunter1");
    // The request is indexed next, so the test stops if no dialog was asked for.
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].initialFolder, chosen);
    // The installation folder stored at the first start: its language file
    // is read.
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options"),
              (Values{{"InstallDir", installDir().string()}}));
    EXPECT_EQ(apptest::Find<QToolButton>(second.get(), "ToolButton1")->text(),
              QStringLiteral("File"));
}

// Changes every setting by hand in a first session, compares what the close stored, then checks
// that a second window takes each value up again. All the chosen numbers differ from those of a
// first start, so a default cannot pass for a stored value.
TEST_F(MainWindowTest, TheElevenScreenSettingsSurviveACloseAndANewStart) {
    {
        auto form = startShown();
        form->move(30, 40);
        form->resize(740, 520);
        // The new size has to reach the panes before the splitters are dragged, as the offsets are
        // worked out from the panes' current sizes.
        QCoreApplication::processEvents();
        // The tree lies left of the handle, so the offset is the wanted width less the current
        // one: from 185 to 220 means 35 to the right.
        DragSplitter(apptest::Find<QSplitter>(form.get(), "Splitter2"),
                     QPoint(220 - TreeWidth(*form), 0));
        // The icon pane lies below the handle, so the sign is turned round: from 122 to 150 gives
        // 122 - 150 = -28, which is upwards.
        DragSplitter(apptest::Find<QSplitter>(form.get(), "Splitter1"),
                     QPoint(0, IconPaneHeight(*form) - 150));
        Filter(*form)->setCurrentIndex(3);
        // An icon saved as a JPEG picture, red chosen as the background.
        platform::ScriptedDialogService dialogs;
        platform::ScopedDialogService scoped(dialogs);
        // The answer picks filter 3, counted from 1; the close stores it as "DialogInd" 2.
        dialogs.saveAnswers = {{(installDir() / "saved.jpg").string(), 3}};
        dialogs.colorAnswers = {platform::ColorRef{255}};
        showAnIcon(*form);
        chooseFromPaneMenu(*form, "Speichernunter1");
        // The answers wait in separate lists for each kind of dialog, so the save does not use up
        // the colour.
        chooseFromPaneMenu(*form, "HintergrundfarbeBitmap1");
        // Stops the test if the save did not happen, since the stored filter number would then say
        // nothing.
        ASSERT_TRUE(std::filesystem::exists(installDir() / "saved.jpg"));
        apptest::ClickToolButtonMenuItem(apptest::Find<QToolButton>(form.get(), "ToolButton5"),
                                         apptest::FindAction(form.get(), "Details3"));
        form->close();
    }
    // The whole list is compared, so a missing value, an extra one or another order fails as well.
    // Numbers are stored as text.
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings"),
              (Values{{"DialogInd", "2"},
                      {"savecolor", "255"},
                      {"left", "30"},
                      {"top", "40"},
                      {"height", "520"},
                      {"width", "740"},
                      {"treewidth", "220"},
                      {"bottomlistviewheight", "150"},
                      {"explorerscanall", "3"},
                      {"startpath", "Computer"},  // the first node, selected at start
                      {"viewstyle", "3"}}));

    // A new window in the same home, built after the first was closed and destroyed, so all it
    // knows comes from the stored values.
    auto form = startShown();
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    EXPECT_EQ(form->size(), QSize(740, 520));
    EXPECT_EQ(TreeWidth(*form), 220);
    EXPECT_EQ(IconPaneHeight(*form), 150);
    // The combo shows the filter the list applies.
    EXPECT_EQ(Filter(*form)->currentIndex(), 3);
    EXPECT_EQ(FileList(*form)->viewStyle(), filelist::ViewStyle::Report);
    // The save dialog offers JPEG pictures first, the colour dialog red.
    platform::ScriptedDialogService dialogs;
    platform::ScopedDialogService scoped(dialogs);
    showAnIcon(*form);
    chooseFromPaneMenu(*form, "Speichernunter1");
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    // The stored 2 comes back as filter 3.
    EXPECT_EQ(dialogs.saveRequests[0].filterIndex, 3);
    chooseFromPaneMenu(*form, "HintergrundfarbeBitmap1");
    EXPECT_EQ(dialogs.colorRequests, (std::vector<platform::ColorRef>{255}));
}

TEST_F(MainWindowTest, StoredViewStyleAndColourAreTakenAtStart) {
    // The stored text is read as a number, so "03" gives the same style as "3". A number beyond
    // the four styles, such as 7, falls back to the list, which is also the style of a first
    // start.
    struct Case {
        const char* viewstyle;
        filelist::ViewStyle style;
    };
    for (const Case& c :
         {Case{"3", filelist::ViewStyle::Report}, Case{"03", filelist::ViewStyle::Report},
          Case{"7", filelist::ViewStyle::List}, Case{"0", filelist::ViewStyle::Icon},
          Case{"1", filelist::ViewStyle::SmallIcon}}) {
        // Written again in each round, so every start finds exactly the style under test together
        // with a red save colour.
        writeValues("Software\\Pixmarrow\\Options\\ScreenSettings",
                    {{"viewstyle", c.viewstyle}, {"savecolor", "255"}});
        auto form = startShown();
        EXPECT_EQ(FileList(*form)->viewStyle(), c.style) << c.viewstyle;
        // The names stand in the order of the style numbers, large icons at 0 to details at 3, so
        // the style serves as the index of its menu item.
        const char* ticked[] = {"GroeSymbole3", "KleineSymbole3", "Liste3", "Details3"};
        EXPECT_TRUE(apptest::FindAction(form.get(), ticked[static_cast<int>(c.style)])->isChecked())
            << c.viewstyle;
        // The flag starts at 1 and no stored style sets 0: a stored large-icon
        // style keeps the small icons' 1 where the large-icon command sets 0.
        EXPECT_EQ(ListOf(*form).smallIconFlag(), 1) << c.viewstyle;
        platform::ScriptedDialogService dialogs;
        platform::ScopedDialogService scoped(dialogs);
        showAnIcon(*form);
        chooseFromPaneMenu(*form, "HintergrundfarbeBitmap1");
        EXPECT_EQ(dialogs.colorRequests, (std::vector<platform::ColorRef>{255})) << c.viewstyle;
    }
}

// The rule behind the flag, from either value: only details change it.
TEST(StoredViewStyleTest, OnlyDetailsSetTheSmallIconFlag) {
    struct Case {
        filelist::ViewStyle style;
        int before;
        int after;
    };
    for (const Case& c :
         {Case{filelist::ViewStyle::Icon, 0, 0}, Case{filelist::ViewStyle::Icon, 1, 1},
          Case{filelist::ViewStyle::SmallIcon, 0, 0}, Case{filelist::ViewStyle::List, 0, 0},
          Case{filelist::ViewStyle::Report, 0, 1}, Case{filelist::ViewStyle::Report, 1, 1}}) {
        // Checked as a plain function, because a window starts with the flag at 1 and could not
        // show that a 0 stays 0 for the list and the icon styles.
        EXPECT_EQ(filelist::SmallIconFlagForStoredStyle(c.style, c.before), c.after)
            << static_cast<int>(c.style) << " from " << c.before;
    }
}

// Colours keep red in the low byte: the stored number is the colour the
// colour dialog opens with, as the user sees it.
TEST_F(MainWindowTest, TheStoredSaveColourIsTheColourTheDialogOffers) {
    // The real colour dialog is used here, since a scripted one would only return the number and
    // not show which colour it stands for.
    platform::QtDialogService dialogs;
    platform::ScopedDialogService scoped(dialogs);
    // Written in hex the numbers are 0x0000FF, 0xFF0000 and 0x008000. With red in the low byte
    // they mean full red, full blue and a green of 128; read the other way round, red and blue
    // would change places.
    struct Case {
        const char* savecolor;
        QColor shown;
    };
    for (const Case& c : {Case{"255", QColor(255, 0, 0)}, Case{"16711680", QColor(0, 0, 255)},
                          Case{"32768", QColor(0, 128, 0)}}) {
        writeValues("Software\\Pixmarrow\\Options\\ScreenSettings", {{"savecolor", c.savecolor}});
        auto form = startShown();
        QColor offered;
        QTimer poll;
        // The dialog keeps chooseFromPaneMenu() from returning, so the timer works inside the
        // dialog's loop: it notes the colour offered, then cancels. A tick that finds no colour
        // dialog does nothing.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                offered = dialog->currentColor();
                dialog->reject();
            }
        });
        showAnIcon(*form);
        poll.start(20);
        chooseFromPaneMenu(*form, "HintergrundfarbeBitmap1");
        poll.stop();
        EXPECT_EQ(offered, c.shown) << c.savecolor;
        form->close();
        // Read after the close, which stores the colour again: the cancelled dialog changed
        // nothing.
        EXPECT_EQ(screenValue("savecolor").second, c.savecolor) << "a cancelled dialog keeps it";
    }
}

TEST_F(MainWindowTest, ABadStoredNumberSkipsOnlyThatValue) {
    // Two values are no numbers and two are good, in mixed order, so a start that gave up at the
    // first bad one would miss "left" and "viewstyle".
    writeValues("Software\\Pixmarrow\\Options\\ScreenSettings",
                {{"explorerscanall", "two"}, {"left", "50"}, {"top", "x"}, {"viewstyle", "3"}});
    ::testing::internal::CaptureStderr();
    TForm1 form;
    ::testing::internal::GetCapturedStderr();
    // The filter text was skipped, so the default 6 stays.
    EXPECT_EQ(Filter(form)->currentIndex(), 6);
    // The place mixes both sources: 50 is the stored left, 10 the default for the top that could
    // not be read.
    EXPECT_EQ(form.pos(), QPoint(50, 10));
    EXPECT_EQ(FileList(form)->viewStyle(), filelist::ViewStyle::Report);
}

// One control's object name with its text in each language. The comparison is exact, so the
// ampersands that mark shortcut keys, the blanks at either end and the unusual spellings all
// count.
struct Caption {
    const char* control;
    const char* german;
    const char* english;
};

// Every text of the main window that changes with the language.
const Caption kCaptions[] = {
    {"SpeichernalsJPG1", "Speichern als JPG", "Save as JPG"},
    {"Speichernunter1", "Speichern unter...", "Save as ..."},
    {"NeueVersionverfgbar1", "Neue Version verfügbar ?", "New Version available ?"},
    {"Aktualisieren1", "&Aktualiisieren", "Refresh"},
    {"Label1", "Adresse", "Adress"},
    {"Ordner1", "Ordner ", "Folders"},
    {"Label17", "Ordner", "Folders"},
    {"ToolButton1", " &Datei ", "File"},
    {"ToolButton3", "&Bearbeiten", "Edit"},
    {"ToolButton5", " &Ansicht ", "View"},
    {"ToolButton6", "Optionen", "Options"},
    {"Speichern1", "Speichern als &Icon", "Save as Icon"},
    {"SpeichernalsBitmap1", "Speichern als &Bitmap", "Save as Bitmap "},
    {"Eigenschaften3", "Eigenschaften", "Properties"},
    {"HintergrundfarbeBitmap1", "Hintergrundfarbe Bitmap", "SaveColor Bitmap"},
    {"Allesmarkieren1", "Alles &markieren", "Select all"},
    {"Markierungumdrehen1", "Markierung &umdrehen", "Invert selection"},
    {"N1", "&Ansicht", "View"},
    {"GroeSymbole1", "&Große Symbole", "Big icons"},
    {"KleineSymbole1", "&Kleine Symbole", "Small Icons"},
    {"Liste1", "&Liste", "List"},
    {"Details1", "&Details", "Details"},
    {"Label2", "Dateifilter", "Filter"},
    {"SpeichernalsIcon2", "Speichern als &Icon", "Save as Icon"},
    {"SpeichernalsBitmap3", "Speichern als &Bitmap", "Save as Bitmap "},
    {"Schlieen3", "&Schließen", "Exit"},
    {"Allesmarkieren3", "Alles &markieren", "Select all"},
    {"Markierungumdrehen3", "Markierung &umdrehen", "Invert selection"},
    {"GroeSymbole3", "&Große Symbole", "Big icons"},
    {"KleineSymbole3", "&Kleine Symbole", "Small Icons"},
    {"Liste3", "&Liste", "List"},
    {"Details3", "&Details", "Details"},
    // Left as designed in both languages.
    {"ToolButton8", "Info", "Info"},
    {"SpeedButton1", "X", "X"},
};
// In the order of the list's columns; the position in the array is the column number.
const char* const kColumnsGerman[] = {"Dateiname", "Grösse(KB)", "Typ", "Geändert am", "Attribute"};
const char* const kColumnsEnglish[] = {"File", "Size", "Type", "Date", "Attributes"};
// The position in this list is the number stored as "explorerscanall": 0 for all files up to 6 for
// the user-defined filter. Moving an entry would change what stored numbers mean.
const QStringList kFilterGerman = {
    "Alle Dateien (*.*)",  "Alle Dateien mit Icons", "Icon Dateien (*.ico)", "DLL-Dateien (*.dll)",
    "EXE-Dateien (*.exe)", "ICL-Dateien (*.icl)",    "Benutzerdefiniert"};
// Has to keep the order of the German list, since the same stored number selects the filter in
// both languages.
const QStringList kFilterEnglish = {"All Files (*.*)",
                                    "All Files containing icons",
                                    "Icon Files (*.ico)",
                                    "Application extension files (*.dll)",
                                    "Application Files (*.exe)",
                                    "Icon Library Files (*.icl)",
                                    "User-Defined "};

// Compares every caption, column and filter with the expected texts. It returns nothing, so that
// ASSERT may be used; a control that is not found ends this function, while the calling test goes
// on.
void ExpectLanguage(TForm1& form, bool german) {
    for (const Caption& c : kCaptions) {
        QString expected = QString::fromUtf8(german ? c.german : c.english);
        QObject* control = form.findChild<QObject*>(QLatin1String(c.control));
        ASSERT_NE(control, nullptr) << c.control;
        QString actual;
        if (auto* action = qobject_cast<QAction*>(control)) {
            actual = action->text();
        } else if (auto* menu = qobject_cast<QMenu*>(control)) {
            actual = menu->title();
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            actual = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            actual = button->text();
        }
        EXPECT_EQ(actual, expected) << c.control;
    }
    for (int i = 0; i < 5; ++i) {
        // The captions are asked of the control, not of a view, so they can be checked whatever
        // style is showing.
        EXPECT_EQ(FileList(form)->columnCaption(i),
                  QString::fromUtf8(german ? kColumnsGerman[i] : kColumnsEnglish[i]));
    }
    QStringList items;
    for (int i = 0; i < Filter(form)->count(); ++i) {
        items << Filter(form)->itemText(i);
    }
    EXPECT_EQ(items, german ? kFilterGerman : kFilterEnglish);
    // The title is the same in both languages.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pixmarrow"));
}

TEST_F(MainWindowTest, GermanWithoutALanguageFile) {
    // The window is not shown here: its texts are set while it is built.
    TForm1 form;
    ExpectLanguage(form, true);
}

TEST_F(MainWindowTest, EnglishWhenTheLanguageFileSaysZero) {
    // Only the first line counts, and the carriage return of a Windows line ending does not spoil
    // the "0".
    writeLanguageFile("0\r\n");
    // The stored filter has to survive the change of the combo's texts to English: number 4 is
    // still selected, now under its English name.
    writeValues("Software\\Pixmarrow\\Options\\ScreenSettings", {{"explorerscanall", "4"}});
    TForm1 form;
    ExpectLanguage(form, false);
    EXPECT_EQ(Filter(form)->currentIndex(), 4);
    EXPECT_EQ(Filter(form)->currentText(), QStringLiteral("Application Files (*.exe)"));
}

TEST_F(MainWindowTest, EnglishFirstStartShowsTheUserDefinedFilter) {
    writeLanguageFile("0");
    TForm1 form;
    // The expected text ends in a blank, which is why it is taken from the list and not written
    // out again.
    EXPECT_EQ(Filter(form)->currentText(), kFilterEnglish[6]);
    EXPECT_EQ(Filter(form)->currentIndex(), 6);
}

TEST_F(MainWindowTest, AnyOtherFirstLineKeepsGerman) {
    // Only a line that is exactly "0" selects English. A blank before or after it, a second digit,
    // another number or an empty file all leave German. Each round overwrites the file before
    // building its window.
    for (const char* contents : {"0 ", "00", "1", "", " 0"}) {
        writeLanguageFile(contents);
        TForm1 form;
        // A label and a tool button stand for the rest; the full set of texts is compared in the
        // tests above.
        EXPECT_EQ(apptest::Find<QLabel>(&form, "Label2")->text(), QStringLiteral("Dateifilter"))
            << '"' << contents << '"';
        EXPECT_EQ(apptest::Find<QToolButton>(&form, "ToolButton1")->text(),
                  QStringLiteral(" &Datei "))
            << '"' << contents << '"';
    }
}

TEST_F(MainWindowTest, ViewStyleCommandsSetStyleAndIconFlag) {
    // A menu item with the style and the flag it has to leave behind.
    struct Case {
        const char* action;
        filelist::ViewStyle style;
        int smallIconFlag;
    };
    auto shown = startShown();
    TForm1& form = *shown;
    // Large icons are the only style that sets the flag to 0. They come before small icons, the
    // list and the details in turn, so each of these is seen to bring the flag back from 0 to 1.
    for (const Case& c : {Case{"GroeSymbole1", filelist::ViewStyle::Icon, 0},
                          Case{"Details1", filelist::ViewStyle::Report, 1},
                          Case{"GroeSymbole3", filelist::ViewStyle::Icon, 0},
                          Case{"KleineSymbole3", filelist::ViewStyle::SmallIcon, 1},
                          Case{"GroeSymbole3", filelist::ViewStyle::Icon, 0},
                          Case{"Liste1", filelist::ViewStyle::List, 1},
                          Case{"Details3", filelist::ViewStyle::Report, 1},
                          Case{"KleineSymbole1", filelist::ViewStyle::SmallIcon, 1},
                          Case{"Liste3", filelist::ViewStyle::List, 1}}) {
        QAction* action = apptest::FindAction(&form, c.action);
        // The same commands exist in two menus, one under a tool button and one in the file list's
        // context menu. The menu that holds the action decides which way it is clicked.
        if (apptest::Find<QMenu>(&form, "PopupMenu7")->actions().contains(action)) {
            apptest::ClickToolButtonMenuItem(apptest::Find<QToolButton>(&form, "ToolButton5"),
                                             action);
        } else {
            ChooseFromFileListViewMenu(form, action);
        }
        // Fetched after the command, since a change of style may bring another view to the front.
        filelist::ListViewControl* list = FileList(form);
        EXPECT_EQ(list->viewStyle(), c.style) << c.action;
        EXPECT_EQ(ListOf(form).smallIconFlag(), c.smallIconFlag) << c.action;
        EXPECT_EQ(list->currentWidget(), list->currentView()) << c.action;
        // Both "Ansicht" menus tick the style shown, and only that one.
        for (const char* menu : {"N1", "PopupMenu7"}) {
            int ticked = 0;
            for (QAction* item : apptest::Find<QMenu>(&form, menu)->actions()) {
                // The comparison adds 1 for each ticked item. The folder item sits among the
                // styles but belongs to the tree, so its tick is left out.
                ticked += item->isChecked() && item->objectName() != QLatin1String("Ordner1");
            }
            EXPECT_EQ(ticked, 1) << c.action << " in " << menu;
        }
        const std::string name = c.action;
        // The two items of a style differ only in their last digit. For "Details1" the loop checks
        // "Details1" and "Details3", so both menus have to follow a command given in one of them.
        for (const char suffix : {'1', '3'}) {
            const std::string item = name.substr(0, name.size() - 1) + suffix;
            EXPECT_TRUE(apptest::FindAction(&form, item.c_str())->isChecked()) << item;
        }
        // The change is painted: no lock is left behind.
        EXPECT_TRUE(list->currentView()->viewport()->updatesEnabled()) << c.action;
    }
}

TEST_F(MainWindowTest, CloseButtonHidesTheTreeAndTheFolderItemShowsIt) {
    auto form = startShown();
    QWidget* tree = apptest::Find(form.get(), "Panel3");
    auto* view = apptest::Find<QToolButton>(form.get(), "ToolButton5");
    QAction* folders = apptest::FindAction(form.get(), "Ordner1");
    // Noted before the tree is hidden, to compare with the width it comes back with.
    int width = tree->width();

    // Visible: nothing changes.
    apptest::ClickToolButtonMenuItem(view, folders);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_TRUE(folders->isChecked());

    // Closing the tree also has to take the tick off the menu item, since the tick tells whether
    // the tree is shown.
    QTest::mouseClick(apptest::Find<QToolButton>(form.get(), "SpeedButton1"), Qt::LeftButton);
    EXPECT_FALSE(tree->isVisible());
    EXPECT_FALSE(folders->isChecked());

    // The same item as before, now with the tree hidden. It only ever shows the tree; hiding is
    // left to the close button.
    apptest::ClickToolButtonMenuItem(view, folders);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_TRUE(folders->isChecked());
    EXPECT_EQ(tree->width(), width);
}

TEST_F(MainWindowTest, ResizingKeepsTheAddressBarAndTheCloseButtonInPlace) {
    auto form = startShown();
    QWidget* address = apptest::Find(form.get(), "ComboBoxEx1");
    QWidget* addressBar = apptest::Find(form.get(), "Panel5");
    QWidget* close = apptest::Find(form.get(), "SpeedButton1");
    QWidget* treeTitle = apptest::Find(form.get(), "Panel8");
    // Both places follow from the width of the parent. The address field is 80 narrower than its
    // bar, and the close button starts 24 before the right edge of the title: in a title 185 wide,
    // at 161.
    auto expectPlaced = [&](const char* when) {
        EXPECT_EQ(address->width(), addressBar->width() - 80) << when;
        EXPECT_EQ(close->x(), treeTitle->width() - 24) << when;
    };
    expectPlaced("at start");
    form->resize(1000, 700);
    QCoreApplication::processEvents();
    expectPlaced("after resizing the window");

    // This handle changes the width of the tree, and with it the title strip that carries the
    // close button.
    QSplitterHandle* handle = apptest::Find<QSplitter>(form.get(), "Splitter2")->handle(1);
    QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
    QCoreApplication::processEvents();
    // Makes sure that the drag moved something; otherwise the last check would only repeat the one
    // before it.
    EXPECT_NE(TreeWidth(*form), 185);
    expectPlaced("after moving the splitter");
}

TEST_F(MainWindowTest, TerminationClosesTheWindowAndSavesTheSettings) {
    auto form = startShown();
    // Has to exist before the signal is raised, since by default SIGTERM ends the process.
    app::CloseOnSignal closeOnSignal(form.get());
    form->move(70, 80);
    ::raise(SIGTERM);
    QElapsedTimer timer;
    timer.start();
    // The window closes from the event loop, not within raise(), so events are run until it is
    // hidden. The limit of 5 seconds turns a close that never comes into a failed check.
    while (form->isVisible() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(form->isVisible());
    Values screen = valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings");
    // All eleven values are there, so the signal led to a complete save; index 2 is the left edge.
    ASSERT_EQ(screen.size(), 11u);
    EXPECT_EQ(screen[2], (std::pair<std::string, std::string>{"left", "70"}));
}

// A signal while the window is still being built stops the building at its
// next step: the window is never shown, and the settings stay as they were.
TEST_F(MainWindowTest, TerminationBeforeTheWindowExistsStopsItsBuilding) {
    // One value stored beforehand serves as a marker. A save on closing would add the other ten,
    // and the last checks would see it.
    writeValues("Software\\Pixmarrow\\Options\\ScreenSettings", {{"left", "61"}});
    // Made without a window, which is handed over only once it has been built.
    app::CloseOnSignal closeOnSignal;
    ::raise(SIGTERM);
    // The request is already known here, without any events being run; the building of the window
    // depends on it.
    EXPECT_TRUE(app::CloseRequested());
    auto form = std::make_unique<TForm1>();
    // Stopped before the tree was filled.
    EXPECT_EQ(apptest::Find<QTreeWidget>(form.get(), "TreeView1")->topLevelItemCount(), 0);
    // Handing over the window after the signal must neither show it nor store its settings.
    closeOnSignal.setWindow(form.get());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings"), (Values{{"left", "61"}}));
    // The default file types of a first start were not written either.
    EXPECT_TRUE(valuesOf("Software\\Pixmarrow\\FileOptions").empty());
}

// A message box waits for its answer in a loop of its own: the signal
// dismisses it, closes the window and saves the settings, and later boxes no
// longer wait for anyone.
TEST_F(MainWindowTest, TerminationWithAMessageBoxOpenClosesBoxAndWindow) {
    // The real dialogs are needed, because only these wait for an answer in an event loop.
    platform::QtDialogService dialogs;
    platform::ScopedDialogService scoped(dialogs);
    platform::RouteMessageBoxesToDialogs();
    auto form = startShown();
    form->move(71, 72);
    {
        // The block ends the life of the signal handling before the last checks, which look at
        // what it leaves behind.
        app::CloseOnSignal closeOnSignal(form.get());
        bool boxSeen = false;
        // Fires while the box below is waiting. Whether a box is open is noted before the signal,
        // so the test cannot pass without one.
        QTimer::singleShot(100, [&] {
            boxSeen = QApplication::activeModalWidget() != nullptr;
            ::raise(SIGTERM);
        });
        platform::ShowMessageBox("waiting", "Pixmarrow");  // returns once dismissed
        EXPECT_TRUE(boxSeen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(form->isVisible());
        Values screen = valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings");
        ASSERT_EQ(screen.size(), 11u);
        EXPECT_EQ(screen[2], (std::pair<std::string, std::string>{"left", "71"}));

        ::testing::internal::CaptureStderr();
        // Nobody is there to answer this box any more, so it has to return by itself; its text
        // goes to stderr instead.
        platform::ShowMessageBox("after the end", "Pixmarrow");
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("after the end"),
                  std::string::npos);
    }
    // With the signal handling gone, the service installed by this test is in place again.
    EXPECT_EQ(&platform::Dialogs(), &dialogs);
    // The routing set up at the start holds for the whole process, so it is taken back for the
    // tests that follow.
    platform::SetMessageBoxPresenter({});
}

TEST_F(MainWindowTest, CloseMenuItemSavesTheSettings) {
    auto form = startShown();
    apptest::ClickToolButtonMenuItem(apptest::Find<QToolButton>(form.get(), "ToolButton1"),
                                     apptest::FindAction(form.get(), "Schlieen3"));
    EXPECT_FALSE(form->isVisible());
    // The number alone is enough here: the key is empty until a close stores its eleven values.
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings").size(), 11u);
}

TEST_F(MainWindowTest, IconPaneSaveItemsStartHidden) {
    TForm1 form;
    for (const char* name :
         {"Speichern1", "SpeichernalsBitmap1", "SpeichernalsJPG1", "Speichernunter1"}) {
        QAction* save = apptest::FindAction(&form, name);
        EXPECT_FALSE(save->isVisible()) << name;
        // Made visible only so that the checks below see each action's own enabled state.
        save->setVisible(true);  // a hidden action reports itself disabled
    }
    // Saving as icon and as bitmap is disabled as long as no icon is selected at the start, while
    // the JPG item is enabled from the beginning.
    EXPECT_FALSE(apptest::FindAction(&form, "Speichern1")->isEnabled());
    EXPECT_FALSE(apptest::FindAction(&form, "SpeichernalsBitmap1")->isEnabled());
    EXPECT_TRUE(apptest::FindAction(&form, "SpeichernalsJPG1")->isEnabled());
    // Each of the three tool buttons has to carry exactly its own menu; the other tests reach the
    // menu items through these buttons.
    for (const auto& [button, menu] :
         {std::pair{"ToolButton1", "PopupMenu5"}, std::pair{"ToolButton3", "PopupMenu6"},
          std::pair{"ToolButton5", "PopupMenu7"}}) {
        EXPECT_EQ(apptest::Find<QToolButton>(&form, button)->menu(),
                  apptest::Find<QMenu>(&form, menu))
            << button;
    }
}

TEST_F(MainWindowTest, ThreeStartsAndClosesLeaveTheWindowWhereItWas) {
    {
        auto form = startShown();
        form->move(123, 77);
        QCoreApplication::processEvents();
        // Confirms that the move took effect, since the rounds below are measured against this
        // place.
        ASSERT_EQ(form->frameGeometry().topLeft(), QPoint(123, 77));
        form->close();
    }
    // Three rounds, because an error in the place saved or restored adds up. If the frame's upper
    // margin were counted once too often, the window would move down by that much at each start.
    for (int start = 1; start <= 3; ++start) {
        auto form = startShown();
        // The frame opens where it was, and so does the inside below it.
        EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(123, 77)) << "start " << start;
        if (QWindow* handle = form->windowHandle()) {
            QMargins margins = handle->frameMargins();
            // The stored place is that of the frame; the inside starts further in by the frame's
            // left and upper margins.
            EXPECT_EQ(form->geometry().topLeft(), QPoint(123 + margins.left(), 77 + margins.top()))
                << "start " << start;
        }
        form->close();
        // The close has to store the same place again, as the next round starts from it.
        EXPECT_EQ(screenValue("left").second, "123") << "start " << start;
        EXPECT_EQ(screenValue("top").second, "77") << "start " << start;
    }
}

TEST_F(MainWindowTest, APositionOnNoScreenIsPulledOntoTheNearestScreen) {
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The cases cover a place off in both directions, one only too high and one only too far left.
    // Just the coordinate that is off gets pulled in: 30 stays beside a top of -50, and 40 stays
    // beside a left of -4000.
    struct Case {
        int left, top;
        QPoint expected;
    };
    for (const Case& c :
         {Case{-5000, -5000, screen.topLeft()}, Case{30, -50, QPoint(30, screen.top())},
          Case{-4000, 40, QPoint(screen.left(), 40)}}) {
        // Only the place is stored, so the window keeps its built-in size.
        writeValues("Software\\Pixmarrow\\Options\\ScreenSettings",
                    {{"left", std::to_string(c.left)}, {"top", std::to_string(c.top)}});
        auto form = startShown();
        EXPECT_EQ(form->frameGeometry().topLeft(), c.expected) << c.left << "," << c.top;
    }
}

// Stored values out of all reason: the window opens fitted onto the screen,
// its title bar on it, and a close saves what was shown.
TEST_F(MainWindowTest, AGeometryOutOfRangeOpensFittedOntoTheScreenAndIsSavedAsShown) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    writeValues("Software\\Pixmarrow\\Options\\ScreenSettings",
                {{"left", "-100000"}, {"top", "50000"}, {"width", "-500"}, {"height", "99999999"}});
    // Kept outside the block, so the values stored by the close can be compared once the window is
    // gone.
    QSize shown;
    QPoint frame;
    {
        auto form = startShown();
        shown = form->size();
        frame = form->frameGeometry().topLeft();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
        // The window may not be made smaller than its contents need, so on a very small screen
        // that minimum is the limit instead of the screen.
        EXPECT_LE(shown.height(), std::max(screen.height(), form->minimumSizeHint().height()));
        EXPECT_LE(shown.width(), std::max(screen.width(), form->minimumSizeHint().width()));
        EXPECT_GE(shown.width(), form->minimumSizeHint().width());
        EXPECT_GE(shown.height(), form->minimumSizeHint().height());
        // Closed through the menu, which saves in the same way as any other close.
        apptest::ClickToolButtonMenuItem(apptest::Find<QToolButton>(form.get(), "ToolButton1"),
                                         apptest::FindAction(form.get(), "Schlieen3"));
    }
    // The stored numbers are those of the window shown; the values out of range are overwritten.
    EXPECT_EQ(screenValue("width").second, std::to_string(shown.width()));
    EXPECT_EQ(screenValue("height").second, std::to_string(shown.height()));
    EXPECT_EQ(screenValue("left").second, std::to_string(frame.x()));
    EXPECT_EQ(screenValue("top").second, std::to_string(frame.y()));
}

// A filter number out of range, in the root key and the screen settings
// alike, is skipped: the combo shows the filter the list applies, and that
// is the one saved.
TEST_F(MainWindowTest, AFilterOutOfRangeIsSkippedAndTheShownOneSaved) {
    // Not a first start, so the root key's value stays.
    writeValues("Software\\Pixmarrow\\FileOptions", {{"0", "exe|1"}});
    // The filters run from 0 to 6, so 999 fits none. It is stored in both places the start reads,
    // so that neither can hide the other being accepted.
    writeValues("Software\\Pixmarrow", {{"explorerscanall", "999"}});
    writeValues("Software\\Pixmarrow\\Options\\ScreenSettings", {{"explorerscanall", "999"}});
    ::testing::internal::CaptureStderr();
    {
        // Built and closed while stderr is captured, as the notes about bad values are written
        // there.
        auto form = startShown();
        // The combo shows the filter the list applies.
        EXPECT_EQ(Filter(*form)->currentIndex(), 6);
        apptest::ClickToolButtonMenuItem(apptest::Find<QToolButton>(form.get(), "ToolButton1"),
                                         apptest::FindAction(form.get(), "Schlieen3"));
    }
    const std::string notes = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(screenValue("explorerscanall").second, "6");
    // Each bad value is noted once, however often the start reads it.
    const std::string rootNote = "Software\\Pixmarrow\\explorerscanall = \"999\"";
    EXPECT_NE(notes.find(rootNote), std::string::npos) << notes;
    // The first and the last place of the note are the same, so it occurs exactly once.
    EXPECT_EQ(notes.find(rootNote), notes.rfind(rootNote)) << notes;
}

TEST(WindowPlacementTest, FitsASizeOutOfRangeOntoTheNearestScreen) {
    // Two screens side by side with the border at x = 1000, so a case can tell which of them was
    // taken as the nearest.
    const QList<QRect> two = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)};
    const QSize minimum(380, 300);
    // The width of -500 is raised to the minimum 380 and the huge height cut to the screen's 800.
    // At that height only a top of 0 fits, and far off to the left the first screen is nearest,
    // which gives x = 0. A corner that lies on a screen stays, even where the height of 800 runs
    // past the lower edge.
    struct Case {
        const char* name;
        QRect frame;
        QRect expected;
    };
    const Case cases[] = {
        {"fits as it is", {10, 10, 850, 550}, {10, 10, 850, 550}},
        {"negative width, huge height, far off",
         {-100000, 50000, -500, 99999999},
         {0, 0, 380, 800}},
        {"taller than the second screen", {1200, 100, 600, 5000}, {1200, 100, 600, 800}},
        {"smaller than the minimum", {20, 20, 10, 10}, {20, 20, 380, 300}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::FitOnScreens(c.frame, minimum, two), c.expected) << c.name;
    }
    // Without a screen there is nothing to fit onto: the minimum still applies and the place is
    // kept.
    EXPECT_EQ(app::FitOnScreens({5, 5, 10, 10}, minimum, {}), QRect(5, 5, 380, 300));
}

TEST(WindowPlacementTest, KeepsAPlaceOnAScreenAndPullsOthersOntoTheNearest) {
    const QList<QRect> two = {QRect(0, 0, 1000, 800), QRect(1000, 0, 1000, 800)};
    // A frame whose upper left corner lies on a screen is not moved, even if part of it sticks
    // out. Otherwise only the coordinate off the screen changes, and the frame then ends at the
    // edge: 5000 becomes 2000 - 850 = 1150, and 2000 becomes 800 - 550 = 250. A frame wider than
    // the screen starts at its left edge, so the title's beginning stays in reach.
    struct Case {
        const char* name;
        QRect frame;
        QList<QRect> screens;
        QPoint expected;
    };
    const Case cases[] = {
        {"on the first screen", {10, 10, 850, 550}, two, {10, 10}},
        {"on the second screen", {1500, 300, 850, 550}, two, {1500, 300}},
        {"partly off to the right stays", {900, 10, 850, 550}, two, {900, 10}},
        {"above both", {500, -50, 850, 550}, two, {500, 0}},
        {"far right of the second", {5000, 100, 850, 550}, two, {1150, 100}},
        {"below, nearest is the second", {1800, 2000, 850, 550}, two, {1800, 250}},
        {"left of all, too wide", {-300, 20, 1200, 550}, two, {0, 20}},
        {"no screens", {-300, -20, 850, 550}, {}, {-300, -20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::PlaceOnScreens(c.frame, c.screens), c.expected) << c.name;
    }
}

TEST_F(MainWindowTest, AHiddenTreePaneStoresTheWidthItHadWhenShown) {
    {
        auto form = startShown();
        // Gives the tree a width other than the first start's 185, so a default stored by mistake
        // would show.
        DragSplitter(apptest::Find<QSplitter>(form.get(), "Splitter2"),
                     QPoint(230 - TreeWidth(*form), 0));
        ASSERT_EQ(TreeWidth(*form), 230);
        QTest::mouseClick(apptest::Find<QToolButton>(form.get(), "SpeedButton1"), Qt::LeftButton);
        ASSERT_FALSE(apptest::Find(form.get(), "Panel3")->isVisible());
        // Resized while the tree is hidden: the new layout must not change the width remembered
        // for it.
        form->resize(700, 500);
        QCoreApplication::processEvents();
        form->close();
    }
    EXPECT_EQ(screenValue("treewidth").second, "230");
    auto form = startShown();
    // The next start shows the tree again, at the width stored from before it was hidden.
    EXPECT_EQ(TreeWidth(*form), 230);
}

TEST_F(MainWindowTest, StatusTextsAreInTheChosenLanguageFromTheStart) {
    // Compared exactly, with the blank at the end of the file text. The texts are read before
    // anything is selected, so they have to be right without a first selection to set them.
    struct Case {
        const char* languageFile;
        QString files;
        QString icons;
    };
    for (const Case& c :
         {Case{"0", QStringLiteral("0 Objects selected "), QStringLiteral("0 Icon(s) seleted")},
          Case{"1", QStringLiteral("0 Objekt markiert "), QStringLiteral("0 Icon(s) markiert")}}) {
        writeLanguageFile(c.languageFile);
        auto form = startShown();
        EXPECT_EQ(apptest::Find<QLabel>(form.get(), "StatusPanel0")->text(), c.files)
            << c.languageFile;
        EXPECT_EQ(apptest::Find<QLabel>(form.get(), "StatusPanel2")->text(), c.icons)
            << c.languageFile;
    }
}

TEST_F(MainWindowTest, QtsOwnDialogTextsFollowTheLanguage) {
    // Qt looks a translation up by this exact source text within the class named in the call, so
    // the string has to match Qt's own, line break included.
    const char* replace = "%1 already exists.\nDo you want to replace it?";
    // Stops here with a clear reason if Qt's German file is not installed, since every check below
    // would then fail for that cause alone.
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                              QStringLiteral("/qtbase_de.qm")))
        << "Qt's translations are missing (scripts/setup installs them)";
    {
        // The German texts of Qt come with the window and last as long as it does, so the checks
        // that need them stay in this block.
        auto form = startShown();
        QString german = QCoreApplication::translate("QFileDialog", replace);
        EXPECT_NE(german, QString::fromLatin1(replace));
        EXPECT_TRUE(german.contains(QStringLiteral("existiert"))) << german.toStdString();
        // Built while the window exists, since a standard button takes its text from the
        // translation in force when it is made.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    }
    // Gone with the window; English needs none.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", replace), QString::fromLatin1(replace));
    writeLanguageFile("0");
    auto form = startShown();
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", replace), QString::fromLatin1(replace));
}

}  // namespace
