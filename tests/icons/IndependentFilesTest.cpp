// Icon files written by ImageMagick, an image tool independent of this
// program, read by our decoder and compared pixel by pixel with ImageMagick's
// own reading of them (tests/fixtures/magick/make-fixtures.sh made both).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "icons/IconFormats.h"
#include "support/PngPixels.h"

namespace {

const std::string kDir = MAGICK_FIXTURE_DIR;

// A picture as ImageMagick wrote it: 16-bit R, G, B, A per pixel (8-bit files
// widened, v * 257), straight alpha, top row first.
using Picture = pixtest::PngPixels;

Picture ReadPng(const std::string& path) {
    return pixtest::ReadPngPixels(path, pixtest::PngSamples::Sixteen);
}

// An 8-bit sample is right when it is the nearest 8-bit value to the 16-bit one.
bool Nearest(uint32_t ours, uint16_t wide) {
    return std::abs(double(ours) - wide * 255.0 / 65535.0) <= 0.5 + 1e-9;
}

// Where ImageMagick shows a pixel transparent ours must be transparent; every
// other pixel must have its colour and alpha.
void ExpectSamePixels(const gfx::Icon& icon, const Picture& expected, const std::string& what) {
    ASSERT_EQ(icon.width(), expected.width) << what;
    ASSERT_EQ(icon.height(), expected.height) << what;
    int wrong = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const auto& want = expected.pixels[static_cast<size_t>(y) * expected.width + x];
            const gfx::Argb ours = icon.pixel(x, y);
            const bool clear = icon.hasAlpha() ? (ours >> 24) == 0 : icon.transparentMaskBit(x, y);
            const gfx::Argb shown = icon.hasAlpha() ? ours : (ours | 0xFF000000u);
            const bool same = want[3] == 0 ? clear
                                           : !clear && Nearest((shown >> 16) & 0xFF, want[0]) &&
                                                 Nearest((shown >> 8) & 0xFF, want[1]) &&
                                                 Nearest(shown & 0xFF, want[2]) &&
                                                 Nearest(shown >> 24, want[3]);
            if (!same && wrong++ < 5) {
                ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): ours " << std::hex
                              << shown << (clear ? " transparent" : "") << ", ImageMagick "
                              << want[0] << " " << want[1] << " " << want[2] << " " << want[3];
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

TEST(IndependentIconFiles, EveryDepthDecodesAsImageMagickReadsIt) {
    auto set = icons::ReadIconFile(kDir + "/depths.ico");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->imageCount(), 4u);
    const int bits[] = {1, 4, 8, 32};
    const int sides[] = {16, 32, 48, 32};
    for (size_t i = 0; i < 4; ++i) {
        const std::string what = "depths.ico image " + std::to_string(i);
        icons::ImageFacts facts = icons::DescribeImageBlock(set->images[i].bits);
        EXPECT_EQ(facts.bitCount, bits[i]) << what;
        EXPECT_EQ(facts.width, sides[i]) << what;
        ASSERT_NE(set->images[i].icon, nullptr) << what;
        ExpectSamePixels(*set->images[i].icon,
                         ReadPng(kDir + "/depths-" + std::to_string(i) + ".png"), what);
    }
}

TEST(IndependentIconFiles, LargePngEntryDecodesAsImageMagickReadsIt) {
    auto set = icons::ReadIconFile(kDir + "/large.ico");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->imageCount(), 1u);
    EXPECT_TRUE(gfx::IsPngBlock(set->images[0].bits));
    EXPECT_EQ(icons::DescribeImageBlock(set->images[0].bits).width, 256);
    ASSERT_NE(set->images[0].icon, nullptr);
    ExpectSamePixels(*set->images[0].icon, ReadPng(kDir + "/large.png"), "large.ico");
}

}  // namespace
