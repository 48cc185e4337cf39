// The icon pane's model over the icons of real test modules, and the icon
// properties dialog, offscreen.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "iconpane/IconInfo.h"
#include "iconpane/IconPaneModel.h"
#include "support/FileIcons.h"
#include "support/FoundRecords.h"

namespace {

// Runs the pane's model and the properties dialog without a screen. The model is told how many
// icons a collection holds and gives one row for each, while the dialog is filled from a single
// record and an optional picture. Both need a QApplication first, which this function creates on
// the first call and then shares between the tests; it is never deleted, so it outlives every
// widget in them.
QApplication& Application() {
    // QApplication keeps a reference to argc and uses argv for its whole life, so both must be
    // static.
    static int argc = 1;
    static char name[] = "iconpane-test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        // Qt chooses its platform when the application is constructed, so the variable has to be
        // set before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *application;
}

std::string Fixture(const char* name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

class IconPaneTest : public ::testing::Test {
protected:
    void SetUp() override { Application(); }
};

TEST_F(IconPaneTest, RowsShowTheCollectionsEntriesAndPictures) {
    icons::IconCollection icons;
    iconpane::IconPaneModel model(icons);
    // Attached while the model is still empty, it checks the signals of each later change; Fatal
    // ends the run at the first broken model rule.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    pixtest::AppendFileIcons(icons, Fixture("grouped-x86_64.dll"));
    // The collection is filled first and the model told afterwards, so that new rows already have
    // icons behind them.
    model.setItemCount(icons.IconCount);
    const int first = model.rowCount();
    pixtest::AppendFileIcons(icons, Fixture("three.ico"));
    model.growTo(icons.IconCount);
    ASSERT_GT(first, 0);
    ASSERT_EQ(model.rowCount(), icons.IconCount);
    // Here each image of three.ico has a row of its own, unlike the shell extraction that makes
    // one icon of a file.
    ASSERT_EQ(model.rowCount(), first + 3);

    for (int row = 0; row < model.rowCount(); ++row) {
        auto data = model.rowData(row);
        ASSERT_TRUE(data) << row;
        EXPECT_EQ(data->imageIndex, row);
        EXPECT_EQ(model.data(model.index(row)).toString().toStdString(), data->caption);
        QPixmap picture = model.data(model.index(row), Qt::DecorationRole).value<QPixmap>();
        // Pictures have one common size, whatever the size of the icon.
        EXPECT_EQ(picture.size(), QSize(64, 64)) << row;
    }
    EXPECT_EQ(model.rowData(0)->file.BaseName(), "grouped-x86_64");
    // rfind with position 0 tests for a prefix; the size and depth after the bracket are left
    // open.
    EXPECT_EQ(model.rowData(first)->caption.rfind("three-0(", 0), 0u);
    // Images of an .ico file are numbered from 0, so the third has number 2.
    EXPECT_EQ(model.rowData(first + 2)->file.Number, 2);

    icons.clear();
    model.setItemCount(0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.rowData(0));
}

TEST_F(IconPaneTest, PropertiesDialogAsDesigned) {
    TForm10 dialog(nullptr);
    EXPECT_EQ(dialog.size(), QSize(362, 290));
    EXPECT_EQ(dialog.PageControl1->geometry(), QRect(16, 16, 329, 233));
    EXPECT_EQ(dialog.Button1->geometry(), QRect(272, 256, 75, 25));
    EXPECT_TRUE(dialog.Button1->isDefault());
    EXPECT_EQ(dialog.Label1->pos(), QPoint(24, 96));
    EXPECT_EQ(dialog.Label6->pos(), QPoint(24, 160));
    EXPECT_EQ(dialog.Label5->pos(), QPoint(24, 176));

    auto file = std::optional(pixtest::RecordOf("/win/system32/shell32.dll|1|0|4|32|32|0"));
    gfx::Icon picture(32, 32, std::vector<gfx::Argb>(32 * 32, 0xFF00FF00u),
                      std::vector<uint8_t>(32 * 32, 0), false, false);
    // The last argument selects the language: 1 gives German texts, 0 English ones.
    dialog.ShowIcon(*file, &picture, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Icon Eigenschaften"));
    EXPECT_EQ(dialog.PageControl1->tabText(0), QStringLiteral("Allgemein"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Ort : /win/system32/"));
    // The record holds 4 bits, shown as 2^4 = 16 colours.
    EXPECT_EQ(dialog.Label6->text(), QStringLiteral("Farben : 16"));
    EXPECT_EQ(dialog.Image1->pixmap().size(), QSize(32, 32));

    TForm10 english(nullptr);
    // The picture may be null; the texts are filled in all the same.
    english.ShowIcon(*file, nullptr, 0);
    EXPECT_EQ(english.windowTitle(), QStringLiteral("Icon Properties"));
    EXPECT_EQ(english.PageControl1->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(english.Label4->text(), QStringLiteral("Height : 32 Pixel"));
}

TEST_F(IconPaneTest, PropertiesDialogShowsALongPathWhole) {
    const std::string folder =
        "/home/someone/a-rather-long-folder-name/another-long-folder-name/programs-of-old/";
    const std::string name = "a-library-with-a-long-name-that-would-not-fit.dll";
    auto file = std::optional(pixtest::RecordOf(folder + name + "|1|0|4|32|32|0"));
    TForm10 dialog(nullptr);
    dialog.ShowIcon(*file, nullptr, 1);
    struct Case {
        QLabel* label;
        QString full;
    };
    for (const Case& c : {Case{dialog.Label1, QString::fromStdString("Ort : " + folder)},
                          Case{dialog.Label2, QString::fromStdString("Dateiname : " + name)}}) {
        // Shortened in the middle to fit its label; the whole text on pointing.
        const QString shown = c.label->text();
        // The limit is the width in pixels in the label's own font, not a number of characters.
        EXPECT_LE(c.label->fontMetrics().horizontalAdvance(shown), c.label->width());
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        // The part before the ellipsis must begin the full text and the part after it must end it,
        // so nothing but the middle is lost.
        EXPECT_TRUE(c.full.startsWith(shown.section(QChar(0x2026), 0, 0)));
        EXPECT_TRUE(c.full.endsWith(shown.section(QChar(0x2026), 1)));
        EXPECT_EQ(c.label->toolTip(), c.full);
    }
    // A short text stands as it is, without a tooltip.
    auto shortFile = std::optional(pixtest::RecordOf("/win/system32/shell32.dll|1|0|4|32|32|0"));
    // The same dialog is used again on purpose: the tooltip set for the long path must be cleared.
    dialog.ShowIcon(*shortFile, nullptr, 1);
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Ort : /win/system32/"));
    EXPECT_TRUE(dialog.Label1->toolTip().isEmpty());
}

}  // namespace
