// Icon image blocks of every kind made into icons: the pixels, the mask and the
// flags must come out exactly as the block stores them.

#include <gtest/gtest.h>

#include "platform/gfx/Gfx.h"
#include "support/ImageBlocks.h"

namespace {

using gfx::Argb;
using pixtest::Bytes;
using pixtest::DibFormat;
using pixtest::MakeDibBlock;
using pixtest::PngFormat;

constexpr int kWidth = 33;  // crosses a 32-bit word in every row, mask rows included
constexpr int kHeight = 4;

// Marks every third pixel and shifts by one from row to row, so a mask read with its rows upside
// down or its bits reversed does not match.
bool Diagonals(int x, int y) {
    return (x + y) % 3 == 0;
}

// A repeating pattern over the given colours.
pixtest::PixelFn Pattern(std::vector<Argb> colours) {
    // The colours are captured by value, so the function stays usable after the caller's list is
    // gone. The list must not be empty, because its size is the divisor. With three colours, row 1
    // starts at colour 2 and row 2 at colour 1; with two, every row is the same.
    return [colours](int x, int y) { return colours[(x + 2 * y) % colours.size()]; };
}

// A failed ASSERT leaves this function, not the calling test, and stops at the first wrong pixel
// instead of reporting up to 132. Without a mask, every mask bit must be clear.
void ExpectPixels(const gfx::Icon& icon, const pixtest::PixelFn& expected, bool withMask) {
    ASSERT_EQ(icon.width(), kWidth);
    ASSERT_EQ(icon.height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(icon.pixel(x, y), expected(x, y)) << "at " << x << "," << y;
            ASSERT_EQ(icon.transparentMaskBit(x, y), withMask && Diagonals(x, y))
                << "at " << x << "," << y;
        }
    }
}

struct DibCase {
    const char* name;
    DibFormat format;
    std::vector<Argb> colours;  // exactly representable in the format
    // The expected answer for the whole icon, which does not follow from the bit depth: of the two
    // 32-bit cases, the one with zero alpha expects false.
    bool hasAlpha;
};

class DibDecode : public ::testing::TestWithParam<DibCase> {};

TEST_P(DibDecode, GivesStoredPixelsAndMask) {
    const DibCase& c = GetParam();
    auto pixels = Pattern(c.colours);
    // The same function fills the block and later gives the expected pixels, so the colours must
    // survive the format without rounding.
    Bytes block = MakeDibBlock(kWidth, kHeight, c.format, pixels, Diagonals);
    auto icon = gfx::CreateIconFromResourceEx(block, 0, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->hasAlpha(), c.hasAlpha);
    EXPECT_EQ(icon->isMonochrome(), c.format == DibFormat::Indexed1);
    ExpectPixels(*icon, pixels, true);
}

// Indexed4 takes the first five, the cases with 8, 24 or 32 bits take all eight. The last three
// have byte values that 5 or 6 bits per channel cannot all hold, so the 16-bit cases list their
// own.
const Argb kOpaqueColours[] = {0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00,
                               0xFF0000FF, 0xFF123456, 0xFFFEDCBA, 0xFF808080};

