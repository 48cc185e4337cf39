// Files that claim far more than their bytes hold: entries come from the
// directories alone, and each distinct image is decoded at most once while the
// pictures of what is looked at stay in bounded caches.

#include <gtest/gtest.h>

#include "icons/IconFormats.h"
#include "icons/IconSources.h"
#include "support/CraftedFiles.h"
#include "support/FileIcons.h"
#include "support/TestFiles.h"

namespace icons {
namespace {

// Asks for every row's three pictures, as scrolling through the pane and
// selecting every row for a save would.
void LookAtEveryRow(const IconCollection& icons) {
    for (int row = 0; row < icons.IconCount; ++row) {
        (void)icons.ImageList5.icon(row);
        (void)icons.IconList32.icon(row);
        (void)icons.IconList16.icon(row);
    }
}

std::string Tail(const std::string& entry) {
    return entry.substr(entry.find('|') + 1);
}

TEST(CraftedFiles, EntriesSharingOneImageShareOnePicture) {
    pixtest::ScratchDir dir;
    std::string path = dir.write("shared.dll", pixtest::MakeSharedImageModule(60000));
    IconCollection icons;
    pixtest::AppendFileIcons(icons, path);
    ASSERT_EQ(icons.IconCount, 60000);
    EXPECT_EQ(Tail(IconEntryOf(icons.FoundIcons.at(0))), "1|0|32|1|1|0");
    EXPECT_EQ(Tail(IconEntryOf(icons.FoundIcons.at(59999))), "-5536|0|32|1|1|59999");
    EXPECT_EQ(icons.distinctImageCount(), 1u);
    LookAtEveryRow(icons);
    EXPECT_EQ(icons.decodedImageCount(), 1u);
    EXPECT_EQ(icons.ImageList5.cachedCount(), 1u);
    EXPECT_EQ(icons.ImageList5.icon(12345).pixel(0, 0), icons.ImageList5.icon(0).pixel(0, 0));
}

// The resource section comes after 65,534 empty sections: every icon is
// found with its bytes.
TEST(CraftedFiles, ResourcesAfterManySectionsAreFound) {
    pixtest::ScratchDir dir;
    std::string path = dir.write("sections.dll", pixtest::MakeManySectionsModule());
    IconCollection icons;
    pixtest::AppendFileIcons(icons, path);
    ASSERT_EQ(icons.IconCount, pixtest::kManySectionsImages);
    EXPECT_EQ(Tail(IconEntryOf(icons.FoundIcons.at(pixtest::kManySectionsImages - 1))),
              "2000|0|32|1|1|1999");
}

TEST(CraftedFiles, ManyNamedGroupsGiveOneShellIconEach) {
    pixtest::ScratchDir dir;
    std::string path = dir.write("groups.dll", pixtest::MakeManyGroupsModule());
    IconCollection icons;
    pixtest::AppendFileIcons(icons, path);
    // The module's own good image, then the shell's icon of every group (the
    // last own image is damaged).
    ASSERT_EQ(icons.IconCount, 1 + pixtest::kManyGroups);
    EXPECT_EQ(Tail(IconEntryOf(icons.FoundIcons.at(1))), "0|1|256|32|32|1");
    EXPECT_EQ(Tail(IconEntryOf(icons.FoundIcons.at(icons.IconCount - 1))),
              "131069|1|256|32|32|131070");
    EXPECT_EQ(icons.distinctImageCount(), 2u);  // at its own size and at 32 x 32
    EXPECT_EQ(icons.IconList32.icon(pixtest::kManyGroups).width(), 32);
}

TEST(CraftedFiles, IconFileOfManyImagesKeepsOnlyWhatIsLookedAt) {
    pixtest::ScratchDir dir;
    std::string path = dir.write("many.ico", pixtest::MakeManyImagesIconFile(65535));
    IconCollection icons;
    pixtest::AppendFileIcons(icons, path);
    ASSERT_EQ(icons.IconCount, 65535);
    EXPECT_EQ(Tail(IconEntryOf(icons.FoundIcons.at(65534))), "65534|0|32|1|1|65534");
    LookAtEveryRow(icons);
    EXPECT_LE(icons.ImageList5.cachedCount(), 256u);
    EXPECT_LE(icons.IconList16.cachedCount(), 1024u);
    EXPECT_LE(icons.decodedImageCount(), 16u);
    // A picture asked for again after it left the cache is made again alike.
    gfx::Argb first = icons.IconList32.icon(0).pixel(0, 0);
    LookAtEveryRow(icons);
    EXPECT_EQ(icons.IconList32.icon(0).pixel(0, 0), first);
}

TEST(CraftedFiles, SharedLargePngIsDecodedOnce) {
    pixtest::ScratchDir dir;
    std::string path = dir.write("png.dll", pixtest::MakeSharedPngModule(2000));
    IconCollection icons;
    pixtest::AppendFileIcons(icons, path);
    ASSERT_EQ(icons.IconCount, 2000);
    EXPECT_EQ(Tail(IconEntryOf(icons.FoundIcons.at(0))), "1|0|32|1024|1024|0");
    LookAtEveryRow(icons);
    EXPECT_EQ(icons.decodedImageCount(), 1u);
    EXPECT_EQ(icons.ImageList5.icon(1999).pixel(10, 10), 0xFF3070B0u);
}

TEST(CraftedFiles, IconFileIndexAgreesWithTheFullRead) {
    // Images with and without an icon, as the full read makes them.
    pixtest::ScratchDir dir;
    pixtest::Bytes broken = pixtest::TinyImageBlock(1);
    broken.resize(20);
    std::string path = dir.write(
        "mixed.ico",
        pixtest::MakeIcoFile({pixtest::TinyImageBlock(0), broken,
                              pixtest::MakePngBlock(4, 4, [](int, int) { return 0xFF102030u; })}));
    auto set = ReadIconFile(path);
    auto read = ReadIconFileIndex(path);
    ASSERT_TRUE(set && read);
    const std::unique_ptr<IconFileIndex>& index = read.value();
    ASSERT_EQ(index->images.size(), set->images.size());
    for (size_t i = 0; i < set->images.size(); ++i) {
        EXPECT_EQ(index->images[i].hasIcon, set->images[i].icon != nullptr) << i;
        // The block the index names makes the same icon as the full read.
        auto icon = gfx::CreateIconFromResourceEx(index->block(i), 0, 0);
        EXPECT_EQ(icon != nullptr, set->images[i].icon != nullptr) << i;
    }
    EXPECT_FALSE(ReadIconFileIndex(dir.write("short.ico", pixtest::Bytes{0, 0, 1, 0, 5})));
}

}  // namespace
}  // namespace icons
