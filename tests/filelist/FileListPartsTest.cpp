// The column widths in the settings and the "Scanning . . ." popup.

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "FileListTestSupport.h"
#include "filelist/ColumnWidths.h"
#include "filelist/Wait.h"
#include "settings/SettingsStore.h"

namespace {

// Each helper opens its own Registry on one file in a temporary directory, so values pass between
// them through that file alone. Every test gets a new fixture and starts with nothing stored.
class ColumnWidthsTest : public ::testing::Test {
protected:
    std::string file() const { return dir_.filePath(QStringLiteral("registry.reg")).toStdString(); }

    // Returns the column and width pairs in the order in which the loader reports them, so a test
    // sees both what was applied and where loading stopped. The 5 is the number of columns.
    std::vector<std::pair<int, int>> load() {
        platform::Registry registry(file());
        std::vector<std::pair<int, int>> set;
        filelist::LoadColumnWidths(
            registry, 5, [&set](int column, int width) { set.emplace_back(column, width); });
        EXPECT_FALSE(registry.HasCurrentKey());
        return set;
    }

    void store(const std::vector<std::pair<std::string, std::string>>& values) {
        platform::Registry registry(file());
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(registry.OpenKey(settings::kColumnsKey, true));
        for (const auto& [name, data] : values) {
            ASSERT_TRUE(registry.WriteString(name, data));
        }
    }

    QTemporaryDir dir_;
};

TEST_F(ColumnWidthsTest, WidthsSavedAreLoadedAgain) {
    EXPECT_TRUE(load().empty());
    {
        // The block destroys the writing registry before load() opens another one on the same
        // file.
        platform::Registry registry(file());
        filelist::SaveColumnWidths(registry, {210, 81, 82, 83, 84});
        EXPECT_FALSE(registry.HasCurrentKey());
    }
    EXPECT_EQ(load(),
              (std::vector<std::pair<int, int>>{{0, 210}, {1, 81}, {2, 82}, {3, 83}, {4, 84}}));
}

TEST_F(ColumnWidthsTest, ABadValueEndsTheLoadingThere) {
    // Values are read in the order they were written. In the first case column 1 gets 90, then 7
    // lies outside columns 0 to 4 and ends the loading, so the valid 70 for column 2 is never
    // applied. A width that is no number, a name that is no number and a negative column end it in
    // the same way.
    struct Case {
        std::vector<std::pair<std::string, std::string>> values;
        std::vector<std::pair<int, int>> loaded;
    } cases[] = {
        {{{"1", "90"}, {"7", "50"}, {"2", "70"}}, {{1, 90}}},
        {{{"3", "wide"}, {"0", "10"}}, {}},
        {{{"4", "60"}, {"x", "10"}, {"0", "10"}}, {{4, 60}}},
        {{{"-1", "60"}}, {}},
    };
    for (const Case& c : cases) {
        // Without this the values of the case before would still be in the file and be loaded too.
        std::filesystem::remove(file());
        store(c.values);
        EXPECT_EQ(load(), c.loaded);
    }
}

TEST(WaitPopup, ShowsCentredOnItsOwnerAndAClickClosesIt) {
    QMainWindow owner;
    owner.resize(600, 400);
    auto* popup = new filelist::WaitPopup(&owner);
    EXPECT_FALSE(popup->isVisible());
    popup->showCentred(/*paintNow=*/true);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->objectName(), QStringLiteral("Form11"));
    auto* label = popup->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Scanning . . ."));
    EXPECT_EQ(popup->size(), QSize(193, 64));
    EXPECT_EQ(popup->findChild<QLabel*>(QStringLiteral("Image1"))->size(), QSize(44, 34));
    // Centres are whole pixels, so a rounding difference of one pixel in each direction is
    // allowed.
    EXPECT_LE((popup->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
              2);

    popup->showProgress(120, 1840);
    auto* progress = popup->findChild<QLabel*>(QStringLiteral("Label2"));
    EXPECT_EQ(progress->text(), QStringLiteral("120 / 1840"));
    popup->close();
    EXPECT_FALSE(popup->isVisible());
    // Shown again, the same popup starts with an empty progress line.
    popup->showCentred(/*paintNow=*/false);
    EXPECT_TRUE(progress->text().isEmpty());
    // Showing it a second time must not have added another popup to the owner.
    EXPECT_EQ(owner.findChildren<filelist::WaitPopup*>().size(), 1);

    // The click lands on the label, a child of the popup, and must still close the popup.
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
}

}  // namespace