// Argb32 expects 0x00FF0000 to come back with its red intact: colours are kept as stored, neither
// multiplied by alpha nor cleared where alpha is 0.
INSTANTIATE_TEST_SUITE_P(
    EveryBitDepth, DibDecode,
    ::testing::Values(
        DibCase{"Indexed1", DibFormat::Indexed1, {0xFF000000, 0xFFFFFFFF}, false},
        DibCase{"Indexed4", DibFormat::Indexed4, {kOpaqueColours, kOpaqueColours + 5}, false},
        DibCase{"Indexed8", DibFormat::Indexed8, {kOpaqueColours, kOpaqueColours + 8}, false},
        // 5 bits of 0x84 (16) widen back to 0x84; 6 bits of 0x82 (32) to 0x82.
        DibCase{
            "Rgb555", DibFormat::Rgb555, {0xFF000000, 0xFFFFFFFF, 0xFF848484, 0xFFFF0084}, false},
        DibCase{"Bitfields565",
                DibFormat::Bitfields565,
                {0xFF000000, 0xFFFFFFFF, 0xFF848284, 0xFF00FF84},
                false},
        DibCase{"Rgb24", DibFormat::Rgb24, {kOpaqueColours, kOpaqueColours + 8}, false},
        DibCase{"Rgb32ZeroAlpha",
                DibFormat::Rgb32ZeroAlpha,
                {kOpaqueColours, kOpaqueColours + 8},
                false},
        DibCase{
            "Argb32", DibFormat::Argb32, {0x00FF0000, 0x80123456, 0xFF00FF00, 0x01FFFFFF}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DibDecode, ThirtyTwoBitsWithoutMaskUseAnEmptyMask) {
    // Some writers leave out the mask of 32-bit images, whose alpha decides.
    auto pixels = Pattern({0x80FF0000, 0xFF0000FF});
    Bytes block = MakeDibBlock(kWidth, kHeight, DibFormat::Argb32, pixels, Diagonals);
    block.resize(block.size() - 4 * kHeight);  // mask rows are 8 bytes: cut exactly one half
    // Half a mask counts as truncation. Leaving the mask out is accepted only when it is missing
    // as a whole.
    EXPECT_EQ(gfx::CreateIconFromResourceEx(block, 0, 0), nullptr);
    // Removes the other 16 of the mask's 32 bytes, so the block ends right after the colour rows.
    block.resize(block.size() - 4 * kHeight);
    auto icon = gfx::CreateIconFromResourceEx(block, 0, 0);
    ASSERT_NE(icon, nullptr);
    ExpectPixels(*icon, pixels, false);
}

TEST(DibDecode, ShortColourTableFromClrUsed) {
    auto pixels = Pattern({0xFF112233, 0xFF445566, 0xFF778899});
    Bytes block = MakeDibBlock(kWidth, kHeight, DibFormat::Indexed8, pixels, Diagonals);
    // Keep 3 of the 256 table entries and say so in biClrUsed.
    const size_t table = pixtest::dib::kHeaderSize;
    // Takes out entries 3 to 255, 1012 bytes, so the pixel rows now start at byte 40 + 12 = 52.
    block.erase(block.begin() + table + 3 * 4, block.begin() + table + 256 * 4);
    // A count of 0 stands for the full 256 entries at 8 bits. Without this line the pixel rows
    // would be read as part of the table.
    pixtest::PutU32(block, pixtest::dib::kClrUsed, 3);
    auto icon = gfx::CreateIconFromResourceEx(block, 0, 0);
    ASSERT_NE(icon, nullptr);
    ExpectPixels(*icon, pixels, true);
}

TEST(DibDecode, LongerHeaderMovesTheColourTable) {
    auto pixels = Pattern({0xFF112233, 0xFF445566, 0xFF778899});
    Bytes block = MakeDibBlock(kWidth, kHeight, DibFormat::Indexed4, pixels, Diagonals);
    // A BITMAPV4HEADER is 108 bytes; the table follows it.
    block.insert(block.begin() + pixtest::dib::kHeaderSize, 68, 0xEE);
    // The 68 bytes put in after the 40-byte header make 108. The reader has to find the table
    // through this field; a fixed 40 would take the 0xEE filler for colours.
    pixtest::PutU32(block, pixtest::dib::kSize, 108);
    auto icon = gfx::CreateIconFromResourceEx(block, 0, 0);
    ASSERT_NE(icon, nullptr);
    ExpectPixels(*icon, pixels, true);
}

TEST(DibDecode, BitfieldsWith555Masks) {
    auto pixels = Pattern({0xFF000000, 0xFFFFFFFF, 0xFF848484, 0xFFFF0084});
    Bytes block = MakeDibBlock(kWidth, kHeight, DibFormat::Rgb555, pixels, Diagonals);
    Bytes masks(12);
    // Red, green and blue masks in that order, 5 bits each: bits 10 to 14, 5 to 9 and 0 to 4. They
    // describe the layout the Rgb555 rows already have, so the pixel data stays untouched.
    pixtest::PutU32(masks, 0, 0x7C00);
    pixtest::PutU32(masks, 4, 0x03E0);
    pixtest::PutU32(masks, 8, 0x001F);
    block.insert(block.begin() + pixtest::dib::kHeaderSize, masks.begin(), masks.end());
    // Compression 3 (BI_BITFIELDS) announces the masks. Without it, their 12 bytes would be taken
    // for the first pixels.
    pixtest::PutU32(block, pixtest::dib::kCompression, 3);
    auto icon = gfx::CreateIconFromResourceEx(block, 0, 0);
    ASSERT_NE(icon, nullptr);
    ExpectPixels(*icon, pixels, true);
}

TEST(DibDecode, HeaderFields) {
    Bytes block = MakeDibBlock(48, 48, DibFormat::Indexed4, Pattern({0xFF000000}));
    auto header = gfx::ReadDibHeader(block);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->size, 40u);
    EXPECT_EQ(header->width, 48);
    // The header stores the height of image and mask together, so 48 rows are given as 96.
    EXPECT_EQ(header->height, 96);
    EXPECT_EQ(header->planes, 1);
    EXPECT_EQ(header->bitCount, 4);
    EXPECT_EQ(header->compression, 0u);
    EXPECT_FALSE(gfx::IsPngBlock(block));
    EXPECT_FALSE(gfx::ReadPngHeader(block));
}

struct PngCase {
    const char* name;
    PngFormat format;
    // Describes the stored pixel, not the decoded one: palette and gray images give 8 although
    // their icons hold full Argb values.
    int bitsPerPixel;
    std::vector<Argb> colours;  // as they come back: gray repeats red, RGB is opaque
};

class PngDecode : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngDecode, GivesRgbaPixels) {
    const PngCase& c = GetParam();
    auto pixels = Pattern(c.colours);
    Bytes block = pixtest::MakePngBlock(kWidth, kHeight, pixels, c.format);
    ASSERT_TRUE(gfx::IsPngBlock(block));
    auto header = gfx::ReadPngHeader(block);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, static_cast<uint32_t>(kWidth));
    EXPECT_EQ(header->height, static_cast<uint32_t>(kHeight));
    EXPECT_EQ(header->bitsPerPixel, c.bitsPerPixel);
    EXPECT_FALSE(gfx::ReadDibHeader(block));

    auto icon = gfx::CreateIconFromResourceEx(block, 0, 0);
    ASSERT_NE(icon, nullptr);
    // Holds for each colour type here, including RGB and gray images, which store no alpha of
    // their own.
    EXPECT_TRUE(icon->hasAlpha());
    EXPECT_FALSE(icon->isMonochrome());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            ASSERT_EQ(icon->pixel(x, y), pixels(x, y)) << x << "," << y;
            // The mask follows alpha, for code that needs a 1-bit mask.
            ASSERT_EQ(icon->transparentMaskBit(x, y), (pixels(x, y) >> 24) < 128);
        }
    }
}

