// The shell's icon extraction from .ico files and 16-bit icon libraries.

#include <gtest/gtest.h>

#include "platform/gfx/Gfx.h"
#include "platform/winres/Module.h"
#include "support/ImageBlocks.h"
#include "support/NeBuilder.h"
#include "support/TestFiles.h"

namespace {

using gfx::Argb;
using pixtest::Bytes;
using pixtest::DibFormat;

// Writes small .ico files and an icon library into a scratch directory and reads them back through
// the gfx extraction calls. The source images each have one solid colour, so the colour of an
// extracted icon tells which image was picked. An .ico file counts as one icon however many images
// it holds, while a library counts one icon per group. The parameterized tests cover the choice
// between images, the Extraction tests cover odd and damaged files, and the IconLibrary fixture
// shows how indexes map to groups.
constexpr Argb kRed = 0xFFFF0000;
constexpr Argb kGreen = 0xFF00FF00;
constexpr Argb kBlue = 0xFF0000FF;
constexpr Argb kYellow = 0xFFFFFF00;
constexpr Argb kGrey = 0xFF808080;

Bytes Dib(int size, DibFormat format, Argb colour) {
    return pixtest::MakeDibBlock(size, size, format, [=](int, int) { return colour; });
}

// The extracted icon is 32 x 32 and of one colour: which image was chosen.
void ExpectUniform32(const gfx::IconPtr& icon, Argb colour) {
    // A failed ASSERT leaves only this helper, not the calling test; here it keeps a null icon
    // from being read below.
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->width(), 32);
    ASSERT_EQ(icon->height(), 32);
    EXPECT_EQ(icon->pixel(0, 0), colour);
    EXPECT_EQ(icon->pixel(31, 31), colour);
}

struct ChoiceCase {
    const char* name;
    // A function rather than the data itself, so the images are built when the test runs and not
    // while the cases are registered.
    std::function<std::vector<Bytes>()> blocks;
    Argb expected;
};

class IcoExtraction : public ::testing::TestWithParam<ChoiceCase> {
protected:
    pixtest::ScratchDir dir;
};

