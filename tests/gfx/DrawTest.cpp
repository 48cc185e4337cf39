// Icons drawn onto opaque bitmaps, icon information, and resizing bitmaps.

#include <gtest/gtest.h>

#include "platform/gfx/Gfx.h"
#include "support/ImageBlocks.h"

namespace {

using gfx::Argb;
using pixtest::DibFormat;

constexpr Argb kRed = 0xFFFF0000;

// Keeps the block's own size and passes a null result on, so callers assert before they use the
// icon.
gfx::IconPtr IconFrom(const pixtest::Bytes& block) {
    return gfx::CreateIconFromResourceEx(block, 0, 0);
}

TEST(DrawIcon, MaskIconOnRed) {
    // Row 0: opaque colours; row 1: mask 1 over black (transparent), green and
    // white (both XORed into the background).
    const Argb row0[] = {0xFF123456, 0xFF000000, 0xFFFFFFFF};
    const Argb row1[] = {0xFF000000, 0xFF00FF00, 0xFFFFFFFF};
    auto icon = IconFrom(pixtest::MakeDibBlock(
        3, 2, DibFormat::Rgb24, [&](int x, int y) { return y == 0 ? row0[x] : row1[x]; },
        [](int, int y) { return y == 1; }));
    ASSERT_NE(icon, nullptr);
    gfx::Bitmap target(3, 2, kRed);
    gfx::DrawIcon(target, *icon);
    // Where the mask bit is 0 the icon's colour replaces the background, so black here covers the
    // red.
    EXPECT_EQ(target.pixel(0, 0), 0xFF123456u);
    EXPECT_EQ(target.pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(target.pixel(2, 0), 0xFFFFFFFFu);
    // Where the mask bit is 1 the colours are XORed: black leaves red alone, green gives FF0000 ^
    // 00FF00 = FFFF00, and white inverts red to 00FFFF. The result stays opaque.
    EXPECT_EQ(target.pixel(0, 1), kRed);
    EXPECT_EQ(target.pixel(1, 1), 0xFFFFFF00u);
    EXPECT_EQ(target.pixel(2, 1), 0xFF00FFFFu);
}

TEST(DrawIcon, AlphaIconBlendsOverTheBackground) {
    const Argb pixels[] = {0x000000FF, 0xFF0000FF, 0x800000FF};
    auto icon = IconFrom(pixtest::MakeDibBlock(
        3, 1, DibFormat::Argb32, [&](int x, int) { return pixels[x]; },
        [](int, int) { return true; }));  // the mask does not matter once alpha is used
    ASSERT_NE(icon, nullptr);
    gfx::Bitmap target(3, 1, kRed);
    gfx::DrawIcon(target, *icon);
    // With alpha 0 the background stays as it was, although the pixel's colour is blue.
    EXPECT_EQ(target.pixel(0, 0), kRed);
    EXPECT_EQ(target.pixel(1, 0), 0xFF0000FFu);
    // Red keeps 255 - 128 = 127 (0x7F) and blue adds 128 (0x80).
    EXPECT_EQ(target.pixel(2, 0), 0xFF7F0080u);  // 128/255 blue over red
}

TEST(DrawIcon, ZeroAlphaThirtyTwoBitIconUsesItsMask) {
    auto icon = IconFrom(pixtest::MakeDibBlock(
        2, 1, DibFormat::Rgb32ZeroAlpha, [](int, int) { return 0xFF000000u; },
        [](int x, int) { return x == 1; }));
    ASSERT_NE(icon, nullptr);
    // Taken as real alpha, the zeros would make the whole icon invisible and pixel (0, 0) below
    // would stay red.
    EXPECT_FALSE(icon->hasAlpha());
    gfx::Bitmap target(2, 1, kRed);
    gfx::DrawIcon(target, *icon);
    EXPECT_EQ(target.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(target.pixel(1, 0), kRed);
}

TEST(DrawIcon, ClipsToTheTarget) {
    auto icon = IconFrom(
        pixtest::MakeDibBlock(4, 4, DibFormat::Rgb24, [](int, int) { return 0xFF00FF00u; }));
    ASSERT_NE(icon, nullptr);
    gfx::Bitmap small(2, 3, kRed);
    gfx::DrawIcon(small, *icon);
    // The 4 x 4 icon is larger than this target both ways, so no red may remain.
    for (Argb pixel : small.pixels()) {
        EXPECT_EQ(pixel, 0xFF00FF00u);
    }
    gfx::Bitmap large(6, 6, kRed);
    gfx::DrawIcon(large, *icon);
    // The icon is drawn at the top left, in columns and rows 0 to 3. The next column and the next
    // row keep the background.
    EXPECT_EQ(large.pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(large.pixel(4, 3), kRed);
    EXPECT_EQ(large.pixel(3, 4), kRed);
}

TEST(IconInfo, MonochromeMaskIsTwiceAsHigh) {
    auto mono = IconFrom(pixtest::MakeDibBlock(
        32, 32, DibFormat::Indexed1, [](int x, int) { return x % 2 ? 0xFFFFFFFFu : 0xFF000000u; }));
    ASSERT_NE(mono, nullptr);
    auto info = gfx::GetIconInfo(mono.get());
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->isColour);
    EXPECT_EQ(info->maskWidth, 32);
    // A monochrome icon has no colour bitmap, so its two 32-row halves, AND mask and XOR mask,
    // share one bitmap of 64 rows.
    EXPECT_EQ(info->maskHeight, 64);

    auto colour = IconFrom(
        pixtest::MakeDibBlock(48, 48, DibFormat::Indexed4, [](int, int) { return 0xFF808080u; }));
    ASSERT_NE(colour, nullptr);
    info = gfx::GetIconInfo(colour.get());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isColour);
    EXPECT_EQ(info->maskWidth, 48);
    EXPECT_EQ(info->maskHeight, 48);

    EXPECT_FALSE(gfx::GetIconInfo(nullptr));
}

TEST(Bitmap, SetSizeKeepsTopLeftAndFillsWhite) {
    gfx::Bitmap bitmap(3, 2, kRed);
    bitmap.setPixel(2, 1, 0x00123456);  // stored opaque
    EXPECT_EQ(bitmap.pixel(2, 1), 0xFF123456u);

    // Growing must keep pixels at their coordinates, not just in their order, hence the check of
    // (2, 1). The added column 3 and rows 2 and 3 become white.
    bitmap.setSize(4, 4);
    ASSERT_EQ(bitmap.width(), 4);
    ASSERT_EQ(bitmap.height(), 4);
    EXPECT_EQ(bitmap.pixel(0, 0), kRed);
    EXPECT_EQ(bitmap.pixel(2, 1), 0xFF123456u);
    EXPECT_EQ(bitmap.pixel(3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.pixel(0, 2), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.pixel(3, 3), 0xFFFFFFFFu);

    // Shrinking gives up the cut-off pixels: 3 * 2 leaves exactly 6.
    bitmap.setSize(3, 2);
    EXPECT_EQ(bitmap.pixels().size(), 6u);
    EXPECT_EQ(bitmap.pixel(2, 1), 0xFF123456u);
    bitmap.setSize(1, 1);
    EXPECT_EQ(bitmap.pixels(), std::vector<Argb>{kRed});
}

}  // namespace
