// Cursors: RT_CURSOR images of modules, .cur files and the first frame of
// .ani files in the icon collection, their hot spots, and their saves as .cur.

#include <gtest/gtest.h>

#include "export/RowSaving.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconGroups.h"
#include "icons/IconSources.h"
#include "support/FileIcons.h"
#include "support/FoundRecords.h"
#include "support/ImageBlocks.h"
#include "support/NeBuilder.h"
#include "support/TestFiles.h"

namespace icons {
namespace {

using pixtest::Bytes;

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

Bytes FixtureBytes(const std::string& name) {
    return pixtest::ReadFileBytes(Fixture(name));
}

// The entry without its path, and the caption.
std::vector<std::string> Rows(const IconCollection& icons) {
    std::vector<std::string> rows;
    for (const TFoundFile& found : icons.FoundIcons) {
        rows.push_back(IconEntryOf(found).substr(found.Path().size() + 1) + " " +
                       FoundFileCaption(found));
    }
    return rows;
}

// cursors.rc links arrow.cur (a 32 x 32 1-bit image with hot spot 3, 4 and a
// 16 x 16 4-bit one with hot spot 1, 2) as cursor group 1, and two RT_CURSOR
// resources that hold no cursor image: they give no row.
TEST(Cursors, TheCursorsOfAModuleAreRowsWithTheirHotSpots) {
    for (const std::string arch : {"x86_64", "i686"}) {
        const std::string module = Fixture("cursors-" + arch + ".dll");
        IconCollection icons;
        pixtest::AppendFileIcons(icons, module);
        EXPECT_EQ(Rows(icons),
                  (std::vector<std::string>{"1|2|1|32|32|0 cursors-" + arch + "-C1(32-1)",
                                            "2|2|4|16|16|1 cursors-" + arch + "-C2(16-4)"}));
        ASSERT_EQ(icons.IconCount, 2);
        EXPECT_EQ(icons.ImageList5.icon(0).width(), 64);

        auto first = CursorImageOf(icons.FoundIcons[0]);
        ASSERT_TRUE(first);
        EXPECT_EQ(std::make_pair(first->hotspotX, first->hotspotY),
                  std::make_pair(uint16_t{3}, uint16_t{4}));
        EXPECT_EQ(Bytes(first->block.begin(), first->block.end()), FixtureBytes("img32x1.bin"));
        EXPECT_EQ(std::make_pair(icons.FoundIcons[1].HotspotX, icons.FoundIcons[1].HotspotY),
                  std::make_pair(uint16_t{1}, uint16_t{2}));
        EXPECT_FALSE(CursorImageOf(pixtest::RecordIn(module, 9, kCursorImageKind)));
        EXPECT_FALSE(CursorImageOf(pixtest::RecordIn(module, 10, kCursorImageKind)));

        // The group is the cursor file it was linked from.
        std::vector<SourceGroup> groups = GroupsOfFile(module);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].kind, GroupKind::Cursor);
        EXPECT_EQ(groups[0].label, "1");
        EXPECT_EQ(groups[0].file.bytes(), FixtureBytes("arrow.cur")) << arch;
        EXPECT_EQ(GroupsOfEntry(module, 2, kCursorImageKind, false).size(), 1u);
    }
}