TEST_P(IcoExtraction, ChoosesTheImageNearest32AtTheHighestDepth) {
    std::string path = dir.write("choice.ico", pixtest::MakeIcoFile(GetParam().blocks()));
    EXPECT_EQ(gfx::ExtractIconCount(path), 1);
    // Asking for five icons is no error: the result holds as many as there are, here one for the
    // whole file.
    auto icons = gfx::ExtractIcons(path, 0, 5);
    ASSERT_EQ(icons.size(), 1u);
    ExpectUniform32(icons[0], GetParam().expected);
    ExpectUniform32(gfx::ExtractIcon(path, 0), GetParam().expected);
    EXPECT_EQ(gfx::ExtractIcon(path, 1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Directories, IcoExtraction,
    ::testing::Values(ChoiceCase{"Exact32DeepestWins",
                                 [] {
                                     // Size comes before depth: both 32 x 32 images beat the
                                     // others, which are 16 away, and 32 bits then beat 4.
                                     return std::vector<Bytes>{Dib(16, DibFormat::Indexed8, kRed),
                                                               Dib(32, DibFormat::Indexed4, kGreen),
                                                               Dib(32, DibFormat::Argb32, kBlue),
                                                               Dib(48, DibFormat::Rgb24, kYellow)};
                                 },
                                 kBlue},
                      ChoiceCase{"EquallyNearDeeperWins",
                                 [] {
                                     // 48 and 16 are both 16 away from 32, so the depth decides:
                                     // 32 bits against 8.
                                     return std::vector<Bytes>{Dib(48, DibFormat::Indexed8, kGreen),
                                                               Dib(16, DibFormat::Argb32, kRed)};
                                 },
                                 kRed},
                      ChoiceCase{"EquallyNearAndDeepFirstWins",
                                 [] {
                                     // Distance (16) and depth (8 bits) are both equal, so the
                                     // earlier directory entry is kept.
                                     return std::vector<Bytes>{Dib(48, DibFormat::Indexed8, kGreen),
                                                               Dib(16, DibFormat::Indexed8, kRed)};
                                 },
                                 kGreen},
                      // The width byte 0 of a 256 x 256 image means 256, far from 32.
                      ChoiceCase{"WidthByteZeroIs256",
                                 [] {
                                     // Read as 256 the first image is 224 away and loses to the 64
                                     // x 64 one, which is 32 away. Taken literally, 0 would also
                                     // be 32 away, and the distance would no longer decide.
                                     return std::vector<Bytes>{
                                         pixtest::MakePngBlock(256, 256,
                                                               [](int, int) { return kYellow; }),
                                         Dib(64, DibFormat::Indexed8, kGrey)};
                                 },
                                 kGrey}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Extraction, IconFileIsKnownByItsHeaderWhateverItsName) {
    pixtest::ScratchDir dir;
    Bytes ico = pixtest::MakeIcoFile({Dib(32, DibFormat::Rgb24, kGreen)});
    for (const char* name : {"UPPER.ICO", "icons.dat", "noextension"}) {
        std::string path = dir.write(name, ico);
        EXPECT_EQ(gfx::ExtractIconCount(path), 1) << name;
        ExpectUniform32(gfx::ExtractIcon(path, 0), kGreen);
    }
}

TEST(Extraction, FilesWithoutIconsGiveNone) {
    pixtest::ScratchDir dir;
    Bytes cursor = pixtest::MakeIcoFile({Dib(32, DibFormat::Rgb24, kGreen)});
    // Bytes 2 and 3 of the header hold the file type: 1 for icons, 2 for cursors. The rest stays a
    // well-formed icon file, so the type alone must cause the refusal.
    pixtest::PutU16(cursor, 2, 2);
    Bytes text = {'h', 'e', 'l', 'l', 'o'};
    // The last two paths are a file that was never written and the scratch directory itself; both
    // must give empty results like the unusable files.
    for (const std::string& path :
         {dir.write("cursor.ico", cursor), dir.write("text.ico", text), dir.write("empty.exe", {}),
          dir.file("missing.ico"), dir.path()}) {
        EXPECT_EQ(gfx::ExtractIconCount(path), 0) << path;
        EXPECT_TRUE(gfx::ExtractIcons(path, 0, 1).empty()) << path;
        EXPECT_EQ(gfx::ExtractIcon(path, 0), nullptr) << path;
    }
}

TEST(Extraction, IconFileWithDamagedImageCountsButGivesNoIcon) {
    pixtest::ScratchDir dir;
    Bytes ico = pixtest::MakeIcoFile({Dib(32, DibFormat::Rgb24, kGreen)});
    // The header takes 6 bytes and the image offset is at byte 12 of the first entry, hence file
    // offset 18. Pointing it at the file's size leaves no bytes for the image.
    pixtest::PutU32(ico, 6 + 12, static_cast<uint32_t>(ico.size()));  // offset: the end
    std::string path = dir.write("damaged.ico", ico);
    // The count doesn't depend on the image being readable, so a caller can see a count of 1 and
    // still get no icon.
    EXPECT_EQ(gfx::ExtractIconCount(path), 1);
    EXPECT_TRUE(gfx::ExtractIcons(path, 0, 1).empty());
    EXPECT_EQ(gfx::ExtractIcon(path, 0), nullptr);
}

// The size and depth in the entry come from the block, but the id is taken as given: it has to
// match the RT_ICON id the block is stored under for the group to find its image.
pixtest::GroupEntry EntryFor(const Bytes& block, uint16_t id) {
    return pixtest::GroupEntry{pixtest::DirectoryEntryFor(block), id};
}

// An icon library with four groups: 1 (three images), 2 (one 48 x 48 image),
// 3 (pointing at a missing image) and 5 (entries that leave the bit count 0).
class IconLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        Bytes small = Dib(16, DibFormat::Indexed4, kRed);
        Bytes shallow = Dib(32, DibFormat::Indexed4, kGreen);
        Bytes deep = Dib(32, DibFormat::Indexed8, kBlue);
        Bytes large = Dib(48, DibFormat::Rgb24, kYellow);
        Bytes sixteenColours = Dib(32, DibFormat::Indexed4, kRed);
        Bytes manyColours = Dib(32, DibFormat::Indexed8, kGrey);
        // Takes the entry by value, so the caller's block and its depth are untouched.
        auto noBitCount = [](pixtest::GroupEntry entry) {
            entry.image.bitCount = 0;
            return entry;
        };
        pixtest::NeBuilder builder;
        builder.addResource(winres::RT_ICON, 1, small);
        builder.addResource(winres::RT_ICON, 2, shallow);
        builder.addResource(winres::RT_ICON, 3, deep);
        builder.addResource(winres::RT_ICON, 4, large);
        builder.addResource(winres::RT_ICON, 6, sixteenColours);
        builder.addResource(winres::RT_ICON, 7, manyColours);
        builder.addResource(winres::RT_GROUP_ICON, 1,
                            pixtest::MakeGroupIconDir(
                                {EntryFor(small, 1), EntryFor(shallow, 2), EntryFor(deep, 3)}));
        builder.addResource(winres::RT_GROUP_ICON, 2,
                            pixtest::MakeGroupIconDir({EntryFor(large, 4)}));
        // No RT_ICON 99 is added above. The entry itself describes a good 32 x 32 image, so the
        // group looks usable until its image is loaded.
        builder.addResource(winres::RT_GROUP_ICON, 3,
                            pixtest::MakeGroupIconDir({EntryFor(deep, 99)}));
        // With the bit count at 0, only the colour count can rank these two. A 256-colour image
        // doesn't fit that byte and has 0 there; comparing the bytes as they stand would wrongly
        // prefer 16 over 0.
        builder.addResource(winres::RT_GROUP_ICON, 5,
                            pixtest::MakeGroupIconDir({noBitCount(EntryFor(sixteenColours, 6)),
                                                       noBitCount(EntryFor(manyColours, 7))}));
        path = dir.write("library.icl", builder.build());
    }

    pixtest::ScratchDir dir;
    std::string path;
};

TEST_F(IconLibrary, OneIconPerGroupInOrder) {
    // Group 3 is counted although it gives no icon, so the count can exceed the number of icons
    // extracted.
    EXPECT_EQ(gfx::ExtractIconCount(path), 4);
    auto icons = gfx::ExtractIcons(path, 0, 4);
    // Group 3's image is missing: it gives no icon and the others close up.
    ASSERT_EQ(icons.size(), 3u);
    ExpectUniform32(icons[0], kBlue);
    ExpectUniform32(icons[1], kYellow);  // 48 x 48 scaled
    ExpectUniform32(icons[2], kGrey);    // colour count 0: 256 colours or more
}

TEST_F(IconLibrary, SingleIconsByIndex) {
    ExpectUniform32(gfx::ExtractIcon(path, 0), kBlue);
    ExpectUniform32(gfx::ExtractIcon(path, 1), kYellow);
    // Here the index keeps its group: the missing image leaves a gap at 2, and group 5 stays at
    // index 3. In a list from ExtractIcons the same icon is at position 2, so positions there
    // can't be passed back as indexes.
    EXPECT_EQ(gfx::ExtractIcon(path, 2), nullptr);
    ExpectUniform32(gfx::ExtractIcon(path, 3), kGrey);
    EXPECT_EQ(gfx::ExtractIcon(path, 4), nullptr);
    EXPECT_EQ(gfx::ExtractIcon(path, -1), nullptr);

    // The second argument is the first index and the third the number of icons wanted.
    auto second = gfx::ExtractIcons(path, 1, 1);
    ASSERT_EQ(second.size(), 1u);
    ExpectUniform32(second[0], kYellow);
    EXPECT_TRUE(gfx::ExtractIcons(path, 4, 10).empty());
    EXPECT_TRUE(gfx::ExtractIcons(path, 0, 0).empty());
}

}  // namespace
