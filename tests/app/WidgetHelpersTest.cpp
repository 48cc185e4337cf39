// The small helpers every window part shares: the update lock, the selected
// rows of a view, and text between UTF-8 and QString.

#include <gtest/gtest.h>

#include <QListView>
#include <QStringListModel>
#include <QWidget>

#include "app/AppTestSupport.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SelectedRows.h"
#include "platform/ui/UpdateLock.h"

namespace {

using platform::UpdateLock;

class WidgetHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { apptest::Application(); }
};

TEST_F(WidgetHelpersTest, NestedLocksOnOneWidgetPaintAgainOnlyAfterTheOuterOne) {
    QWidget widget;
    {
        UpdateLock outer(&widget);
        {
            UpdateLock inner(&widget);
            EXPECT_FALSE(widget.updatesEnabled());
        }
        EXPECT_FALSE(widget.updatesEnabled()) << "the inner lock ended the outer one";
    }
    EXPECT_TRUE(widget.updatesEnabled());
}

// Inside a locked parent the child reports painting off without being locked
// itself; its own lock must not switch it off for good.
TEST_F(WidgetHelpersTest, ALockInsideALockedParentLeavesTheChildPainting) {
    QWidget parent;
    auto* child = new QWidget(&parent);
    {
        UpdateLock outer(&parent);
        { UpdateLock inner(child); }
        EXPECT_FALSE(child->updatesEnabled());
    }
    EXPECT_TRUE(parent.updatesEnabled());
    EXPECT_TRUE(child->updatesEnabled());
}

TEST_F(WidgetHelpersTest, ALockKeepsAWidgetSwitchedOffByItsOwnerOff) {
    QWidget widget;
    widget.setUpdatesEnabled(false);
    { UpdateLock lock(&widget); }
    EXPECT_FALSE(widget.updatesEnabled());
}

TEST_F(WidgetHelpersTest, ALockOutlivesItsWidget) {
    auto* widget = new QWidget;
    UpdateLock lock(widget);
    delete widget;
}

TEST_F(WidgetHelpersTest, SelectedRowsAreAscendingAndEachOnce) {
    QStringListModel rows(QStringList{"a", "b", "c", "d", "e", "f"});
    QListView view;
    view.setModel(&rows);
    QItemSelectionModel& selection = *view.selectionModel();
    EXPECT_TRUE(platform::SelectedRows(selection).empty());

    // Made bottom first, with overlapping ranges, as shift and control clicks
    // make them.
    selection.select(QItemSelection(rows.index(4), rows.index(5)), QItemSelectionModel::Select);
    selection.select(QItemSelection(rows.index(0), rows.index(0)), QItemSelectionModel::Select);
    selection.select(QItemSelection(rows.index(3), rows.index(4)), QItemSelectionModel::Select);
    EXPECT_EQ(platform::SelectedRows(selection), (std::vector<int>{0, 3, 4, 5}));
}

TEST_F(WidgetHelpersTest, TextCrossesBetweenUtf8AndQStringUnchanged) {
    struct Case {
        const char* name;
        std::string utf8;
        QString text;
    };
    const Case cases[] = {
        {"empty", "", QString()},
        {"German", "Geändert am", QStringLiteral("Geändert am")},
        {"beyond the basic plane", "\xF0\x9F\x98\x80", QString::fromUcs4(U"\U0001F600")},
        {"inner zero byte", std::string("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + 'b'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ToQString(c.utf8), c.text) << c.name;
        EXPECT_EQ(platform::ToUtf8(c.text), c.utf8) << c.name;
    }
    // A view of part of a text takes only that part.
    EXPECT_EQ(platform::ToQString(std::string_view("Ordner bestimmen").substr(0, 6)),
              QStringLiteral("Ordner"));
}

}  // namespace
