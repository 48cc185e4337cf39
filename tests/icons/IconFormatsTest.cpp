// Reading and writing icon files, and icon images out of modules.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "icons/IconFormats.h"
#include "support/ImageBlocks.h"
#include "support/TestFiles.h"

namespace icons {
namespace {

using pixtest::Bytes;
using pixtest::DibFormat;

// One opaque colour serves every pixel, because these tests compare sizes, offsets and bytes
// rather than pictures.
gfx::Argb Red(int, int) {
    return 0xFFFF0000;
}

Bytes Block(int size, DibFormat format) {
    return pixtest::MakeDibBlock(size, size, format, Red);
}

std::string FixtureModule(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name + "-x86_64.dll";
}

TEST(ReadIconDirectory, AcceptsOnlyWholeIconFileDirectories) {
    // The stated count and the entries really present are separate arguments so that they can
    // disagree: a count of 3 needs 6 + 3 * 16 = 54 bytes, while two entries give only 38.
    auto header = [](uint16_t reserved, uint16_t type, uint16_t count, size_t entries) {
        Bytes b(6 + 16 * entries);
        pixtest::PutU16(b, 0, reserved);
        pixtest::PutU16(b, 2, type);
        pixtest::PutU16(b, 4, count);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        int expected;  // the image count, or -1 when refused
    } cases[] = {
        {"icon with three images", header(0, 1, 3, 3), 3},
        {"no images", header(0, 1, 0, 0), 0},
        {"directory cut short", header(0, 1, 3, 2), -1},
        {"cursor file", header(0, 2, 1, 1), -1},
        {"reserved field set", header(1, 1, 1, 1), -1},
        {"short header", {0, 0, 1, 0, 1}, -1},
        {"empty", {}, -1},
    };
    for (const Case& c : cases) {
        auto directory = ReadIconDirectory(c.bytes);
        // A refused directory maps to -1 because 0 is a valid result: a directory without images
        // is accepted.
        EXPECT_EQ(directory ? int(directory->entries.size()) : -1, c.expected) << c.name;
    }
}

TEST(ReadIconFile, ReadsEveryImageWithItsIcon) {
    pixtest::ScratchDir dir;
    Bytes png = pixtest::MakePngBlock(256, 256, Red);
    std::string path = dir.write(
        "three.ico",
        pixtest::MakeIcoFile({Block(16, DibFormat::Indexed4), Block(48, DibFormat::Argb32), png}));
    auto set = ReadIconFile(path);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->fileName, path);
    EXPECT_EQ(set->moduleName, "");
    ASSERT_EQ(set->imageCount(), 3u);
    EXPECT_EQ(set->images[0].width, 16u);
    EXPECT_EQ(set->images[0].height, 16u);
    // The colours field holds bits per pixel, not a number of colours: 4 here stands for a
    // 16-colour image.
    EXPECT_EQ(set->images[0].colours, 4u);
    EXPECT_EQ(set->images[1].width, 48u);
    // A directory byte cannot hold 256 and the format stores 0 for it, so this width has to come
    // from the PNG block itself.
    EXPECT_EQ(set->images[2].width, 256u);
    EXPECT_EQ(set->images[2].colours, 32u);
    for (const IconImage& image : set->images) {
        ASSERT_NE(image.icon, nullptr);
        EXPECT_EQ(image.icon->width(), static_cast<int>(image.width));
    }
    // Colour and mask offsets of a 16 x 16, 4-bit image: header, 16 colours,
    // 8 bytes per colour row.
    EXPECT_EQ(set->images[0].colourBitsOffset, 40 + 16 * 4);
    // The mask follows the colour rows. 16 pixels of 4 bits fill 8 bytes, already a multiple of 4,
    // so the mask starts at 104 + 128 = 232.
    EXPECT_EQ(set->images[0].maskBitsOffset, 40 + 16 * 4 + 8 * 16);
}

TEST(ReadIconFile, IgnoresDirectorySizesThatDisagreeWithTheHeaders) {
    pixtest::ScratchDir dir;
    Bytes file = pixtest::MakeIcoFile({Block(32, DibFormat::Rgb24)});
    // The file header takes 6 bytes, so the first directory entry starts at byte 6. Its false 5 x
    // 9 must lose against the 32 x 32 of the image header.
    file[6] = 5;   // width byte
    file[7] = 9;   // height byte
    file[8] = 77;  // colour count
    auto set = ReadIconFile(dir.write("a.ico", file));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->images[0].width, 32u);
    EXPECT_EQ(set->images[0].height, 32u);
}

