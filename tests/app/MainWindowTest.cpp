// The main window's start, its settings through a close and a new start, its
// texts in both languages and its window behaviour, offscreen.

#include <signal.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/AppTestSupport.h"
#include "app/CloseOnSignal.h"
#include "app/MainWindow.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/ScriptedDialogService.h"

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

class MainWindowTest : public apptest::FreshHomeTest {
protected:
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

    void writeValues(std::string_view key, const Values& values) const {
        platform::Registry writer(registryFile());
        ASSERT_TRUE(writer.OpenKey(key, true));
        for (const auto& [name, data] : values) {
            ASSERT_TRUE(writer.WriteString(name, data));
        }
    }

    static std::unique_ptr<TForm1> startShown() {
        auto form = std::make_unique<TForm1>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
};

TEST_F(MainWindowTest, FirstStartWritesTheDefaultsAndOpensAtTheDesignedPlace) {
    auto form = startShown();

    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\FileOptions"), (Values{{"0", "exe|1"},
                                                                    {"1", "ico|1"},
                                                                    {"2", "dll|1"},
                                                                    {"3", "icl|1"},
                                                                    {"4", "cur|1"},
                                                                    {"5", "bmp|1"},
                                                                    {"6", "scr|1"},
                                                                    {"7", "cpl|1"}}));
    EXPECT_EQ(valuesOf("Software\\Pixmarrow"),
              (Values{{"BigIcon", "1"}, {"scandir", "c:\\Temp"}, {"explorerscanall", "6"}}));
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options"),
              (Values{{"InstallDir", installDir().string()}}));
    EXPECT_EQ(form->InstallDir, installDir().string());
    EXPECT_EQ(form->UserExtensions, "EXE;ICO;DLL;ICL;CUR;BMP;SCR;CPL;");
    EXPECT_EQ(form->pos(), QPoint(10, 10));
    EXPECT_EQ(form->size(), QSize(850, 550));
    // The combo shows the filter the list applies: the user-defined one.
    EXPECT_EQ(form->FileFilterMode, 6);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 6);
    EXPECT_EQ(form->ComboBox1->currentText(), QStringLiteral("Benutzerdefiniert"));
    EXPECT_EQ(form->ListView1->viewStyle(), app::ViewStyle::List);
    EXPECT_EQ(form->DialogIndex, 0);
    EXPECT_EQ(form->SaveColor, 16777215.0);
    EXPECT_EQ(form->SaveAsKind, 1);
    EXPECT_EQ(form->SaveDir, "");
    EXPECT_EQ(form->GermanTexts, 1);
    EXPECT_EQ(form->ModuleExtensions, "EXE,DLL,DRV,SYS,CPL,OCX,BPL,DPL,SCR");
    EXPECT_EQ(form->UpdateFileName, "PixmarrowUpdate.exe");
    EXPECT_EQ(form->Panel3->width(), 185);
    EXPECT_EQ(form->ListView2->height(), 122);
    EXPECT_TRUE(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings").empty());

    // The engine's icon collection reports to the window.
    ASSERT_TRUE(form->Icons.processPendingEvents);
    form->Icons.processPendingEvents();
    form->Icons.setPaneRowCount(3);
    EXPECT_EQ(form->IconPaneRowCount, 3);

    // Closing stores the filter the combo shows; the next start uses it.
    form->close();
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings")[8],
              (std::pair<std::string, std::string>{"explorerscanall", "6"}));
    form.reset();
    TForm1 second;
    EXPECT_EQ(second.FileFilterMode, 6);
}

TEST_F(MainWindowTest, ASecondStartKeepsTheUsersFileTypes) {
    {
        TForm1 first;
        first.SaveFileList({{"exe", true}, {"ico", false}, {"dll", true}});
        first.SaveTempDir("/home/me/icons");
    }
    std::filesystem::create_directories(installDir() / "moved");
    std::filesystem::current_path(installDir() / "moved");

    TForm1 second;
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\FileOptions"),
              (Values{{"0", "exe|1"}, {"1", "ico|0"}, {"2", "dll|1"}}));
    EXPECT_EQ(second.UserExtensions, "EXE;DLL;");
    EXPECT_EQ(second.SaveDir, "/home/me/icons");
    EXPECT_EQ(second.InstallDir, installDir().string());  // stored at the first start
}

