// The information dialog as the "Info" button opens it: its texts in both
// languages, the memory line beyond 4 GB, the links and closing.

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <memory>

#include "app/AppTestSupport.h"
#include "app/Info.h"
#include "app/MainWindow.h"
#include "app/SystemVersion.h"
#include "app/UserInput.h"
#include "base/Version.h"
#include "platform/shell/ShellOpen.h"

namespace {

// Opens the dialog through the main window's button, with the shell opener replaced by one that
// notes each target and reports success. Link clicks can so be checked without starting a browser
// or mail program.
class InfoDialogTest : public apptest::FreshHomeTest {
protected:
    void SetUp() override {
        FreshHomeTest::SetUp();
        // The opener is a process-wide setting and the lambda holds this fixture, so TearDown()
        // has to put the earlier one back before the fixture goes.
        previousOpener_ = platform::SetShellOpener([this](const std::string& target) {
            opened_.push_back(target);
            return true;
        });
    }

    void TearDown() override {
        // The window is destroyed while the recording opener and the test's folders still exist.
        form_.reset();
        platform::SetShellOpener(previousOpener_);
        FreshHomeTest::TearDown();
    }

    // Builds a new main window on each call, so a pointer from an earlier call is no longer valid.
    // Returns null if no dialog is visible after the click; callers check that before using it.
    app::TForm8* openInfo() {
        form_ = std::make_unique<TForm1>();
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        QTest::mouseClick(apptest::Find<QToolButton>(form_.get(), "ToolButton8"), Qt::LeftButton);
        QCoreApplication::processEvents();
        app::TForm8* shown = nullptr;
        // The search goes by visibility, since a dialog that was closed may still be a child of
        // the window.
        for (app::TForm8* dialog : form_->findChildren<app::TForm8*>()) {
            if (dialog->isVisible()) {
                shown = dialog;
            }
        }
        return shown;
    }

    static void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QCoreApplication::processEvents();
    }

    // The memory line of a dialog opened while the program's default locale
    // is the other language's: the number's separators are the chosen
    // language's all the same.
    std::string memoryLineUnderLocale(QLocale::Language defaultLanguage) {
        // A default-constructed QLocale is a copy of the current default. It is put back as soon
        // as the dialog is open, so the changed default reaches no other test.
        const QLocale previous;
        QLocale::setDefault(QLocale(defaultLanguage));
        app::TForm8* dialog = openInfo();
        QLocale::setDefault(previous);
        return dialog != nullptr ? dialog->Label8->text().toStdString() : std::string();
    }

    // The shift by 10 turns bytes into kilobytes: 16 GiB, or 17179869184 bytes, gives 16777216.
    static std::string kilobytes(QLocale::Language language) {
        return QLocale(language)
            .toString(static_cast<qulonglong>(app::TotalPhysicalMemory() >> 10))
            .toStdString();
    }

    std::unique_ptr<TForm1> form_;
    std::vector<std::string> opened_;
    platform::ShellOpener previousOpener_;
};

TEST_F(InfoDialogTest, GermanTexts) {
    app::TForm8* dialog = openInfo();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->size(), QSize(339, 239));
    EXPECT_EQ(dialog->Label1->text().toStdString(), "Pixmarrow");
    EXPECT_EQ(dialog->Label2->text().toStdString(), std::string("Version ") + pix::kVersion);
    EXPECT_EQ(dialog->Label6->text().toStdString(), "Windows9x/2000/NT/ME/XP");
    EXPECT_EQ(dialog->Label3->text().toStdString(), "Icons aus Windows-Dateien");
    // The expected text depends on the machine, so it is worked out here by the same class. The
    // check for an empty text keeps two empty strings from passing as a match.
    app::RunningSystemVersion system;
    system.DetectWindowsVersion();
    EXPECT_FALSE(system.OSVersionText().empty());
    EXPECT_EQ(dialog->Label7->text().toStdString(), system.OSVersionText());
    const std::string memory = dialog->Label8->text().toStdString();
    // The amount differs between machines, so only the start and the end of the line are compared.
    // Searching backwards from position 0 finds the prefix only at the very start.
    EXPECT_EQ(memory.rfind("Verfügbarer realer Speicher : ", 0), 0u) << memory;
    EXPECT_EQ(memory.substr(memory.size() - 4), " KB ");
    // The whole line is readable in the dialog, however much memory there is.
    QLabel* line = dialog->Label8;
    EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(line->text()), line->width());
}

TEST_F(InfoDialogTest, EnglishTexts) {
    // A first line of "0" selects English; without the file the window is German.
    writeLanguageFile("0\n");
    app::TForm8* dialog = openInfo();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Label6->text().toStdString(), "for Windows9x/2000/NT/ME/XP  ");
    EXPECT_EQ(dialog->Label3->text().toStdString(), "Icons from Windows files");
    EXPECT_EQ(dialog->Label8->text().toStdString().rfind("physical memory : ", 0), 0u);
}

