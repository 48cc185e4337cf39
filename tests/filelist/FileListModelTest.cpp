// The virtual file-list model: the model rules, rows asked only when shown in
// each of the four view styles, type-ahead through the views, the arrows.

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <set>

#include "FileListTestSupport.h"
#include "filelist/FileListModel.h"
#include "filelist/ListViewControl.h"

namespace {

using filelist::FileListModel;
using filelist::ListItem;

// A source of numbered rows that records which rows were announced.
struct CountingSource {
    // A set, so a row announced twice counts once and size() gives the number of distinct rows
    // asked for.
    std::set<int> hinted;
    int itemCalls = 0;
    // A row past the end of names gets the caption "file" plus its number, so a test may leave
    // this empty and still have any number of rows.
    std::vector<std::string> names;

    // The three callbacks capture this, so the CountingSource must stay in place and outlive the
    // model; each test declares it before the model for that reason.
    FileListModel::Source source() {
        FileListModel::Source s;
        s.dataHint = [this](int first, int last) {
            for (int row = first; row <= last; ++row) {
                hinted.insert(row);
            }
        };
        s.itemData = [this](int row, bool details) {
            ++itemCalls;
            ListItem item;
            item.caption =
                row < static_cast<int>(names.size()) ? names[row] : "file" + std::to_string(row);
            // The four texts fill the model's columns 1 to 4, since column 0 is the caption. They
            // are handed over only when details are asked for.
            if (details) {
                item.columns = {"1KB", "Type", "", "A"};
            }
            return item;
        };
        s.findItem = [this](const QString& text, int start, bool wrap) -> std::optional<int> {
            int count = static_cast<int>(names.size());
            // The start row itself is tested first. Counting the rows looked at, not the row
            // number, ends a wrapping search after one full round; with no names the body never
            // runs and nothing is found.
            for (int looked = 0, row = start; looked < count; ++looked) {
                if (QString::fromStdString(names[row]).startsWith(text, Qt::CaseInsensitive)) {
                    return row;
                }
                if (++row == count) {
                    if (!wrap) {
                        return std::nullopt;
                    }
                    row = 0;
                }
            }
            return std::nullopt;
        };
        return s;
    }
};

TEST(FileListModel, KeepsTheModelRules) {
    CountingSource rows;
    FileListModel model(rows.source());
    // Attached before the first setItemCount, so that the change from 0 to 20 rows and back is
    // checked too. In Fatal mode a broken model rule aborts the test program.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setItemCount(20);
    EXPECT_EQ(model.rowCount(), 20);
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QStringLiteral("file3"));
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("1KB"));
    EXPECT_EQ(model.data(model.index(3, 4)).toString(), QStringLiteral("A"));
    // The mask drops the vertical flags, so the comparisons below hold whichever vertical
    // alignment the model adds.
    auto alignment = [&](int column) {
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(1), Qt::AlignRight);
    EXPECT_EQ(alignment(4), Qt::AlignRight);
    EXPECT_EQ(alignment(2), Qt::AlignLeft);
    model.setItemCount(0);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(FileListModel, ViewsAskOnlyForTheRowsTheyShowInEveryStyle) {
    constexpr int kRows = 100000;
    for (filelist::ViewStyle style : {filelist::ViewStyle::Icon, filelist::ViewStyle::SmallIcon,
                                      filelist::ViewStyle::List, filelist::ViewStyle::Report}) {
        CountingSource rows;
        FileListModel model(rows.source());
        filelist::ListViewControl view;
        for (int column = 0; column < 5; ++column) {
            view.addColumn(QStringLiteral("c%1").arg(column), 80, Qt::AlignLeft);
        }
        view.setSourceModel(&model);
        view.setViewStyle(style);
        view.resize(500, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // The rows arrive only once the window is exposed, so the announcements come from a view
        // that has its real size and can paint.
        model.setItemCount(kRows);
        QCoreApplication::processEvents();
        view.repaint();
        const size_t shown = rows.hinted.size();
        EXPECT_GT(shown, 0u) << static_cast<int>(style);
        // The bound is loose because the styles fit different numbers of rows into 500 x 300, yet
        // it is far below the 100000 rows that a view asking for everything would announce.
        EXPECT_LT(shown, 400u) << static_cast<int>(style);

        // Forgets the rows of the first screen, so the second count covers only what scrolling to
        // the end asks for.
        rows.hinted.clear();
        QAbstractItemView* current = view.currentView();
        current->scrollToBottom();
        QCoreApplication::processEvents();
        current->viewport()->repaint();
        EXPECT_LT(rows.hinted.size(), 400u) << static_cast<int>(style);
        // Row 99999 must be among them, which shows that the scroll really reached the end and the
        // low count is not just a view that stood still.
        EXPECT_TRUE(rows.hinted.count(kRows - 1)) << static_cast<int>(style);
        view.hide();
    }
}

TEST(FileListModel, TypeAheadGoesThroughTheSource) {
    CountingSource rows;
    rows.names = {"alpha", "Notepad.exe", "beta", "notes"};
    FileListModel model(rows.source());
    model.setItemCount(4);
    auto found = [&](int start, Qt::MatchFlags flags) {
        QModelIndexList hits =
            model.match(model.index(start, 0), Qt::DisplayRole, QStringLiteral("NO"), 1, flags);
        return hits.isEmpty() ? -1 : hits.front().row();
    };
    // "NO" finds "Notepad.exe" at row 1 despite the case; from row 2, "beta" fails and "notes" at
    // row 3 is the hit.
    EXPECT_EQ(found(0, Qt::MatchStartsWith | Qt::MatchWrap), 1);
    EXPECT_EQ(found(2, Qt::MatchStartsWith), 3);
    // No row is called exactly "NO", yet row 3 is found: an exact match also goes through the
    // source's prefix search.
    EXPECT_EQ(found(2, Qt::MatchExactly | Qt::MatchWrap), 3);
    // A search for text inside a name is not passed off as a prefix search: it gives no hit,
    // although row 1 would match by its beginning.
    EXPECT_EQ(found(0, Qt::MatchContains | Qt::MatchWrap), -1);

    filelist::ListViewControl view;
    view.addColumn(QStringLiteral("Name"), 200, Qt::AlignLeft);
    view.setSourceModel(&model);
    // With "beta" current, the next match downwards is "notes" at row 3; "Notepad.exe" at row 1
    // could be reached only by wrapping round.
    view.currentView()->setCurrentIndex(view.currentView()->model()->index(2, 0));
    view.currentView()->keyboardSearch(QStringLiteral("no"));
    EXPECT_EQ(view.currentView()->currentIndex().row(), 3);
}

TEST(FileListModel, HeaderArrowsReachTheHeaderThroughTheControl) {
    CountingSource rows;
    FileListModel model(rows.source());
    filelist::ListViewControl view;
    for (int column = 0; column < 5; ++column) {
        view.addColumn(QStringLiteral("c%1").arg(column), 80, Qt::AlignLeft);
    }
    view.setSourceModel(&model);
    QPixmap up(7, 7);
    up.fill(Qt::black);
    model.setHeaderArrow(1, up);
    // The header data is read from the report view's own model, not from the source model, so the
    // arrow has to pass through the control.
    QAbstractItemModel* shown = view.reportView()->model();
    EXPECT_FALSE(shown->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_TRUE(shown->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
    model.clearHeaderArrows(2);
    model.setHeaderArrow(2, up);
    // The arrow on column 1 is gone although the clearing call was given column 2.
    EXPECT_TRUE(shown->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_TRUE(model.hasHeaderArrow(2));
    // The caption given to addColumn still shows beside the arrow.
    EXPECT_EQ(shown->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("c2"));
}

}  // namespace
