// The found-icon record: its caption, its entry line and the image bytes it
// points at.

#include <gtest/gtest.h>

#include "icons/FoundIcon.h"
#include "support/FoundRecords.h"

namespace icons {
namespace {

// A caption is the file name up to its last dot, the number, then the second of the two size
// fields and the colour depth. In "/x/a|b.dll|7|0|8|16|24|3" the depth is 8 and the sizes are 16
// and 24, giving "a|b-7(24-8)". A name without a dot leaves the front empty, as "/x/abc" shows.
TEST(FoundIcon, CaptionsAndEntryLines) {
    struct Case {
        const char* entry;
        const char* caption;
    } cases[] = {
        {"/win/system32/shell32.dll|1|0|4|32|32|0", "shell32-1(32-4)"},
        {"/x/cards.icl|5|1|256|32|32|7", "cards-5(32-256)"},
        {"/x/a.ico|2|0|32|48|48|3", "a-2(48-32)"},
        {"/x/x.ico.dll|-25536|0|8|16|16|1", "x.ico--25536(16-8)"},
        {"/x/abc|0|0|8|16|16|1", "-0(16-8)"},
        {"/x.y/x.y.exe|3|0|8|32|32|9", "x.y-3(32-8)"},
        {"/x/a|b.dll|7|0|8|16|24|3", "a|b-7(24-8)"},
        // Cursor images have a C before their number.
        {"/win/user32.dll|105|2|1|32|32|4", "user32-C105(32-1)"},
        {"/x/busy.ani|0|2|8|32|32|5", "busy-C0(32-8)"},
    };
    for (const Case& c : cases) {
        // A path may hold bars itself, so the six numbers have to be told apart from the right end
        // of the line.
        const TFoundFile found = pixtest::RecordOf(c.entry);
        EXPECT_EQ(FoundFileCaption(found), c.caption) << c.entry;
        EXPECT_EQ(IconEntryOf(found), c.entry);
    }
}

TEST(FoundIcon, TheBlockLiesInsideItsSourceOrIsEmpty) {
    const std::string path = ::testing::TempDir() + "found-icon-block.bin";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("0123456789", file);
        // Closing flushes the ten bytes to disk; mapping the file before that could show it empty.
        std::fclose(file);
    }
    auto mapped = pix::MappedFile::open(path);
    ASSERT_TRUE(mapped);
    TFoundFile found;
    found.Source =
        MakeIconSource(path, std::make_shared<const pix::MappedFile>(std::move(*mapped)));
    struct Case {
        size_t offset;
        size_t size;
        const char* bytes;  // null: empty
    } cases[] = {
        {2, 3, "234"},   {0, 10, "0123456789"}, {10, 0, nullptr},
        {9, 2, nullptr}, {11, 0, nullptr},      {SIZE_MAX, 2, nullptr},
    };
    for (const Case& c : cases) {
        // A block that reaches past byte 10 is empty, not shortened: 9+2 ends at 11. SIZE_MAX+2
        // wraps round to 1, so a plain check of the sum would let it through.
        found.Offset = c.offset;
        found.Size = c.size;
        std::span<const uint8_t> block = found.Block();
        const std::string got(block.begin(), block.end());
        EXPECT_EQ(got, c.bytes != nullptr ? c.bytes : "") << c.offset << "+" << c.size;
    }
    // A record without a source still has to answer both calls.
    EXPECT_TRUE(TFoundFile().Block().empty());
    EXPECT_EQ(TFoundFile().Path(), "");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace icons