// A 16-bit module's cursors and cursor group are read as a PE module's are.
TEST(Cursors, TheCursorsOfA16BitModule) {
    const Bytes image = FixtureBytes("img32x1.bin");
    Bytes cursor = {7, 0, 9, 0};  // hot spot 7, 9
    cursor.insert(cursor.end(), image.begin(), image.end());
    // RT_GROUP_CURSOR: header (0, 2, 1), then width, doubled height, planes,
    // bit count, byte count and the RT_CURSOR identifier.
    Bytes group(6 + 14, 0);
    pixtest::PutU16(group, 2, 2);
    pixtest::PutU16(group, 4, 1);
    pixtest::PutU16(group, 6, 32);
    pixtest::PutU16(group, 8, 64);
    pixtest::PutU16(group, 10, 1);
    pixtest::PutU16(group, 12, 1);
    pixtest::PutU32(group, 14, static_cast<uint32_t>(cursor.size()));
    pixtest::PutU16(group, 18, 3);
    pixtest::NeBuilder ne;
    ne.addResource(winres::RT_CURSOR, 3, cursor);
    ne.addResource(winres::RT_GROUP_CURSOR, 20, group);
    pixtest::ScratchDir dir;
    const std::string path = dir.write("moved.exe", ne.build());

    IconCollection icons;
    pixtest::AppendFileIcons(icons, path);
    EXPECT_EQ(Rows(icons), (std::vector<std::string>{"3|2|1|32|32|0 moved-C3(32-1)"}));
    std::vector<SourceGroup> groups = GroupsOfEntry(path, 3, kCursorImageKind, true);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].label, "20");
    // A 16-bit module stores its resources in whole alignment units, so the
    // image is followed by the padding it was stored with.
    const Bytes saved = groups[0].file.bytes();
    auto entries = ReadCursorDirectory(saved);
    ASSERT_TRUE(entries && entries->size() == 1u);
    EXPECT_EQ((*entries)[0].hotspotX, 7);
    EXPECT_EQ((*entries)[0].hotspotY, 9);
    const Bytes expected = pixtest::MakeCurFile({{image, 7, 9}});
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 14),
              Bytes(expected.begin(), expected.begin() + 14));
    EXPECT_EQ(Bytes(saved.begin() + 22, saved.begin() + 22 + image.size()), image);
}

// A cursor row saved as an icon is a one-image cursor file with its hot spot,
// for module cursors, .cur files and the first frame of an .ani file.
TEST(Cursors, ACursorRowIsSavedAsACursorFileWithItsHotSpot) {
    pix::WriteSession session;
    struct Case {
        std::string path;
        int number;
        std::string image;
        uint16_t x, y;
    };
    const Case cases[] = {
        {Fixture("cursors-x86_64.dll"), 2, "img16x4.bin", 1, 2},
        {Fixture("arrow.cur"), 0, "img32x1.bin", 3, 4},
        {Fixture("arrow.cur"), 1, "img16x4.bin", 1, 2},
        {Fixture("animation.ani"), 0, "img32x8.bin", 5, 6},
    };
    pixtest::ScratchDir dir;
    for (const Case& c : cases) {
        const TFoundFile row = pixtest::RecordIn(c.path, c.number, kCursorImageKind);
        const std::string target = dir.file("saved.cur");
        auto saved = iconexport::SaveRowAsIconFile(session, row, nullptr, target,
                                                   iconexport::IconSourceFallback::Nothing);
        ASSERT_TRUE(saved && saved->ok()) << c.path;
        const Bytes bytes = pixtest::ReadFileBytes(target);
        auto entries = ReadCursorDirectory(bytes);
        ASSERT_TRUE(entries && entries->size() == 1u) << c.path;
        EXPECT_EQ((*entries)[0].hotspotX, c.x);
        EXPECT_EQ((*entries)[0].hotspotY, c.y);
        EXPECT_EQ(Bytes(bytes.begin() + (*entries)[0].offset, bytes.end()), FixtureBytes(c.image));
        // The picture of a cursor row is its image at its own size.
        auto icon = iconexport::FindRowIcon(row, nullptr, iconexport::RowIconUse::SingleSave);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->width(), c.image == "img16x4.bin" ? 16 : 32);
    }
}