TEST(ReadIconFile, KeepsAnImageThatIsNoIconWithoutAnIcon) {
    pixtest::ScratchDir dir;
    // Read as a header, these bytes state a size of 0x5A5A5A5A, and they do not start with the PNG
    // signature either.
    Bytes junk(64, 0x5A);
    auto set = ReadIconFile(
        dir.write("a.ico", pixtest::MakeIcoFile({junk, Block(16, DibFormat::Indexed8)})));
    ASSERT_NE(set, nullptr);
    // A bad block costs only its own icon. The image stays in the set, so the later ones keep
    // their directory positions.
    EXPECT_EQ(set->images[0].icon, nullptr);
    EXPECT_NE(set->images[1].icon, nullptr);
}

TEST(ReadIconFile, RefusesDamagedFiles) {
    pixtest::ScratchDir dir;
    const Bytes good = pixtest::MakeIcoFile({Block(16, DibFormat::Indexed4)});
    // Each case changes a fresh copy of a good file, so only one thing is wrong at a time. The
    // first entry keeps its block size at byte 6 + 8 = 14 and its block offset at 6 + 12 = 18.
    // With the block at byte 22, a size of 0xFFFFFFFF would wrap to an end of 21 in 32-bit
    // arithmetic, which looks like a place inside the file.
    auto damaged = [&](auto change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"cursor", damaged([](Bytes& b) { b[2] = 2; })},
        {"reserved field", damaged([](Bytes& b) { b[0] = 1; })},
        {"count 65535", damaged([](Bytes& b) { pixtest::PutU16(b, 4, 0xFFFF); })},
        {"block claims 4 GB", damaged([](Bytes& b) { pixtest::PutU32(b, 14, 0xFFFFFFFF); })},
        {"offset past the end", damaged([](Bytes& b) { pixtest::PutU32(b, 18, 0x7FFFFFF0); })},
        {"block cut short", damaged([](Bytes& b) { b.resize(b.size() - 1); })},
        {"directory cut short", damaged([](Bytes& b) { b.resize(20); })},
    };
    for (const Case& c : cases) {
        std::string path = dir.write("damaged.ico", c.bytes);
        EXPECT_EQ(ReadIconFile(path), nullptr) << c.name;
        // Reading for a save skips the icons but not the checks, so both readers have to refuse
        // the same files.
        EXPECT_EQ(ReadIconFileForSave(path), nullptr) << c.name;
    }
    EXPECT_EQ(ReadIconFile(dir.file("missing.ico")), nullptr);
}

TEST(ReadIconFile, RefusesEntriesThatShareOneBlock) {
    // Many entries naming the same block would copy it many times over.
    pixtest::ScratchDir dir;
    Bytes block = Block(32, DibFormat::Argb32);
    Bytes file = pixtest::MakeIcoFile({block, block, block});
    // Entry 0 already points at byte 54, just after the directory. The offset fields of entries 1
    // and 2, at bytes 34 and 50, are set to the same place.
    for (int i = 1; i < 3; ++i) {
        pixtest::PutU32(file, 6 + 16 * i + 12, 6 + 16 * 3);
    }
    // With the two spare blocks cut off, each entry on its own still lies inside the file; only
    // the sharing is left as a reason to refuse it.
    file.resize(6 + 16 * 3 + block.size());
    EXPECT_EQ(ReadIconFile(dir.write("shared.ico", file)), nullptr);
}

TEST(ReadIconFile, HugeHeaderValuesGiveNoBitmapPlaces) {
    // Found by fuzzing: width, height and bit count at their maximum made the
    // bitmap offsets overflow.
    pixtest::ScratchDir dir;
    Bytes block = Block(16, DibFormat::Indexed4);
    pixtest::PutU32(block, pixtest::dib::kWidth, 0x7FFFFFFF);
    // The height in an icon's header counts the colour and mask rows together, so an even value
    // keeps it a well-formed double height. Rows of about 2^44 bytes times 2^30 rows exceed even
    // 64 bits.
    pixtest::PutU32(block, pixtest::dib::kHeight, 0x7FFFFFFE);
    pixtest::PutU16(block, pixtest::dib::kPlanes, 0xFFFF);
    pixtest::PutU16(block, pixtest::dib::kBitCount, 0xFFFF);
    auto set = ReadIconFile(dir.write("huge.ico", pixtest::MakeIcoFile({block})));
    // The directory and the block bounds are sound, so the file still loads. Only what is worked
    // out from the header is given up, with -1 standing for no place.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->images[0].icon, nullptr);
    EXPECT_EQ(set->images[0].colourBitsOffset, -1);
    EXPECT_EQ(set->images[0].maskBitsOffset, -1);
}

