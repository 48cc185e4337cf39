// Group directories and icon or cursor file directories: both group entry
// layouts, the file entry, the header checks, and entries that run past the
// data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/winres/GroupDirectory.h"
#include "support/TestFiles.h"

namespace winres {
namespace {

using Bytes = std::vector<uint8_t>;

// A directory header and room for the entries, all 0.
Bytes Directory(uint16_t reserved, uint16_t type, uint16_t count, size_t entries) {
    // The room for entries is given apart from count, so a header can claim more than the data
    // holds.
    Bytes b(6 + 14 * entries);
    pixtest::PutU16(b, 0, reserved);
    pixtest::PutU16(b, 2, type);
    pixtest::PutU16(b, 4, count);
    return b;
}

// Entry i: first and second 16-bit words (width, height, colours and reserved
// as bytes for icons, width and height for cursors), planes 1, the bit count,
// byte count 0x1234 and the identifier.
void PutEntry(Bytes& b, size_t i, uint16_t first, uint16_t second, uint16_t bitCount, uint16_t id) {
    const size_t at = 6 + 14 * i;
    // Words are stored low byte first, so an icon's first word 0x2010 becomes width 0x10 = 16 and
    // height 0x20 = 32.
    pixtest::PutU16(b, at, first);
    pixtest::PutU16(b, at + 2, second);
    pixtest::PutU16(b, at + 4, 1);
    pixtest::PutU16(b, at + 6, bitCount);
    pixtest::PutU32(b, at + 8, 0x1234);
    pixtest::PutU16(b, at + 12, id);
}

TEST(GroupDirectory, IconEntriesHoldBytesAndTheIdentifierEndsEach) {
    Bytes b = Directory(0, kIconGroupType, 1, 1);
    PutEntry(b, 0, 0x2010, 0x0004, 8, 7);  // width 16, height 32, 4 colours
    auto directory = ReadGroupDirectory(b);
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->entries.size(), 1u);
    const GroupEntry& e = directory->entries[0];
    EXPECT_EQ(e.width, 16);
    EXPECT_EQ(e.height, 32);
    EXPECT_EQ(e.colourCount, 4);
    EXPECT_EQ(e.bitCount, 8);
    EXPECT_EQ(e.bytesInRes, 0x1234u);
    EXPECT_EQ(e.id, 7);
}

// Neither side fits in a byte: read with the icon layout, 300 = 0x012C would give width 44 and
// height 1. A cursor entry has no colour count, so that field is expected to be 0.
TEST(GroupDirectory, CursorEntriesHoldSixteenBitSides) {
    Bytes b = Directory(0, kCursorGroupType, 1, 1);
    PutEntry(b, 0, 300, 600, 1, 9);
    auto directory = ReadGroupDirectory(b);
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->entries.size(), 1u);
    EXPECT_EQ(directory->entries[0].width, 300);
    EXPECT_EQ(directory->entries[0].height, 600);
    EXPECT_EQ(directory->entries[0].colourCount, 0);
    EXPECT_EQ(directory->entries[0].id, 9);
}

TEST(GroupDirectory, EntriesPastTheDataAreLeftOutAndTheCountKept) {
    Bytes b = Directory(0, kIconGroupType, 3, 2);
    PutEntry(b, 0, 0x2020, 0, 32, 1);
    PutEntry(b, 1, 0x1010, 0, 32, 2);
    // Two entries fill 6 + 2 * 14 = 34 bytes. At 33 the second lacks the high byte of its
    // identifier and must be dropped whole, while count still reports the 3 in the header.
    b.pop_back();
    auto directory = ReadGroupDirectory(b);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->count, 3);
    ASSERT_EQ(directory->entries.size(), 1u);
    EXPECT_EQ(directory->entries[0].id, 1);
}