TEST_F(MainWindowTest, TheElevenScreenSettingsSurviveACloseAndANewStart) {
    {
        auto form = startShown();
        form->move(30, 40);
        form->resize(900, 600);
        form->Splitter2->setSizes({220, 680});
        form->Splitter1->setSizes({300, 150});
        form->ComboBox1->setCurrentIndex(3);
        form->DialogIndex = 2;
        form->SaveColor = 255.0;
        form->Details3->trigger();
        QCoreApplication::processEvents();
        form->close();
    }
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings"),
              (Values{{"DialogInd", "2"},
                      {"savecolor", "255"},
                      {"left", "30"},
                      {"top", "40"},
                      {"height", "600"},
                      {"width", "900"},
                      {"treewidth", "220"},
                      {"bottomlistviewheight", "150"},
                      {"explorerscanall", "3"},
                      {"startpath", "Computer"},  // the first node, selected at start
                      {"viewstyle", "3"}}));

    auto form = startShown();
    EXPECT_EQ(form->pos(), QPoint(30, 40));
    EXPECT_EQ(form->size(), QSize(900, 600));
    EXPECT_EQ(form->Panel3->width(), 220);
    EXPECT_EQ(form->ListView2->height(), 150);
    EXPECT_EQ(form->ComboBox1->currentIndex(), 3);
    EXPECT_EQ(form->FileFilterMode, 3);
    EXPECT_EQ(form->DialogIndex, 2);
    EXPECT_EQ(form->SaveColor, 255.0);
    EXPECT_EQ(form->ListView1->viewStyle(), app::ViewStyle::Report);
}

TEST_F(MainWindowTest, StoredViewStyleAndColourAreTakenAtStart) {
    struct Case {
        const char* viewstyle;
        app::ViewStyle style;
    };
    for (const Case& c : {Case{"3", app::ViewStyle::Report}, Case{"03", app::ViewStyle::Report},
                          Case{"7", app::ViewStyle::List}, Case{"0", app::ViewStyle::Icon},
                          Case{"1", app::ViewStyle::SmallIcon}}) {
        writeValues("Software\\Pixmarrow\\Options\\ScreenSettings",
                    {{"viewstyle", c.viewstyle}, {"savecolor", "255"}});
        TForm1 form;
        EXPECT_EQ(form.ListView1->viewStyle(), c.style) << c.viewstyle;
        // The flag is 1 before the settings are read; details keep it 1 and the
        // other stored styles do not touch it.
        EXPECT_EQ(form.SmallIconFlag, 1) << c.viewstyle;
        EXPECT_EQ(form.SaveColor, 255.0);
        EXPECT_EQ(static_cast<uint32_t>(form.SaveColor) & 0xFF, 0xFFu);  // red, low byte
    }
}

TEST_F(MainWindowTest, ABadStoredNumberSkipsOnlyThatValue) {
    writeValues("Software\\Pixmarrow\\Options\\ScreenSettings",
                {{"explorerscanall", "two"}, {"left", "50"}, {"top", "x"}, {"viewstyle", "3"}});
    ::testing::internal::CaptureStderr();
    TForm1 form;
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(form.FileFilterMode, 6);
    EXPECT_EQ(form.pos(), QPoint(50, 10));
    EXPECT_EQ(form.ListView1->viewStyle(), app::ViewStyle::Report);
}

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
    {"Aktualiisieren1", "&Aktualiisieren", "Refresh"},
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
    {"HinterdrundfarbeBitmap1", "Hintergrundfarbe Bitmap", "SaveColor Bitmap"},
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
const char* const kColumnsGerman[] = {"Dateiname", "Grösse(KB)", "Typ", "Geändert am", "Attribute"};
const char* const kColumnsEnglish[] = {"File", "Size", "Type", "Date", "Attributes"};
const QStringList kFilterGerman = {
    "Alle Dateien (*.*)",  "Alle Dateien mit Icons", "Icon Dateien (*.ico)", "DLL-Dateien (*.dll)",
    "EXE-Dateien (*.exe)", "ICL-Dateien (*.icl)",    "Benutzerdefiniert"};
