/*
 * Checks the bounds and byte order of pix::ByteReader over one shared eight-byte buffer. A read
 * out of range shows as a result without a value. One test walks a table of offsets and widths
 * around the end, the next compares decoded numbers, and the last cuts slices and reads through
 * one of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "base/ByteReader.h"

namespace {

// Each byte is its offset plus one, so an expected value shows which bytes were read and in what
// order.
const std::vector<uint8_t> kBytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};

struct FieldCase {
    const char* name;
    size_t offset;
    size_t width;
    bool fits;
};

TEST(ByteReader, FieldsFitUpToTheLastByteAndNoFurther) {
    // In the last row, max - 1 plus a width of 4 wraps round to 2, which a plain sum would take as
    // inside the eight bytes.
    const FieldCase cases[] = {
        {"u8 on the last byte", 7, 1, true},
        {"u8 one past the end", 8, 1, false},
        {"u16 ending exactly at the end", 6, 2, true},
        {"u16 one byte past", 7, 2, false},
        {"u32 ending exactly at the end", 4, 4, true},
        {"u32 one byte past", 5, 4, false},
        {"offset far past the end", 1000, 1, false},
        {"offset near the top of size_t", std::numeric_limits<size_t>::max() - 1, 4, false},
    };
    pix::ByteReader reader(kBytes);
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool read = false;
        switch (c.width) {
            case 1:
                read = reader.u8(c.offset).has_value();
                break;
            case 2:
                read = reader.u16(c.offset).has_value();
                break;
            case 4:
                read = reader.u32(c.offset).has_value() && reader.u32be(c.offset).has_value();
                break;
        }
        EXPECT_EQ(read, c.fits);
    }
}

TEST(ByteReader, ReadsLittleAndBigEndian) {
    pix::ByteReader reader(kBytes);
    EXPECT_EQ(reader.u16(0), 0x0201);
    EXPECT_EQ(reader.u32(4), 0x08070605u);
    EXPECT_EQ(reader.u32be(4), 0x05060708u);
    const std::vector<uint8_t> negative = {0xfe, 0xff, 0xff, 0xff};
    EXPECT_EQ(pix::ByteReader(negative).i32(0), -2);
}

TEST(ByteReader, SlicesCannotOverflowOrReachPastTheEnd) {
    pix::ByteReader reader(kBytes);
    const size_t huge = std::numeric_limits<size_t>::max();
    EXPECT_TRUE(reader.slice(8, 0).has_value());
    EXPECT_FALSE(reader.slice(9, 0).has_value());
    EXPECT_FALSE(reader.slice(4, 5).has_value());
    // 2 + huge wraps to 1, as does huge + 2 below, so comparing that sum with the size would
    // accept both.
    EXPECT_FALSE(reader.slice(2, huge).has_value());
    EXPECT_FALSE(reader.slice(huge, 2).has_value());
    EXPECT_FALSE(reader.from(9).has_value());

    auto tail = reader.slice(6, 2);
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(tail->u16(0), 0x0807);
    EXPECT_FALSE(tail->u8(2).has_value());  // the slice's end, not the data's
}

}  // namespace
