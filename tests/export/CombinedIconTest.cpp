// The selected images as one icon file: each image's bytes as stored, each
// directory entry from the image, compared with an independent writer.

#include <gtest/gtest.h>

#include "export/CombinedIcon.h"
#include "icons/IconSources.h"
#include "support/ImageBlocks.h"
#include "support/TestFiles.h"

namespace iconexport {
namespace {

using pixtest::Bytes;

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

std::vector<icons::TFoundFile> Records(const std::string& path) {
    return icons::ReadFileIcons(path).value();
}

Bytes BlockOf(const icons::TFoundFile& record) {
    return Bytes(record.Block().begin(), record.Block().end());
}

TEST(CombineImages, ImagesOfSeveralFilesInTheirOrderEachAsStored) {
    const auto images = Records(Fixture("images-x86_64.dll"));
    const auto groups = Records(Fixture("groups-x86_64.dll"));
    ASSERT_GE(images.size(), 5u);
    ASSERT_GE(groups.size(), 2u);
    // A 32 px image, the stored PNG of 256 px, a 16 px image of another file
    // and the same 16 px image again: both copies stay.
    std::vector<icons::TFoundFile> chosen = {images[1], images[4], groups[0], groups[0]};
    ASSERT_TRUE(chosen[1].Png);
    CombinedIcon combined = CombineImages(chosen);
    EXPECT_EQ(combined.problem, CombineProblem::None);
    EXPECT_FALSE(combined.cursor);
    EXPECT_EQ(combined.images, 4);
    std::vector<Bytes> blocks;
    for (const icons::TFoundFile& record : chosen) {
        blocks.push_back(BlockOf(record));
    }
    EXPECT_EQ(combined.bytes, pixtest::MakeIcoFile(blocks));
}

TEST(CombineImages, CursorImagesAloneMakeACursorFileWithTheirHotSpots) {
    const auto cursors = Records(Fixture("cursors-x86_64.dll"));
    ASSERT_EQ(cursors.size(), 2u);
    CombinedIcon combined = CombineImages({cursors[1], cursors[0]});
    EXPECT_TRUE(combined.cursor);
    // The fixture's hot spots: (1, 2) for the 16 px image, (3, 4) for the other.
    std::vector<pixtest::CursorBlock> expected = {{BlockOf(cursors[1]), 1, 2},
                                                  {BlockOf(cursors[0]), 3, 4}};
    EXPECT_EQ(combined.bytes, pixtest::MakeCurFile(expected));

    // With an icon among them, all are written as icon images.
    const auto images = Records(Fixture("images-x86_64.dll"));
    CombinedIcon mixed = CombineImages({images[0], cursors[1]});
    EXPECT_FALSE(mixed.cursor);
    EXPECT_EQ(mixed.bytes, pixtest::MakeIcoFile({BlockOf(images[0]), BlockOf(cursors[1])}));
}

TEST(CombineImages, UnreadableImagesAreLeftOutAndCounted) {
    const auto images = Records(Fixture("images-x86_64.dll"));
    icons::TFoundFile lost = images[0];
    lost.Offset = lost.Source->bytes->size();  // its bytes no longer there
    CombinedIcon combined = CombineImages({lost, images[2]});
    EXPECT_EQ(combined.unreadable, 1);
    EXPECT_EQ(combined.bytes, pixtest::MakeIcoFile({BlockOf(images[2])}));

    EXPECT_EQ(CombineImages({lost}).problem, CombineProblem::NoImage);
    EXPECT_EQ(CombineImages({}).problem, CombineProblem::NoImage);
    EXPECT_FALSE(CombineProblemText(CombineProblem::TooLarge, true).empty());
}

}  // namespace
}  // namespace iconexport