// In the Rgba case, alpha 0x7F and 0x80 stand on either side of the mask's threshold of 128: the
// first is masked as transparent, the second is not.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngDecode,
    ::testing::Values(
        PngCase{"Rgba", PngFormat::Rgba, 32, {0x00FF0000, 0x7F123456, 0x80FFFFFF, 0xFF00FF00}},
        PngCase{"Rgb", PngFormat::Rgb, 24, {0xFF123456, 0xFF000000, 0xFFFFFFFF}},
        PngCase{"PaletteWithTransparency",
                PngFormat::Palette,
                8,
                {0x00000000, 0xFF123456, 0x40ABCDEF, 0xFFFFFFFF}},
        PngCase{"Gray", PngFormat::Gray, 8, {0xFF000000, 0xFF7F7F7F, 0xFFFFFFFF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CreateIcon, DesiredSizeScalesAndZeroKeepsOwnSize) {
    // One flat colour, so whichever source pixels the scaling picks or mixes, the result must be
    // that same colour.
    Bytes block = MakeDibBlock(32, 32, DibFormat::Rgb24, Pattern({0xFF336699}));
    auto own = gfx::CreateIconFromResourceEx(block, 0, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->width(), 32);
    EXPECT_EQ(own->height(), 32);
    auto small = gfx::CreateIconFromResourceEx(block, 16, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width(), 16);
    EXPECT_EQ(small->height(), 16);
    EXPECT_EQ(small->pixel(7, 9), 0xFF336699u);
    // One negative side is enough for a refusal, even when the other is valid.
    EXPECT_EQ(gfx::CreateIconFromResourceEx(block, -1, 16), nullptr);
}

}  // namespace