TEST(Cursors, CursorFilesAndTheFirstFrameOfAnimations) {
    IconCollection icons;
    pixtest::AppendFileIcons(icons, Fixture("arrow.cur"));
    pixtest::AppendFileIcons(icons, Fixture("animation.ani"));
    EXPECT_EQ(Rows(icons), (std::vector<std::string>{"0|2|1|32|32|0 arrow-C0(32-1)",
                                                     "1|2|4|16|16|1 arrow-C1(16-4)",
                                                     "0|2|8|32|32|2 animation-C0(32-8)"}));
    // The cursor file is its own group.
    std::vector<SourceGroup> groups = GroupsOfFile(Fixture("arrow.cur"));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].file.bytes(), FixtureBytes("arrow.cur"));
    // The icon file readers keep refusing cursor files.
    pixtest::ScratchDir dir;
    const std::string named = dir.write("arrow.ico", FixtureBytes("arrow.cur"));
    EXPECT_EQ(ReadIconFile(named), nullptr);
    EXPECT_FALSE(ReadIconFileIndex(named));
    IconCollection asIcon;
    pixtest::AppendFileIcons(asIcon, named);
    EXPECT_EQ(asIcon.IconCount, 0);
}

// Damaged cursor files give no row and no hot spot, and never hang.
TEST(Cursors, DamagedCursorFilesGiveNothing) {
    const Bytes cur = FixtureBytes("arrow.cur");
    const Bytes ani = FixtureBytes("animation.ani");
    auto changed = [](Bytes bytes, auto change) {
        change(bytes);
        return bytes;
    };
    // The animation's chunks: RIFF at 0, ACON at 8, anih at 12 (36 bytes of
    // data), LIST at 56, fram at 64, the first icon chunk at 68.
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"icon.cur", changed(cur, [](Bytes& b) { pixtest::PutU16(b, 2, 1); })},
        {"offset.cur", changed(cur, [](Bytes& b) { pixtest::PutU32(b, 6 + 12, 0xFFFFFF00); })},
        {"size.cur", changed(cur, [](Bytes& b) { pixtest::PutU32(b, 6 + 8, 0x7FFFFFFF); })},
        {"count.cur", changed(cur, [](Bytes& b) { pixtest::PutU16(b, 4, 0xFFFF); })},
        {"shared.cur",
         changed(cur,
                 [](Bytes& b) {
                     pixtest::PutU32(b, 6 + 16 + 12, 6 + 32);  // both images at one offset
                     pixtest::PutU32(b, 6 + 16 + 8, static_cast<uint32_t>(b.size() - 38));
                     pixtest::PutU32(b, 6 + 8, static_cast<uint32_t>(b.size() - 38));
                 })},
        {"cut.cur", Bytes(cur.begin(), cur.begin() + 30)},
        {"riff.ani", changed(ani, [](Bytes& b) { b[8] = 'X'; })},
        {"anih.ani", changed(ani, [](Bytes& b) { pixtest::PutU32(b, 16, 0xFFFFFFF0); })},
        {"list.ani", changed(ani, [](Bytes& b) { pixtest::PutU32(b, 60, 0xFFFFFFF0); })},
        {"zero.ani", changed(ani, [](Bytes& b) { pixtest::PutU32(b, 72, 0); })},
        {"frame.ani", changed(ani, [](Bytes& b) { pixtest::PutU16(b, 76 + 2, 7); })},
        {"fram.ani", changed(ani, [](Bytes& b) { b[64] = 'x'; })},
        {"cut.ani", Bytes(ani.begin(), ani.begin() + 90)},
        {"empty.ani", Bytes()},
    };
    pixtest::ScratchDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write(c.name, c.bytes);
        IconCollection icons;
        pixtest::AppendFileIcons(icons, path);
        // (An icon file under a cursor's name still reaches the shell's
        // extraction, which knows icon files by their header.)
        for (const TFoundFile& found : icons.FoundIcons) {
            EXPECT_NE(found.Kind, kCursorImageKind) << c.name;
        }
        EXPECT_FALSE(CursorImageOf(pixtest::RecordIn(path, 0, kCursorImageKind))) << c.name;
        EXPECT_TRUE(GroupsOfFile(path).empty()) << c.name;
    }
}

}  // namespace
}  // namespace icons
