// The item-ID list routines on real list blocks, the allocator's bookkeeping,
// the shell's text forms and the drive list read from a mounts table.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/shell/Drives.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/ItemQueries.h"

namespace {

using platform::ItemIdListPtr;
using platform::LPCITEMIDLIST;
using platform::LPITEMIDLIST;
using platform::ConcatIDLists;
using platform::ConcatIDListsWith;
using platform::GetIDListSize;

// An item of exactly size bytes: the count, then filler data.
std::vector<uint8_t> RawItem(size_t size, uint8_t fill = 0x41) {
    // Writes the count low byte first, as the list format stores it: 20 becomes 20, 0 and 300
    // becomes 44, 1. The count includes its own two bytes, so size must be at least 2 or these
    // writes leave the vector.
    std::vector<uint8_t> item(size, fill);
    item[0] = static_cast<uint8_t>(size);
    item[1] = static_cast<uint8_t>(size >> 8);
    return item;
}

// IdListBytes reaches to the end of the allocated block, which can lie past the terminator, so the
// bytes are cut at GetIDListSize. Two lists then compare equal by content, whatever the size of
// their blocks.
std::vector<uint8_t> BytesOf(LPCITEMIDLIST list) {
    auto bytes = platform::IdListBytes(list);
    size_t size = GetIDListSize(list);
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

// Lists made in a test, freed at its end.
class Lists {
public:
    LPITEMIDLIST make(std::vector<std::vector<uint8_t>> items) {
        return keep(ItemIdListPtr(platform::CreateIdList(items)));
    }
    LPITEMIDLIST keep(ItemIdListPtr list) {
        lists_.push_back(std::move(list));
        return lists_.back().get();
    }

private:
    // The vector may move its owners when it grows, but the blocks stay where they are, so
    // pointers handed out earlier by make() and keep() remain valid.
    std::vector<ItemIdListPtr> lists_;
};

// Checks after each test that no list block leaked. The lists sit behind a unique_ptr because an
// ordinary member would be destroyed only after TearDown, when the live count has already been
// compared.
class IdListTest : public ::testing::Test {
protected:
    void SetUp() override { liveBefore_ = platform::SHGetMalloc()->LiveBlocks(); }
    void TearDown() override {
        lists_.reset();
        EXPECT_EQ(platform::SHGetMalloc()->LiveBlocks(), liveBefore_);
    }
    Lists& lists() { return *lists_; }

private:
    size_t liveBefore_ = 0;
    std::unique_ptr<Lists> lists_ = std::make_unique<Lists>();
};

TEST_F(IdListTest, ListSizes) {
    EXPECT_EQ(GetIDListSize(nullptr), 0u);
    EXPECT_EQ(GetIDListSize(lists().make({})), 2u);
    // 20 + 14 bytes of items plus the 2-byte terminator.
    EXPECT_EQ(GetIDListSize(lists().make({RawItem(20), RawItem(14)})), 36u);
}

TEST_F(IdListTest, NextItemWalksByTheCountsAndStopsAtTheTerminator) {
    LPITEMIDLIST list = lists().make({RawItem(20), RawItem(14)});
    LPCITEMIDLIST second = platform::GetNextItemID(list);
    LPCITEMIDLIST terminator = platform::GetNextItemID(second);
    // Of the 36 bytes, the first item takes 20, which leaves 14 for the second item and 2 for the
    // terminator.
    EXPECT_EQ(platform::IdListBytes(second).size(), 16u);
    EXPECT_EQ(platform::IdListBytes(terminator).size(), 2u);
    // Stepping on from the terminator returns the terminator itself, so a walk that goes one step
    // too far stays inside the block.
    EXPECT_EQ(platform::GetNextItemID(terminator), terminator);
    EXPECT_EQ(platform::GetNextItemID(nullptr), nullptr);
}

TEST_F(IdListTest, JoiningWithNoParentOrTheDesktopCopiesTheChild) {
    LPITEMIDLIST child = lists().make({RawItem(20, 0x11), RawItem(14, 0x22)});
    // A null parent and one holding just a terminator must give the same result.
    for (LPCITEMIDLIST parent : {LPCITEMIDLIST{nullptr}, LPCITEMIDLIST{lists().make({})}}) {
        LPITEMIDLIST joined = lists().keep(ConcatIDLists(parent, child));
        ASSERT_NE(joined, nullptr);
        // The result has to be a block of its own: keep() takes ownership of it, while child is
        // already owned by the same Lists object.
        EXPECT_NE(joined, child);
        EXPECT_EQ(BytesOf(joined), BytesOf(child));
    }
}

TEST_F(IdListTest, JoinPutsTheParentsItemsBeforeTheWholeChild) {
    LPITEMIDLIST parent = lists().make({RawItem(6, 0x11)});
    LPITEMIDLIST child = lists().make({RawItem(5, 0x22)});
    // The parent's terminator is dropped and the child's is kept: 6 + 5 + 2 = 13 bytes.
    std::vector<uint8_t> expected = {6, 0, 0x11, 0x11, 0x11, 0x11, 5, 0, 0x22, 0x22, 0x22, 0, 0};
    EXPECT_EQ(BytesOf(lists().keep(ConcatIDLists(parent, child))), expected);
    EXPECT_EQ(BytesOf(lists().keep(ConcatIDListsWith(platform::SHGetMalloc(), parent, child))),
              expected);
}

TEST_F(IdListTest, JoinWithAllocatorCountsNullListsAsEmpty) {
    LPITEMIDLIST child = lists().make({RawItem(5)});
    EXPECT_EQ(BytesOf(lists().keep(ConcatIDListsWith(platform::SHGetMalloc(), nullptr, child))),
              BytesOf(child));
    EXPECT_EQ(BytesOf(lists().keep(ConcatIDListsWith(platform::SHGetMalloc(), child, nullptr))),
              BytesOf(child));
    // Without an allocator there is nowhere to put the result, so two usable lists still give
    // null.
    EXPECT_EQ(ConcatIDListsWith(nullptr, child, child), nullptr);
}

// A list joined in an allocator the caller holds goes back to that allocator.
TEST_F(IdListTest, JoinedListIsFreedByItsOwnAllocator) {
    LPITEMIDLIST child = lists().make({RawItem(5)});
    // Declared outside the inner scope so that it outlives the joined list and can be asked for
    // its count after the list is gone.
    platform::Malloc own;
    {
        ItemIdListPtr joined = ConcatIDListsWith(&own, nullptr, child);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(own.LiveBlocks(), 1u);
    }
    EXPECT_EQ(own.LiveBlocks(), 0u);
}

// A count that runs past the end of its block ends the list there: nothing is
// read beyond the block and a join keeps the items before it.
TEST_F(IdListTest, DamagedCountEndsTheWalkInsideTheBlock) {
    std::vector<uint8_t> bad = RawItem(4);
    // The item now claims 200 bytes although its 4 bytes and the terminator are all that is left
    // of the block.
    bad[0] = 200;
    LPITEMIDLIST list = lists().make({RawItem(6, 0x11), bad});
    // Only the first item counts: 6 bytes plus 2 for a terminator.
    EXPECT_EQ(GetIDListSize(list), 8u);
    // Reading is stricter than measuring or joining: it yields no value here instead of the items
    // before the damage.
    EXPECT_FALSE(platform::ReadItems(list).has_value());
    LPITEMIDLIST joined = lists().keep(ConcatIDLists(nullptr, list));
    EXPECT_EQ(BytesOf(joined), (std::vector<uint8_t>{6, 0, 0x11, 0x11, 0x11, 0x11, 0, 0}));
}

TEST_F(IdListTest, AllocatedListsAreZeroFilledAndBounded) {
    LPITEMIDLIST list = lists().keep(platform::AllocIDList(64));
    ASSERT_NE(list, nullptr);
    auto bytes = platform::IdListBytes(list);
    ASSERT_EQ(bytes.size(), 64u);
    // A count of zero is the terminator, so a fresh block already reads as an empty list.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(platform::AllocIDList(platform::kMaxAllocation + 1), nullptr);
}

TEST_F(IdListTest, FreeingTwiceOrAForeignPointerDoesNothing) {
    platform::Malloc* allocator = platform::SHGetMalloc();
    size_t live = allocator->LiveBlocks();
    void* block = allocator->Alloc(8);
    EXPECT_EQ(allocator->LiveBlocks(), live + 1);
    allocator->Free(block);
    // Were the second call counted again, the live count would end below where it started.
    allocator->Free(block);
    int local = 0;
    allocator->Free(&local);
    platform::IdListFree{}(nullptr);
    EXPECT_EQ(allocator->LiveBlocks(), live);
}

TEST_F(IdListTest, OffsetNameIsReadFromTheItemListPassed) {
    auto item = platform::EncodeItem(platform::ItemKind::File, "inside.txt");
    LPITEMIDLIST list = lists().make({item});
    platform::STRRET name;
    name.uType = platform::STRRET_OFFSET;
    name.uOffset = platform::kItemNameOffset;
    // Filler that must not come back: with STRRET_OFFSET the text is taken from the list, not from
    // the record's own buffer.
    std::strcpy(name.cStr.data(), "in the record");
    EXPECT_EQ(platform::StrRetToText(list, name), "inside.txt");
    // An offset beyond this short list gives empty text rather than a read outside the block.
    name.uOffset = 1000;
    EXPECT_EQ(platform::StrRetToText(list, name), "");
}

TEST_F(IdListTest, NamesInEachForm) {
    // "\xff" is no UTF-8: it must survive the trip through the wide form.
    const std::string text = "Gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80 \xff";
    platform::STRRET name;
    platform::SetStrRetText(name, text);
    EXPECT_EQ(name.uType, platform::STRRET_CSTR);
    EXPECT_EQ(platform::StrRetToText(nullptr, name), text);

    const std::string longText = std::string(300, 'x') + text;
    // 300 more characters no longer fit the record's fixed buffer, so the setter switches to the
    // wide form by itself.
    platform::SetStrRetText(name, longText);
    EXPECT_EQ(name.uType, platform::STRRET_WSTR);
    EXPECT_EQ(platform::StrRetToText(nullptr, name), longText);

    // A type that is none of the known forms reads as empty text.
    name.uType = 7;
    EXPECT_EQ(platform::StrRetToText(nullptr, name), "");
}

TEST(DrivesTest, RootFirstThenVolumesInMountOrder) {
    // The table mixes the cases: the root comes third but must be listed first, \040 stands for a
    // space, and the repeated USB line counts once. /home and /proc are left out, as are /mnt
    // itself and /media2/x, which merely begins like /media. The last line lacks the fields of an
    // entry and is skipped.
    const char* mounts =
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/me/USB\\040Stick vfat rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"
        "/dev/sdc1 /run/media/me/disk ext4 rw 0 0\n"
        "server:/x /mnt/share nfs rw 0 0\n"
        "/dev/sdb1 /media/me/USB\\040Stick vfat rw 0 0\n"
        "tmpfs /mnt tmpfs rw 0 0\n"
        "tmpfs /media2/x tmpfs rw 0 0\n"
        "broken-line\n";
    EXPECT_EQ(
        platform::DriveRootsFromMounts(mounts),
        (std::vector<std::string>{"/", "/media/me/USB Stick", "/run/media/me/disk", "/mnt/share"}));
    // The root is listed even when the table names no mount at all.
    EXPECT_EQ(platform::DriveRootsFromMounts(""), std::vector<std::string>{"/"});
}

}  // namespace