TEST(ReadIconFileForSave, MakesNoIcons) {
    pixtest::ScratchDir dir;
    auto set = ReadIconFileForSave(
        dir.write("a.ico", pixtest::MakeIcoFile({Block(32, DibFormat::Indexed8)})));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->images[0].icon, nullptr);
    EXPECT_EQ(set->images[0].byteCount, set->images[0].bits.size());
}

TEST(WriteIconFile, PlacesBlocksBackToBack) {
    IconSet set;
    for (uint32_t size : {744u, 2216u, 9640u}) {
        IconImage& image = set.images.emplace_back();
        // Only the sizes count for the offsets, so the bytes can all be zero.
        image.bits.assign(size, 0);
        image.byteCount = size;
    }
    // The first block follows the directory at 6 + 3 * 16 = 54. Each later one adds the size
    // before it: 54 + 744 = 798, then 798 + 2216 = 3014.
    EXPECT_EQ(ImageOffset(set, 0), 54u);
    EXPECT_EQ(ImageOffset(set, 1), 798u);
    EXPECT_EQ(ImageOffset(set, 2), 3014u);
}

TEST(WriteIconFile, WritesDirectoryFromTheHeadersAndZeroesSizeImage) {
    pix::WriteSession session;
    pixtest::ScratchDir dir;
    Bytes eightBit = Block(16, DibFormat::Indexed8);
    // A value other than 0 is planted here so that the zeroing shows in the written file, and so
    // that a change to the set in memory would show too.
    pixtest::PutU32(eightBit, pixtest::dib::kSizeImage, 1234);
    Bytes source = pixtest::MakeIcoFile({eightBit, Block(32, DibFormat::Indexed4),
                                         Block(32, DibFormat::Indexed1),
                                         pixtest::MakePngBlock(256, 256, Red)});
    auto set = ReadIconFileForSave(dir.write("source.ico", source));
    ASSERT_NE(set, nullptr);
    std::string target = dir.file("written.ico");
    ASSERT_TRUE(WriteIconFile(session, *set, target));

    Bytes written = pixtest::ReadFileBytes(target);
    pix::ByteReader reader(written);
    auto directory = ReadIconDirectory(written);
    ASSERT_TRUE(directory);
    ASSERT_EQ(directory->count, 4);
    struct Expected {
        uint8_t width, colourCount;
        uint16_t bitCount;
    } expected[] = {{16, 0, 8}, {32, 16, 4}, {32, 2, 1}, {0, 0, 32}};
    for (size_t i = 0; i < 4; ++i) {
        size_t at = 6 + 16 * i;
        EXPECT_EQ(*reader.u8(at), expected[i].width) << i;
        // All four images are square, so the width serves for the height as well. The doubled
        // height of a bitmap header must not reach this byte.
        EXPECT_EQ(*reader.u8(at + 1), expected[i].width) << i;
        EXPECT_EQ(*reader.u8(at + 2), expected[i].colourCount) << i;
        EXPECT_EQ(*reader.u16(at + 4), 1) << i;
        EXPECT_EQ(*reader.u16(at + 6), expected[i].bitCount) << i;
        EXPECT_EQ(*reader.u32(at + 12), ImageOffset(*set, i)) << i;
    }
    EXPECT_EQ(*reader.u32(ImageOffset(*set, 0) + pixtest::dib::kSizeImage), 0u);
    // The set in memory keeps its value.
    EXPECT_EQ(*pix::ByteReader(set->images[0].bits).u32(pixtest::dib::kSizeImage), 1234u);

    auto again = ReadIconFileForSave(target);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->imageCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // The expected bytes are a changed copy, since the set itself still holds 1234 in its
        // first image.
        Bytes expectedBits = set->images[i].bits;
        if (i < 3) {  // the three DIB images; the PNG block is unchanged
            pixtest::PutU32(expectedBits, pixtest::dib::kSizeImage, 0);
        }
        EXPECT_EQ(again->images[i].bits, expectedBits) << i;
    }
}

