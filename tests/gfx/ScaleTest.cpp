// Scaling icons and bitmaps, and image lists of a fixed size.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/Gfx.h"
#include "support/ImageBlocks.h"

namespace {

using gfx::Argb;
using pixtest::DibFormat;

// Builds icons and bitmaps with known pixels, scales them and checks the results, exactly or
// within one step of rounding. Icons are made through IconFrom, with their transparency either in
// an alpha channel or in a mask, and the tests follow both kinds through scaling. ChannelOf picks
// one channel of 0 to 255 out of a pixel: shift 0 is blue, 8 green, 16 red and 24 alpha. The last
// test puts icons and a bitmap into an ImageList, which holds them at its own size.
int ChannelOf(Argb pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// The two zeros ask for no particular size, so the icon keeps that of the block; the tests rely on
// this when they compute ratios. The result can be null, which callers check before use.
gfx::IconPtr IconFrom(const pixtest::Bytes& block) {
    return gfx::CreateIconFromResourceEx(block, 0, 0);
}

gfx::IconPtr UniformIcon(int size, Argb colour) {
    return IconFrom(
        pixtest::MakeDibBlock(size, size, DibFormat::Argb32, [=](int, int) { return colour; }));
}

// Each 2 x 2 block holds two black and two white pixels: (0 + 255 + 0 + 255) / 4 = 127.5, so 127
// to 129 is accepted.
TEST(ScaleIcon, HalvingACheckerboardGivesMidGrey) {
    auto icon = IconFrom(pixtest::MakeDibBlock(32, 32, DibFormat::Indexed1, [](int x, int y) {
        return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    }));
    ASSERT_NE(icon, nullptr);
    auto scaled = gfx::ScaleIcon(*icon, 16, 16);
    ASSERT_NE(scaled, nullptr);
    for (Argb pixel : scaled->colour()) {
        ASSERT_EQ(pixel >> 24, 0xFFu);
        for (int shift : {0, 8, 16}) {
            ASSERT_NEAR(ChannelOf(pixel, shift), 128, 1);
        }
    }
}

struct BleedCase {
    const char* name;
    DibFormat format;
};

class ScaleIconTransparency : public ::testing::TestWithParam<BleedCase> {};

// One opaque blue pixel in every 2 x 2 block; the other three are transparent
// but carry red (alpha 0, or mask 1 over red). Halving must give a quarter
// opaque pure blue, not a purple.
TEST_P(ScaleIconTransparency, KeepsAlphaWithoutColourBleeding) {
    auto opaque = [](int x, int y) { return x % 2 == 0 && y % 2 == 0; };
    auto icon = IconFrom(pixtest::MakeDibBlock(
        32, 32, GetParam().format,
        [&](int x, int y) {
            if (opaque(x, y)) {
                return 0xFF0000FFu;
            }
            // The 32-bit format hides the red by alpha 0. The 24-bit format stores no alpha, so
            // there the mask function below does the hiding.
            return GetParam().format == DibFormat::Argb32 ? 0x00FF0000u : 0xFFFF0000u;
        },
        [&](int x, int y) { return !opaque(x, y); }));
    ASSERT_NE(icon, nullptr);
    auto scaled = gfx::ScaleIcon(*icon, 16, 16);
    ASSERT_NE(scaled, nullptr);
    // This holds for the masked source too: a quarter-opaque pixel can't be expressed by a mask,
    // so the result needs alpha.
    EXPECT_TRUE(scaled->hasAlpha());
    for (int i = 0; i < 16 * 16; ++i) {
        Argb pixel = scaled->colour()[i];
        // One opaque pixel in four gives 255 / 4 = 63.75.
        ASSERT_NEAR(ChannelOf(pixel, 24), 64, 1);
        // Colours must be weighted by their alpha. A plain average would give red 191 and blue 64.
        ASSERT_EQ(pixel & 0xFFFFFF, 0x0000FFu);
        ASSERT_TRUE(scaled->mask()[i]) << "alpha below half counts as transparent";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScaleIconTransparency,
                         ::testing::Values(BleedCase{"Alpha", DibFormat::Argb32},
                                           BleedCase{"Mask", DibFormat::Rgb24}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScaleIcon, UniformColourStaysUniformAtOddRatios) {
    // Alpha 0xC0 is partial on purpose. Red 51 weighted by 192 / 255 is 38.4; rounding that to 38
    // midway would bring it back as 50, so precision has to be kept until the end.
    auto icon = UniformIcon(48, 0xC0336699);
    ASSERT_NE(icon, nullptr);
    // Ratios such as 48 / 20 = 2.4 make target pixels cover source pixels partly; the weights must
    // still add up to one.
    for (int size : {32, 20, 7, 64, 100}) {
        auto scaled = gfx::ScaleIcon(*icon, size, size);
        ASSERT_NE(scaled, nullptr);
        ASSERT_EQ(scaled->width(), size);
        for (Argb pixel : scaled->colour()) {
            ASSERT_EQ(pixel, 0xC0336699u) << "size " << size;
        }
    }
}

TEST(ScaleIcon, EnlargingInterpolatesBetweenNeighbours) {
    // Left half red, right half blue, 16 -> 32.
    auto icon = IconFrom(pixtest::MakeDibBlock(
        16, 16, DibFormat::Rgb24, [](int x, int) { return x < 8 ? 0xFFFF0000u : 0xFF0000FFu; }));
    ASSERT_NE(icon, nullptr);
    auto scaled = gfx::ScaleIcon(*icon, 32, 32);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(scaled->pixel(14, 20), 0xFFFF0000u);
    EXPECT_EQ(scaled->pixel(17, 20), 0xFF0000FFu);
    EXPECT_EQ(scaled->pixel(31, 31), 0xFF0000FFu);
    // With pixel centres aligned, target 15 lies at 15.5 / 2 - 0.5 = 7.25 in the source: three
    // parts red pixel 7 and one part blue pixel 8. Targets 14 and 17 lie between pixels of the
    // same colour and stay pure.
    Argb seam = scaled->pixel(15, 5);
    EXPECT_GT(ChannelOf(seam, 16), ChannelOf(seam, 0));
    EXPECT_GT(ChannelOf(seam, 0), 0);
}

TEST(ScaleIcon, SameSizeIsAnExactCopy) {
    auto icon = IconFrom(pixtest::MakeDibBlock(
        8, 8, DibFormat::Rgb24, [](int x, int) { return x % 2 ? 0xFF00FF00u : 0xFF000000u; },
        [](int x, int) { return x % 2 == 0; }));
    ASSERT_NE(icon, nullptr);
    auto copy = gfx::ScaleIcon(*icon, 8, 8);
    ASSERT_NE(copy, nullptr);
    // Unlike a real resize of a masked icon, the copy keeps its mask and gains no alpha.
    EXPECT_FALSE(copy->hasAlpha());
    EXPECT_EQ(copy->colour(), icon->colour());
    EXPECT_EQ(copy->mask(), icon->mask());
}

TEST(ScaleIcon, RefusesEmptyOrOversizedTargets) {
    auto icon = UniformIcon(8, 0xFF000000);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gfx::ScaleIcon(*icon, 0, 8), nullptr);
    EXPECT_EQ(gfx::ScaleIcon(*icon, 8, -1), nullptr);
    EXPECT_EQ(gfx::ScaleIcon(*icon, gfx::kMaxImageDimension + 1, 8), nullptr);
}

TEST(ScaleBitmap, AveragesAndCopies) {
    gfx::Bitmap bitmap(2, 2, 0xFF000000);
    bitmap.setPixel(0, 0, 0xFFFFFFFF);
    bitmap.setPixel(1, 1, 0xFF804020);
    gfx::Bitmap one = gfx::ScaleBitmap(bitmap, 1, 1);
    ASSERT_EQ(one.width(), 1);
    // The averages are rounded, not cut off: 95.75 gives 96 (0x60), 79.75 gives 80 (0x50) and
    // 71.75 gives 72 (0x48).
    EXPECT_EQ(one.pixel(0, 0), 0xFF605048u);  // ((255 + 128) / 4, (255 + 64) / 4, (255 + 32) / 4)
    gfx::Bitmap same = gfx::ScaleBitmap(bitmap, 2, 2);
    EXPECT_EQ(same.pixels(), bitmap.pixels());
    gfx::Bitmap big = gfx::ScaleBitmap(bitmap, 4, 4);
    // The corner's centre falls outside the outermost source centre, so the edge pixel is used
    // unmixed.
    EXPECT_EQ(big.pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(big.pixel(3, 3), 0xFF804020u);
}

TEST(ImageList, ScalesIconsAndBitmapsToItsSize) {
    gfx::ImageList list(32, 32);
    auto large = UniformIcon(48, 0xFF00FF00);
    auto exact = IconFrom(pixtest::MakeDibBlock(
        32, 32, DibFormat::Rgb24, [](int, int) { return 0xFF123456u; },
        [](int x, int y) { return x == y; }));
    ASSERT_NE(large, nullptr);
    ASSERT_NE(exact, nullptr);

    // The return value is the index of the new icon, counted from 0.
    EXPECT_EQ(list.add(*large), 0);
    EXPECT_EQ(list.add(*exact), 1);
    EXPECT_EQ(list.add(gfx::Bitmap(64, 64, 0xFFABCDEF)), 2);
    ASSERT_EQ(list.count(), 3);

    EXPECT_EQ(list.icon(0).width(), 32);
    EXPECT_EQ(list.icon(0).pixel(31, 31), 0xFF00FF00u);
    // An icon of the list's size is kept as it is, mask included.
    EXPECT_FALSE(list.icon(1).hasAlpha());
    EXPECT_EQ(list.icon(1).mask(), exact->mask());
    // A bitmap becomes an opaque icon without mask.
    const gfx::Icon& fromBitmap = list.icon(2);
    EXPECT_EQ(fromBitmap.width(), 32);
    EXPECT_FALSE(fromBitmap.hasAlpha());
    EXPECT_EQ(fromBitmap.pixel(5, 5), 0xFFABCDEFu);
    // A mask value of 1 marks a transparent pixel.
    EXPECT_EQ(std::count(fromBitmap.mask().begin(), fromBitmap.mask().end(), 1), 0);

    auto copy = list.getIcon(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->colour(), exact->colour());
    // An index outside the list gives null, so getIcon suits indexes that haven't been checked.
    EXPECT_EQ(list.getIcon(3), nullptr);
    EXPECT_EQ(list.getIcon(-1), nullptr);

    list.clear();
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