TEST_F(InfoDialogTest, TheMemoryLineHasTheChosenLanguagesSeparators) {
    // Below 1000 both languages would write the number alike, and the test would prove nothing.
    ASSERT_GE(app::TotalPhysicalMemory() >> 10, 1000u);  // a number with a separator
    EXPECT_EQ(memoryLineUnderLocale(QLocale::English),
              "Verfügbarer realer Speicher : " + kilobytes(QLocale::German) + " KB ");
    // A new window is otherwise built before the old one is destroyed. The German one goes first,
    // so the English start stands alone.
    form_.reset();
    writeLanguageFile("0\n");
    EXPECT_EQ(memoryLineUnderLocale(QLocale::German),
              "physical memory : " + kilobytes(QLocale::English) + " KB ");
}

// 64 bits throughout: 16 GiB and 4 GiB + 1 KiB are shown as they are, not
// wrapped at 4 GiB.
TEST(MemoryLineTest, MemoryBeyondFourGigabytes) {
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 16 GiB are 16 * 1024 * 1024 = 16777216 KB. The value is made 64 bits wide before the shift,
    // which would overflow an int.
    EXPECT_EQ(app::MemoryLine(1, uint64_t{16} << 30, german).toStdString(),
              "Verfügbarer realer Speicher : 16.777.216 KB ");
    // 4 GiB are 4194304 KB and the extra 1024 bytes add one. A byte count cut to 32 bits would
    // leave 1024 and show 1 KB.
    EXPECT_EQ(app::MemoryLine(0, (uint64_t{4} << 30) + 1024, english).toStdString(),
              "physical memory : 4,194,305 KB ");
    EXPECT_EQ(app::MemoryLine(0, uint64_t{512} << 20, english).toStdString(),
              "physical memory : 524,288 KB ");
}

TEST_F(InfoDialogTest, LinksOpenWithTheDefaultApplication) {
    app::TForm8* dialog = openInfo();
    ASSERT_NE(dialog, nullptr);
    click(dialog->Label4);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], "mailto:" + std::string(app::kMakerMail));
    EXPECT_TRUE(dialog->isVisible());  // the mail link keeps the dialog
    click(dialog->Label5);
    ASSERT_EQ(opened_.size(), 2u);
    EXPECT_EQ(opened_[1], std::string(app::kHomePage));
    EXPECT_FALSE(dialog->isVisible());
}

// The second click goes to the same main window, not through openInfo(), which would build a new
// one. Both ways of closing are covered: the first dialog by its OK label, the second by the
// cross.
TEST_F(InfoDialogTest, OkAndCloseHideTheDialogAndEachClickOpensAFreshOne) {
    app::TForm8* first = openInfo();
    ASSERT_NE(first, nullptr);
    click(first->Label9);
    EXPECT_FALSE(first->isVisible());
    QTest::mouseClick(apptest::Find<QToolButton>(form_.get(), "ToolButton8"), Qt::LeftButton);
    QCoreApplication::processEvents();
    app::TForm8* second = nullptr;
    for (app::TForm8* dialog : form_->findChildren<app::TForm8*>()) {
        if (dialog->isVisible()) {
            second = dialog;
        }
    }
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    click(second->Image6);
    EXPECT_FALSE(second->isVisible());
}

// The caption and the close cross are white: the strip behind them is dark,
// and the white of their strokes shows on it.
TEST_F(InfoDialogTest, TitleStripIsDarkBehindCaptionAndCross) {
    app::TForm8* dialog = openInfo();
    ASSERT_NE(dialog, nullptr);
    // The picture is taken of the whole dialog, so the labels' geometry can serve as pixel
    // positions in it.
    const QImage shot = dialog->grab().toImage();
    for (QLabel* onStrip : {dialog->Label10, dialog->Image6}) {
        const QRect place = onStrip->geometry();
        int dark = 0;
        int light = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                // Lightness runs from 0 to 255. Values from 100 to 200 count as neither, which
                // leaves out the blended edges of the strokes.
                const int lightness = QColor(shot.pixel(x, y)).lightness();
                dark += lightness < 100 ? 1 : 0;
                light += lightness > 200 ? 1 : 0;
            }
        }
        const int all = place.width() * place.height();
        // More than half the area has to be dark for the strip to count as the background; a
        // single light pixel is enough to show the strokes.
        EXPECT_GT(dark, all / 2) << onStrip->objectName().toStdString();
        EXPECT_GT(light, 0) << onStrip->objectName().toStdString();
    }
}

// The dialog takes the keyboard when it opens: Escape and Enter, pressed
// without a click into it, close it.
TEST_F(InfoDialogTest, EscapeAndEnterCloseTheDialog) {
    // Return is the key of the main block and Enter that of the number pad; Qt reports them as
    // different keys.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        app::TForm8* dialog = openInfo();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog)) << key;
        // The key goes to whichever window has the focus, not straight to the dialog, so the test
        // also fails if the dialog did not take the keyboard.
        QWindow* focused = QGuiApplication::focusWindow();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible()) << key;
        // Each key starts with no window left from the round before.
        form_.reset();
    }
}

}  // namespace