// A module's image block written straight from where it lies gives the
// same file as the block copied into a set and written: for bitmaps (their
// biSizeImage zeroed), a PNG block, a damaged header and a header whose
// stated size runs past a short block.
TEST(WriteIconFile, ABlockWrittenInPlaceEqualsTheSetOfTheBlock) {
    pix::WriteSession session;
    pixtest::ScratchDir dir;
    Bytes eightBit = Block(16, DibFormat::Indexed8);
    pixtest::PutU32(eightBit, pixtest::dib::kSizeImage, 1234);
    Bytes hugeHeader = Block(16, DibFormat::Indexed4);
    // The first four bytes of a bitmap block state its header size. This block has only 40 + 64 +
    // 128 + 64 = 296 bytes, far fewer than the 100000 claimed.
    pixtest::PutU32(hugeHeader, 0, 100000);
    const Bytes blocks[] = {eightBit,
                            Block(48, DibFormat::Argb32),
                            Block(32, DibFormat::Indexed1),
                            pixtest::MakePngBlock(256, 256, Red),
                            hugeHeader,
                            Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}};
    for (size_t i = 0; i < std::size(blocks); ++i) {
        auto set = IconSetOfBlock(blocks[i], "module.dll");
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(WriteIconFileOfBlock(session, blocks[i], dir.file("in-place.ico"))) << i;
        // Both ways of writing are held to the same bytes, so a change to how one treats
        // biSizeImage or a damaged block has to be made in the other too.
        EXPECT_EQ(pixtest::ReadFileBytes(dir.file("in-place.ico")), BuildIconFile(*set)) << i;
    }
}

// Everything below folder, as paths relative to it.
std::set<std::string> FolderContents(const std::string& folder) {
    // Directory iteration has no fixed order; a sorted set makes two listings comparable.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return names;
}

TEST(WriteIconFile, LeavesNothingWhenTheFileCannotBeCreated) {
    pix::WriteSession session;
    pixtest::ScratchDir dir;
    IconSet set;
    IconImage& image = set.images.emplace_back();
    // The image itself is valid, so a failed write can only be due to its target.
    image.bits = Block(16, DibFormat::Indexed4);
    image.byteCount = static_cast<uint32_t>(image.bits.size());
    // A folder stands where the file would go; a file stands where a folder
    // is needed.
    std::filesystem::create_directory(dir.file("taken.ico"));
    ASSERT_TRUE(pixtest::WriteFileBytes(dir.file("plain"), {}));
    // The listing is taken after both obstacles are in place, so the comparison also shows that
    // neither was removed.
    const std::set<std::string> before = FolderContents(dir.path());

    for (const char* target : {"no-such-folder/a.ico", "taken.ico", "plain/a.ico"}) {
        EXPECT_FALSE(WriteIconFile(session, set, dir.file(target))) << target;
        // No half-written file, no temporary file, no folder made on the way.
        EXPECT_EQ(FolderContents(dir.path()), before) << target;
    }
}

TEST(ModuleIcons, ModuleIconKeepsTheImagesOwnSize) {
    auto module = winres::LoadDataModule(FixtureModule("images"));
    ASSERT_NE(module, nullptr);
    auto set = ReadModuleIcon(*module, 3);
    ASSERT_NE(set, nullptr);
    // Reading from a module leaves the icon null, so it has to be made from the image in a
    // separate step.
    auto icon = MakeIconFromImage(&set->images[0]);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 48);
    ImageFacts facts = DescribeImageBlock(set->images[0].bits);
    EXPECT_EQ(facts.bitCount, 32);
    EXPECT_EQ(facts.width, 48);
    // This is the height of the picture, not the doubled value that a bitmap header in an icon
    // holds.
    EXPECT_EQ(facts.height, 48);
    EXPECT_EQ(ReadModuleIcon(*module, 99), nullptr);
}

TEST(ModuleIcons, ReadModuleIconHoldsTheResourceImage) {
    auto set = ReadModuleIcon(FixtureModule("images"), 2);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->moduleName, FixtureModule("images"));
    // A set names its origin in one of two fields: the module here, the file name for a set read
    // from an icon file. The other stays empty.
    EXPECT_EQ(set->fileName, "");
    ASSERT_EQ(set->imageCount(), 1u);
    EXPECT_EQ(set->images[0].width, 32u);
    EXPECT_EQ(set->images[0].colours, 8u);
    EXPECT_EQ(set->images[0].icon, nullptr);
}

TEST(ModuleIcons, AMissingResourceGivesNothing) {
    // Images 2 and 3 of this module are found by the tests above, so it is the number that fails
    // here, not the loading.
    EXPECT_EQ(ReadModuleIcon(FixtureModule("images"), 99), nullptr);
    EXPECT_EQ(ReadModuleIcon(FixtureModule("noicons"), 1), nullptr);
}

TEST(ModuleIcons, NothingOfANonModuleIsRead) {
    pixtest::ScratchDir dir;
    // The icon file is well formed and holds an image, so the null result comes from the kind of
    // file and not from damage.
    Bytes ico = pixtest::MakeIcoFile({Block(16, DibFormat::Indexed4)});
    EXPECT_EQ(ReadModuleIcon(dir.write("a.ico", ico), 1), nullptr);
}

}  // namespace
}  // namespace icons