const QStringList kFilterEnglish = {"All Files (*.*)",
                                    "All Files containing icons",
                                    "Icon Files (*.ico)",
                                    "Application extension files (*.dll)",
                                    "Application Files (*.exe)",
                                    "Icon Library Files (*.icl)",
                                    "User-Defined "};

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
        EXPECT_EQ(form.ListView1->columnCaption(i),
                  QString::fromUtf8(german ? kColumnsGerman[i] : kColumnsEnglish[i]));
    }
    QStringList items;
    for (int i = 0; i < form.ComboBox1->count(); ++i) {
        items << form.ComboBox1->itemText(i);
    }
    EXPECT_EQ(items, german ? kFilterGerman : kFilterEnglish);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pixmarrow"));
}

TEST_F(MainWindowTest, GermanWithoutALanguageFile) {
    TForm1 form;
    EXPECT_EQ(form.GermanTexts, 1);
    ExpectLanguage(form, true);
}

TEST_F(MainWindowTest, EnglishWhenTheLanguageFileSaysZero) {
    writeLanguageFile("0\r\n");
    writeValues("Software\\Pixmarrow\\Options\\ScreenSettings", {{"explorerscanall", "4"}});
    TForm1 form;
    EXPECT_EQ(form.GermanTexts, 0);
    ExpectLanguage(form, false);
    EXPECT_EQ(form.ComboBox1->currentIndex(), 4);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Application Files (*.exe)"));
}

TEST_F(MainWindowTest, EnglishFirstStartShowsTheUserDefinedFilter) {
    writeLanguageFile("0");
    TForm1 form;
    EXPECT_EQ(form.ComboBox1->currentText(), kFilterEnglish[6]);
    EXPECT_EQ(form.FileFilterMode, 6);
}

TEST_F(MainWindowTest, AnyOtherFirstLineKeepsGerman) {
    for (const char* contents : {"0 ", "00", "1", "", " 0"}) {
        writeLanguageFile(contents);
        TForm1 form;
        EXPECT_EQ(form.GermanTexts, 1) << '"' << contents << '"';
        EXPECT_EQ(form.ToolButton1->text(), QStringLiteral(" &Datei ")) << '"' << contents << '"';
    }
}

TEST_F(MainWindowTest, ViewStyleCommandsSetStyleAndIconFlag) {
    struct Case {
        QAction* TForm1::*action;
        app::ViewStyle style;
        int smallIconFlag;
    };
    TForm1 form;
    for (const Case& c : {Case{&TForm1::GroeSymbole1, app::ViewStyle::Icon, 0},
                          Case{&TForm1::Details1, app::ViewStyle::Report, 1},
                          Case{&TForm1::GroeSymbole3, app::ViewStyle::Icon, 0},
                          Case{&TForm1::KleineSymbole3, app::ViewStyle::SmallIcon, 1},
                          Case{&TForm1::GroeSymbole3, app::ViewStyle::Icon, 0},
                          Case{&TForm1::Liste1, app::ViewStyle::List, 1},
                          Case{&TForm1::Details3, app::ViewStyle::Report, 1},
                          Case{&TForm1::KleineSymbole1, app::ViewStyle::SmallIcon, 1},
                          Case{&TForm1::Liste3, app::ViewStyle::List, 1}}) {
        (form.*c.action)->trigger();
        EXPECT_EQ(form.ListView1->viewStyle(), c.style);
        EXPECT_EQ(form.SmallIconFlag, c.smallIconFlag);
        EXPECT_EQ(form.ListView1->currentWidget(), form.ListView1->currentView());
    }
}

