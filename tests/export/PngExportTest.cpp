// Rows saved as transparent PNG pictures: every depth against the decoder's
// picture of the same image, images with only a mask, an image stored as PNG
// kept byte for byte, and ImageMagick's reading of its own icon files.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "export/RowSaving.h"
#include "export/Writers.h"
#include "icons/IconFormats.h"
#include "support/FoundRecords.h"
#include "support/ImageBlocks.h"
#include "support/PngPixels.h"
#include "support/TestFiles.h"

namespace iconexport {
namespace {

using pixtest::Bytes;
using pixtest::DibFormat;

std::string FixtureModule() {
    return std::string(ICON_FIXTURE_DIR) + "/images-x86_64.dll";
}

icons::TFoundFile Row(const std::string& path, int number) {
    return pixtest::RecordIn(path, number);
}

// A saved picture as libpng reads it, at 8 bits per sample.
pixtest::PngPixels ReadPng(const std::string& path) {
    return pixtest::ReadPngPixels(path, pixtest::PngSamples::Eight);
}

// What the picture must show of the decoded icon: its alpha where it has
// alpha, else opaque colour where the mask bit is 0 and nothing where it is 1.
std::array<uint16_t, 4> Expected(const gfx::Icon& icon, int x, int y) {
    gfx::Argb p = icon.pixel(x, y);
    if (!icon.hasAlpha()) {
        p = icon.transparentMaskBit(x, y) ? 0u : (p | 0xFF000000u);
    }
    return {static_cast<uint16_t>(p >> 16 & 0xFF), static_cast<uint16_t>(p >> 8 & 0xFF),
            static_cast<uint16_t>(p & 0xFF), static_cast<uint16_t>(p >> 24)};
}

// Counts the pixels that differ, reporting the first few; fully transparent
// pixels match whatever their colour.
int DifferingPixels(const pixtest::PngPixels& png, const gfx::Icon& icon, const std::string& what) {
    EXPECT_EQ(png.width, icon.width()) << what;
    EXPECT_EQ(png.height, icon.height()) << what;
    if (png.width != icon.width() || png.height != icon.height()) {
        return -1;
    }
    int wrong = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            auto want = Expected(icon, x, y);
            auto got = png.at(x, y);
            bool same = want[3] == 0 ? got[3] == 0 : got == want;
            if (!same && wrong++ < 3) {
                ADD_FAILURE() << what << " pixel (" << x << ", " << y << ")";
            }
        }
    }
    return wrong;
}

class PngExportTest : public ::testing::Test {
protected:
    PngExportTest() {}

    // The row saved as PNG; the path of the file.
    std::string save(const icons::TFoundFile& row, const std::string& name) {
        std::string target = dir.file(name);
        pix::WriteSession session;
        auto saved = SaveRowAsPng(session, row, static_cast<const gfx::Icon*>(nullptr),
                                  RowIconUse::MultiSave, target);
        EXPECT_TRUE(saved && saved->ok()) << name;
        return target;
    }

    pixtest::ScratchDir dir;
};

TEST_F(PngExportTest, EveryDepthOfAModuleKeepsItsPixelsAndTransparency) {
    auto module = winres::LoadDataModule(FixtureModule());
    ASSERT_NE(module, nullptr);
    // Resource identifier, size and depth of the module's images.
    struct Case {
        int id, side, bits;
        bool someTransparent;
    } cases[] = {
        {4, 32, 1, false},     {1, 16, 4, true},  {2, 32, 8, true},
        {40000, 16, 24, true}, {3, 48, 32, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.bits) + " bits";
        auto set = icons::ReadModuleIcon(*module, static_cast<uint16_t>(c.id));
        ASSERT_NE(set, nullptr) << what;
        auto icon = icons::MakeIconFromImage(&set->images[0]);
        ASSERT_NE(icon, nullptr) << what;
        ASSERT_EQ(icons::DescribeImageBlock(set->images[0].bits).bitCount, c.bits) << what;
        pixtest::PngPixels png = ReadPng(save(Row(FixtureModule(), c.id), what + ".png"));
        EXPECT_EQ(png.width, c.side) << what;
        EXPECT_EQ(DifferingPixels(png, *icon, what), 0) << what;
        int transparent = 0;
        for (const auto& p : png.pixels) {
            transparent += p[3] == 0 ? 1 : 0;
        }
        EXPECT_EQ(transparent > 0, c.someTransparent) << what;
    }
}

