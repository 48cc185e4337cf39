/*
 * Checks the two converters that turn resource names into UTF-8, one from UTF-16LE bytes and one
 * from code page 1252. Input that has no valid character is expected to become U+FFFD, while an
 * odd last byte is dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winres/NameText.h"

namespace {

std::string FromUtf16(const std::vector<uint8_t>& bytes) {
    return winres::detail::Utf16LeToUtf8(pix::ByteReader(bytes));
}

TEST(NameTextTest, Utf16LeToUtf8) {
    const struct {
        std::vector<uint8_t> units;
        std::string utf8;
    } cases[] = {
        {{'I', 0, 'C', 0}, "IC"},
        {{0xE4, 0x00}, "\u00E4"},
        {{0xAC, 0x20}, "\u20AC"},
        {{0x3D, 0xD8, 0x00, 0xDE}, "\U0001F600"},
        {{0x3D, 0xD8, 'A', 0}, "\uFFFDA"},  // high surrogate without its pair
        {{0x00, 0xDE, 'A', 0}, "\uFFFDA"},  // low surrogate alone
        {{'A', 0, 0x3D, 0xD8}, "A\uFFFD"},  // high surrogate at the end
        {{'A', 0, 'B'}, "A"},               // odd last byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromUtf16(c.units), c.utf8);
    }
}

TEST(NameTextTest, Cp1252ToUtf8) {
    // 0x81 has no character in this code page; from 0xA0 up, byte and code point are equal.
    const std::vector<uint8_t> ansi = {'A', 0x80, 0x81, 0x9F, 0xA0, 0xE4, 0xFF};
    EXPECT_EQ(winres::detail::Cp1252ToUtf8(pix::ByteReader(ansi)),
              "A\u20AC\uFFFD\u0178\u00A0\u00E4\u00FF");
}

}  // namespace