TEST_F(MainWindowTest, CloseButtonHidesTheTreeAndTheFolderItemShowsIt) {
    auto form = startShown();
    int width = form->Panel3->width();

    form->Ordner1->trigger();  // visible: nothing changes
    EXPECT_TRUE(form->Panel3->isVisible());
    EXPECT_TRUE(form->Ordner1->isChecked());

    QTest::mouseClick(form->SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(form->Panel3->isVisible());
    EXPECT_FALSE(form->Ordner1->isChecked());

    form->Ordner1->trigger();
    EXPECT_TRUE(form->Panel3->isVisible());
    EXPECT_TRUE(form->Ordner1->isChecked());
    EXPECT_EQ(form->Panel3->width(), width);
}

TEST_F(MainWindowTest, ResizingKeepsTheAddressBarAndTheCloseButtonInPlace) {
    auto form = startShown();
    auto expectPlaced = [&](const char* when) {
        EXPECT_EQ(form->ComboBoxEx1->width(), form->Panel5->width() - 80) << when;
        EXPECT_EQ(form->SpeedButton1->x(), form->Panel8->width() - 24) << when;
    };
    expectPlaced("at start");
    form->resize(1000, 700);
    QCoreApplication::processEvents();
    expectPlaced("after resizing the window");

    QSplitterHandle* handle = form->Splitter2->handle(1);
    QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
    QCoreApplication::processEvents();
    EXPECT_NE(form->Panel3->width(), 185);
    expectPlaced("after moving the splitter");
}

TEST_F(MainWindowTest, TerminationClosesTheWindowAndSavesTheSettings) {
    auto form = startShown();
    app::CloseOnSignal closeOnSignal(form.get());
    form->move(70, 80);
    ::raise(SIGTERM);
    QElapsedTimer timer;
    timer.start();
    while (form->isVisible() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(form->isVisible());
    Values screen = valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings");
    ASSERT_EQ(screen.size(), 11u);
    EXPECT_EQ(screen[2], (std::pair<std::string, std::string>{"left", "70"}));
}

// A signal while the window is still being built closes it as soon as it is
// there.
TEST_F(MainWindowTest, TerminationBeforeTheWindowExistsClosesItOnceItIs) {
    app::CloseOnSignal closeOnSignal;
    ::raise(SIGTERM);
    QElapsedTimer timer;
    timer.start();
    while (!closeOnSignal.signalled() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ASSERT_TRUE(closeOnSignal.signalled());
    auto form = std::make_unique<TForm1>();
    form->move(61, 62);
    closeOnSignal.setWindow(form.get());
    EXPECT_TRUE(form->WindowClosed);
    Values screen = valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings");
    ASSERT_EQ(screen.size(), 11u);
    EXPECT_EQ(screen[2], (std::pair<std::string, std::string>{"left", "61"}));
}

// A message box waits for its answer in a loop of its own: the signal
// dismisses it, closes the window and saves the settings, and later boxes no
// longer wait for anyone.
TEST_F(MainWindowTest, TerminationWithAMessageBoxOpenClosesBoxAndWindow) {
    platform::QtDialogService dialogs;
    platform::ScopedDialogService scoped(dialogs);
    platform::RouteMessageBoxesToDialogs();
    auto form = startShown();
    form->move(71, 72);
    {
        app::CloseOnSignal closeOnSignal(form.get());
        bool boxSeen = false;
        QTimer::singleShot(100, [&] {
            boxSeen = QApplication::activeModalWidget() != nullptr;
            ::raise(SIGTERM);
        });
        platform::ShowMessageBox("waiting", "Pixmarrow");  // returns once dismissed
        EXPECT_TRUE(boxSeen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(form->WindowClosed);
        Values screen = valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings");
        ASSERT_EQ(screen.size(), 11u);
        EXPECT_EQ(screen[2], (std::pair<std::string, std::string>{"left", "71"}));

        ::testing::internal::CaptureStderr();
        platform::ShowMessageBox("after the end", "Pixmarrow");
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("after the end"),
                  std::string::npos);
    }
    EXPECT_EQ(&platform::Dialogs(), &dialogs);
    platform::SetMessageBoxPresenter({});
}

TEST_F(MainWindowTest, CloseMenuItemSavesTheSettings) {
    auto form = startShown();
    form->Schlieen3->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(valuesOf("Software\\Pixmarrow\\Options\\ScreenSettings").size(), 11u);
}

TEST_F(MainWindowTest, IconPaneSaveItemsStartHidden) {
    TForm1 form;
    for (QAction* save :
         {form.Speichern1, form.SpeichernalsBitmap1, form.SpeichernalsJPG1, form.Speichernunter1}) {
        EXPECT_FALSE(save->isVisible()) << save->objectName().toStdString();
        save->setVisible(true);  // a hidden action reports itself disabled
    }
    EXPECT_FALSE(form.Speichern1->isEnabled());
    EXPECT_FALSE(form.SpeichernalsBitmap1->isEnabled());
    EXPECT_TRUE(form.SpeichernalsJPG1->isEnabled());
    EXPECT_EQ(form.ToolButton1->menu(), form.PopupMenu5);
    EXPECT_EQ(form.ToolButton3->menu(), form.PopupMenu6);
    EXPECT_EQ(form.ToolButton5->menu(), form.PopupMenu7);
}

}  // namespace