TEST_F(PngExportTest, AnImageStoredAsPngIsWrittenAsStored) {
    auto module = winres::LoadDataModule(FixtureModule());
    ASSERT_NE(module, nullptr);
    auto location = module->find(winres::RT_ICON, 5);
    ASSERT_TRUE(location);
    auto stored = module->data(*location);
    EXPECT_EQ(pixtest::ReadFileBytes(save(Row(FixtureModule(), 5), "module.png")),
              Bytes(stored.begin(), stored.end()));

    const std::string large = std::string(MAGICK_FIXTURE_DIR) + "/large.ico";
    auto file = icons::ReadIconFileForSave(large);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pixtest::ReadFileBytes(save(Row(large, 0), "file.png")), file->images[0].bits);
}

// Images that have only a mask to say what is transparent: a 32-bit image whose
// alpha bytes are all 0, and a 1-bit image whose mask also marks white pixels
// (shown inverted on the original platform, transparent in a picture).
TEST_F(PngExportTest, MaskOnlyImagesAreTransparentWhereTheMaskSays) {
    auto colour = [](int x, int y) -> gfx::Argb {
        return (x + y) % 3 == 0 ? 0xFFFFFFFF : 0xFF000000;
    };
    auto mask = [](int x, int y) { return x < 3 || y == 5; };
    struct Case {
        DibFormat format;
        const char* name;
    } cases[] = {{DibFormat::Rgb32ZeroAlpha, "zero-alpha.png"}, {DibFormat::Indexed1, "mono.png"}};
    for (const Case& c : cases) {
        const std::string source =
            dir.write(std::string(c.name) + ".ico",
                      pixtest::MakeIcoFile({pixtest::MakeDibBlock(8, 8, c.format, colour, mask)}));
        pixtest::PngPixels png = ReadPng(save(Row(source, 0), c.name));
        ASSERT_EQ(png.width, 8) << c.name;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const uint16_t value = (x + y) % 3 == 0 ? 255 : 0;
                const std::array<uint16_t, 4> want =
                    mask(x, y) ? std::array<uint16_t, 4>{0, 0, 0, 0}
                               : std::array<uint16_t, 4>{value, value, value, 255};
                EXPECT_EQ(png.at(x, y), want) << c.name << " (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(PngExportTest, IconFileImagesLookAsImageMagickReadsThem) {
    const std::string depths = std::string(MAGICK_FIXTURE_DIR) + "/depths.ico";
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        pixtest::PngPixels ours = ReadPng(save(Row(depths, i), "depths-" + n + ".png"));
        pixtest::PngPixels magick =
            ReadPng(std::string(MAGICK_FIXTURE_DIR) + "/depths-" + n + ".png");
        ASSERT_EQ(ours.width, magick.width) << n;
        ASSERT_EQ(ours.height, magick.height) << n;
        int wrong = 0;
        for (size_t k = 0; k < ours.pixels.size(); ++k) {
            const auto& a = ours.pixels[k];
            const auto& b = magick.pixels[k];
            wrong += (b[3] == 0 ? a[3] != 0 : a != b) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0) << "depths.ico image " << n;
    }
}

TEST_F(PngExportTest, ARowWithoutAnyImageWritesNothing) {
    pix::WriteSession session;
    const std::string target = dir.file("none.png");
    EXPECT_FALSE(SaveRowAsPng(session, Row(dir.file("missing.dll"), 1),
                              static_cast<const gfx::Icon*>(nullptr), RowIconUse::MultiSave,
                              target));
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace iconexport