// Each header breaks one rule: five bytes where six are needed, a reserved word other than 0, and
// a type that is neither icon nor cursor. Missing entries are no ground for refusal, as the test
// above shows.
TEST(GroupDirectory, ForeignHeadersAreRefused) {
    Bytes shortHeader = Directory(0, kIconGroupType, 1, 0);
    shortHeader.pop_back();
    for (const Bytes& b :
         {shortHeader, Directory(1, kIconGroupType, 0, 0), Directory(0, 3, 0, 0)}) {
        EXPECT_FALSE(ReadGroupDirectory(b));
    }
}

// An icon or cursor file's header and count 16-byte entries, all 0.
Bytes FileDirectoryBytes(uint16_t type, uint16_t count) {
    // The reserved word stays 0, which the reader requires.
    Bytes b(kFileDirectoryHeaderSize + kFileDirectoryEntrySize * count);
    pixtest::PutU16(b, 2, type);
    pixtest::PutU16(b, 4, count);
    return b;
}

// Works on its own copy. The argument must not be empty, since pop_back on an empty vector is
// undefined.
Bytes CutShort(Bytes b) {
    b.pop_back();
    return b;
}

TEST(FileDirectory, EntriesHoldTheImagesPlaceAfterTheirFields) {
    Bytes b = FileDirectoryBytes(kCursorGroupType, 1);
    // In an icon these last two words are planes and bit count. The reader keeps those names for a
    // cursor, so the hot spot is expected in planes and bitCount.
    const Bytes fields = {16, 32, 4, 1, 5, 0, 6, 0};  // hot spot (5, 6) of a cursor
    std::copy(fields.begin(), fields.end(), b.begin() + 6);
    pixtest::PutU32(b, 14, 0x1234);
    pixtest::PutU32(b, 18, 0x56789);
    auto directory = ReadFileDirectory(b);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->type, kCursorGroupType);
    ASSERT_TRUE(directory->complete());
    const FileEntry& e = directory->entries[0];
    EXPECT_EQ(e.width, 16);
    EXPECT_EQ(e.height, 32);
    EXPECT_EQ(e.colourCount, 4);
    EXPECT_EQ(e.reserved, 1);
    EXPECT_EQ(e.planes, 5);
    EXPECT_EQ(e.bitCount, 6);
    EXPECT_EQ(e.bytesInRes, 0x1234u);
    EXPECT_EQ(e.imageOffset, 0x56789u);
}

TEST(FileDirectory, HeadersAndEntriesPastTheData) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool read;
        // The count as the header states it; entries below is how many fit whole in the bytes. Two
        // entries less one byte leave 37 - 6 = 31 bytes, room for one entry of 16.
        uint16_t count;
        size_t entries;
    } cases[] = {
        {"icon with three images", FileDirectoryBytes(kIconGroupType, 3), true, 3, 3},
        {"count 65535, header only", {0, 0, 1, 0, 0xFF, 0xFF}, true, 65535, 0},
        {"cursor file", FileDirectoryBytes(kCursorGroupType, 1), true, 1, 1},
        {"last entry one byte short", CutShort(FileDirectoryBytes(kIconGroupType, 2)), true, 2, 1},
        {"reserved field set", {1, 0, 1, 0, 1, 0}, false, 0, 0},
        {"foreign type", {0, 0, 3, 0, 1, 0}, false, 0, 0},
        {"short header", {0, 0, 1, 0, 1}, false, 0, 0},
        {"empty", {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        auto directory = ReadFileDirectory(c.bytes);
        ASSERT_EQ(directory.has_value(), c.read) << c.name;
        if (directory) {
            EXPECT_EQ(directory->count, c.count) << c.name;
            EXPECT_EQ(directory->entries.size(), c.entries) << c.name;
            // complete() must be true exactly when every entry the header counts was read, so a
            // count of 65535 without entries is readable but incomplete.
            EXPECT_EQ(directory->complete(), c.count == c.entries) << c.name;
        }
    }
}

}  // namespace
}  // namespace winres
