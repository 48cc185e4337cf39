// Icons drawn at their own size on a solid colour.

#include <gtest/gtest.h>

#include "icons/IconRender.h"
#include "support/ImageBlocks.h"

namespace icons {
namespace {

using pixtest::DibFormat;

// ColorRef keeps red in bits 0 to 7 while Argb keeps it in bits 16 to 23, so 255 here has to come
// out as 0xFFFF0000 in a rendered bitmap.
constexpr gfx::ColorRef kRed = 255;  // red in the low byte

// The first four columns are black and the others opaque green, so the column of a pixel tells
// which colour the drawing started from.
gfx::IconPtr MakeIcon(int size, DibFormat format, pixtest::MaskFn mask = {}) {
    auto block = pixtest::MakeDibBlock(
        size, size, format, [](int x, int) { return x < 4 ? 0xFF000000u : 0xFF00FF00u; },
        std::move(mask));
    return gfx::CreateIconFromResourceEx(block, 0, 0);
}

// The left four columns are transparent (black under a set mask bit).
bool LeftColumns(int x, int) {
    return x < 4;
}

TEST(RenderIconToBitmap, TransparentPixelsTakeTheBackground) {
    // White reads the same with red and blue swapped; the red case is the one that would show a
    // wrong byte order.
    struct Case {
        int size;
        gfx::ColorRef background;
        gfx::Argb expected;
    } cases[] = {{16, gfx::kWhite, 0xFFFFFFFF}, {48, kRed, 0xFFFF0000}};
    for (const Case& c : cases) {
        // Rgb24 stores no alpha, so the mask alone decides here which pixels let the background
        // through.
        auto icon = MakeIcon(c.size, DibFormat::Rgb24, LeftColumns);
        auto bitmap = RenderIconToBitmap(icon.get(), c.background);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width(), c.size);
        EXPECT_EQ(bitmap->height(), c.size);
        EXPECT_EQ(bitmap->pixel(0, 0), c.expected);
        EXPECT_EQ(bitmap->pixel(c.size - 1, c.size - 1), 0xFF00FF00u);
    }
}

TEST(RenderIconToBitmap, AlphaIsBlendedOverTheBackground) {
    auto block = pixtest::MakeDibBlock(8, 8, DibFormat::Argb32,
                                       [](int x, int) { return x < 4 ? 0u : 0x800000FFu; });
    auto icon = gfx::CreateIconFromResourceEx(block, 0, 0);
    auto bitmap = RenderIconToBitmap(icon.get(), kRed);
    EXPECT_EQ(bitmap->pixel(0, 0), 0xFFFF0000u);
    // Alpha 0x80 is 128 of 255: blue gives 255 * 128 / 255 = 128 and the red background keeps 255
    // * 127 / 255 = 127. The tolerance of 2 leaves room for rounding in the blend.
    gfx::Argb half = bitmap->pixel(7, 0);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 127, 2);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 2);
}

TEST(RenderIconToBitmap, MonochromeIconsKeepTheirOwnSize) {
    auto icon = MakeIcon(32, DibFormat::Indexed1, LeftColumns);
    ASSERT_TRUE(icon->isMonochrome());
    auto bitmap = RenderIconToBitmap(icon.get(), gfx::kWhite);
    EXPECT_EQ(bitmap->width(), 32);
    EXPECT_EQ(bitmap->height(), 32);
    // Both probes lie in the bottom row: column 0 is masked and turns white, column 31 is unmasked
    // and stays green.
    EXPECT_EQ(bitmap->pixel(0, 31), 0xFFFFFFFFu);
    EXPECT_EQ(bitmap->pixel(31, 31), 0xFF00FF00u);
}

TEST(RenderIconToBitmap, NullIconGivesNull) {
    EXPECT_EQ(RenderIconToBitmap(nullptr, 0), nullptr);
}

}  // namespace
}  // namespace icons
