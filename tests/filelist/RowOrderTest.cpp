// The order of the rows for each column and direction.

#include <QDateTime>
#include <QLocale>

#include "FileListTestSupport.h"
#include "filelist/RowOrder.h"
#include "filelist/RowTexts.h"

namespace {

using filelist::SortOrder;

// Checks how SortFolderItems and CompareRows order file rows by columns 0 to 4 in both directions.
// Real files are made first, their folder is bound and ListFolderObjects fills rows_ from it. The
// tests then overwrite size, type, attributes or date text in the rows, so the order does not hang
// on what the disk reports for them. Sorting works in place on rows_, which the helpers of the
// fixture share.
struct RowFacts {
    const char* name;
    uint32_t sizeKB;
    const char* type;
    int day;  // of January 2020; 0: no date
    uint32_t attributes;
};

// Rows with the given facts, named in a folder on disk so that the name
// column can ask the folder's own order.
class RowOrderTest : public ::testing::Test {
protected:
    // Facts reach their row by an exact match on DisplayName, so the names in one call must
    // differ. A fact whose name was not listed changes nothing and raises no error.
    void make(std::initializer_list<RowFacts> facts) {
        for (const RowFacts& f : facts) {
            folder_.file(f.name);
        }
        bound_ = std::make_unique<filelisttest::BoundFolder>(folder_.path());
        rows_.items = filelist::ListFolderObjects(bound_->folder(), bound_->pidl(),
                                                  filelist::FilterRule{}, 1);
        for (auto& row : rows_.items) {
            for (const RowFacts& f : facts) {
                if (row->DisplayName == f.name) {
                    row->SizeKB = f.sizeKB;
                    row->TypeName = f.type;
                    row->Attributes = f.attributes;
                    row->ModifiedText = f.day == 0 ? std::string() : dateText(f.day);
                }
            }
        }
    }

    // Takes a day from 1 to 31, read as ten o'clock local time. The text comes from ModifiedText
    // itself, so a test needs no date format of its own.
    static std::string dateText(int day) {
        QDateTime time(QDate(2020, 1, day), QTime(10, 0, 0));
        return filelist::ModifiedText(std::chrono::system_clock::time_point(
            std::chrono::milliseconds(time.toMSecsSinceEpoch())));
    }

    const filelist::PShellItem& row(const std::string& name) const {
        for (const auto& item : rows_.items) {
            if (item->DisplayName == name) {
                return *item;
            }
        }
        throw std::runtime_error("no row " + name);
    }

    // Each call starts from the order the last one left. The expected orders hold all the same,
    // because the three rows of that test never tie in a column.
    std::vector<std::string> sorted(int column, bool descending) {
        filelist::SortFolderItems(rows_.items, SortOrder{column, descending});
        return filelisttest::DisplayNames(rows_.items);
    }

    filelisttest::Folder folder_;
    std::unique_ptr<filelisttest::BoundFolder> bound_;
    filelisttest::Rows rows_;
};

TEST_F(RowOrderTest, EachColumnInBothDirections) {
    constexpr uint32_t R = platform::FILE_ATTRIBUTE_READONLY;
    constexpr uint32_t A = platform::FILE_ATTRIBUTE_ARCHIVE;
    // The attribute values are 0x20, 0x1 and 0x21, so column 4 ascending gives c, b10, B2.
    make({{"b10", 3, "zeta", 3, A}, {"B2", 1, "Alpha", 1, R}, {"c", 2, "beta", 2, R | A}});
    using V = std::vector<std::string>;
    struct Case {
        int column;
        bool descending;
        V order;
    } cases[] = {
        {0, false, {"B2", "b10", "c"}},  // the folder's natural order
        {0, true, {"c", "b10", "B2"}},
        {1, false, {"B2", "c", "b10"}},
        {1, true, {"b10", "c", "B2"}},
        {2, false, {"B2", "c", "b10"}},  // type names without regard to case
        {2, true, {"b10", "c", "B2"}},
        {3, false, {"B2", "c", "b10"}},
        {3, true, {"b10", "c", "B2"}},
        // Attributes run the other way: larger values first while ascending.
        {4, false, {"c", "b10", "B2"}},
        {4, true, {"B2", "b10", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted(c.column, c.descending), c.order)
            << "column " << c.column << (c.descending ? " descending" : " ascending");
    }
}

TEST_F(RowOrderTest, CompareRowsGivesSignsForEachRule) {
    make({{"a", 5, "TEXT", 2, platform::FILE_ATTRIBUTE_ARCHIVE},
          {"b", 7, "text", 1, platform::FILE_ATTRIBUTE_READONLY}});
    const filelist::PShellItem& a = row("a");
    const filelist::PShellItem& b = row("b");
    // For names only the sign is checked; the other columns must give exactly -1, 0 or 1.
    EXPECT_LT(filelist::CompareRows(a, b, {0, false}), 0);
    EXPECT_GT(filelist::CompareRows(a, b, {0, true}), 0);
    EXPECT_EQ(filelist::CompareRows(a, b, {1, false}), -1);
    EXPECT_EQ(filelist::CompareRows(a, b, {1, true}), 1);
    // TEXT and text differ in case alone and so count as equal.
    EXPECT_EQ(filelist::CompareRows(a, b, {2, false}), 0);
    EXPECT_EQ(filelist::CompareRows(a, b, {3, false}), 1);
    EXPECT_EQ(filelist::CompareRows(a, b, {3, true}), -1);
    EXPECT_EQ(filelist::CompareRows(a, b, {4, false}), -1);  // 0x20 before 0x1
    EXPECT_EQ(filelist::CompareRows(a, b, {4, true}), 1);
}

// An undated row equals every row while dated rows still differ, so equality does not carry over:
// f1 (day 2) equals f0 (undated), which equals f2 (day 3), yet day 2 comes before day 3. std::sort
// may not be given such an order, so the test asks only that sorting ends with all 200 rows, not
// where they stand.
TEST_F(RowOrderTest, RowsWithoutADateEqualEveryRowAndTheSortStillEnds) {
    std::vector<RowFacts> facts;
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        names.push_back("f" + std::to_string(i));
    }
    // A second loop, because facts keeps pointers into names; a names vector still growing would
    // move its strings and leave them dangling.
    for (int i = 0; i < 200; ++i) {
        facts.push_back({names[i].c_str(), 1, "t", i % 3 == 0 ? 0 : 1 + i % 28, 0});
    }
    for (const RowFacts& f : facts) {
        folder_.file(f.name);
    }
    bound_ = std::make_unique<filelisttest::BoundFolder>(folder_.path());
    rows_.items =
        filelist::ListFolderObjects(bound_->folder(), bound_->pidl(), filelist::FilterRule{}, 1);
    for (auto& row : rows_.items) {
        // The number comes from the name, not from the place in the list: f17 gives 17 % 3 = 2, so
        // it is dated, on day 1 + 17 = 18.
        int i = std::stoi(row->DisplayName.substr(1));
        row->ModifiedText = i % 3 == 0 ? std::string() : dateText(1 + i % 28);
    }
    const filelist::PShellItem& undated = **std::find_if(
        rows_.items.begin(), rows_.items.end(), [](auto& r) { return r->ModifiedText.empty(); });
    for (const auto& row : rows_.items) {
        EXPECT_EQ(filelist::CompareRows(undated, *row, {3, false}), 0);
    }
    for (bool descending : {false, true}) {
        filelist::SortFolderItems(rows_.items, {3, descending});
        EXPECT_EQ(rows_.items.size(), 200u);
    }
}

}  // namespace
