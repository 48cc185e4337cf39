// Every icon image of a file, appended to the icon collection.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "icons/IconSources.h"
#include "support/FileIcons.h"
#include "support/ImageBlocks.h"
#include "support/NeBuilder.h"
#include "support/TestFiles.h"

namespace icons {
namespace {

using pixtest::Bytes;
using pixtest::DibFormat;

std::string FixtureModule(const std::string& name, const std::string& arch = "x86_64") {
    return std::string(ICON_FIXTURE_DIR) + "/" + name + "-" + arch + ".dll";
}

gfx::Argb Blue(int, int) {
    return 0xFF0000FF;
}

Bytes Block(int size, DibFormat format) {
    return pixtest::MakeDibBlock(size, size, format, Blue);
}

// The fields after the path: number|kind|bits|width|height|pane index, the
// last six of the line (a path may hold "|").
std::vector<std::string> EntryTails(const IconCollection& icons) {
    // Cuts each entry behind the sixth bar from its end, so the expected lists need no path.
    // "/tmp/x.dll|1|0|4|16|16|0" becomes "1|0|4|16|16|0".
    std::vector<std::string> tails;
    for (const TFoundFile& found : icons.FoundIcons) {
        const std::string entry = IconEntryOf(found);
        size_t bar = entry.size();
        // Each round searches to the left of the bar found before. The checks for 0 and npos end
        // the loop early, because bar - 1 would wrap at 0 and search the whole string again. An
        // entry with fewer than six bars comes back whole.
        for (int field = 0; field < 6 && bar != 0 && bar != std::string::npos; ++field) {
            bar = entry.rfind('|', bar - 1);
        }
        tails.push_back(bar == std::string::npos ? entry : entry.substr(bar + 1));
    }
    return tails;
}

// One row number addresses a record and its picture in all three image lists, so the four lengths
// have to agree after every change to the collection.
void ExpectParallel(const IconCollection& icons) {
    EXPECT_EQ(icons.IconCount, static_cast<int>(icons.FoundIcons.size()));
    EXPECT_EQ(icons.IconList16.count(), icons.IconCount);
    EXPECT_EQ(icons.IconList32.count(), icons.IconCount);
    EXPECT_EQ(icons.ImageList5.count(), icons.IconCount);
}

// An icon library: NE, two groups, each with a 16 and a 32 pixel image.
Bytes MakeIconLibrary() {
    pixtest::NeBuilder ne;
    Bytes small = Block(16, DibFormat::Indexed4);
    Bytes large = Block(32, DibFormat::Indexed8);
    // Group 1 owns the images 10 and 11, group 2 the images 20 and 21. The ids must not overlap,
    // since a group directory refers to its images by id alone.
    for (uint16_t group = 1; group <= 2; ++group) {
        uint16_t first = static_cast<uint16_t>(group * 10);
        ne.addResource(winres::RT_ICON, first, small);
        ne.addResource(winres::RT_ICON, first + 1, large);
        ne.addResource(
            winres::RT_GROUP_ICON, group,
            pixtest::MakeGroupIconDir({{pixtest::DirectoryEntryFor(small), first},
                                       {pixtest::DirectoryEntryFor(large), uint16_t(first + 1)}}));
    }
    return ne.build();
}

TEST(GetAllIcons, ModuleImagesWithoutGroupsInAscendingOrder) {
    // The 64-bit and the 32-bit module have to give the same list, so a difference points at the
    // parsing of one module format.
    for (const char* arch : {"x86_64", "i686"}) {
        IconCollection icons;
        std::string path = FixtureModule("images", arch);
        pixtest::AppendFileIcons(icons, path);
        // The last number is negative although the order is ascending: 40000 read as a signed
        // 16-bit number is 40000 - 65536 = -25536, which fits its place after 5. The final field
        // counts rows and has no gaps, unlike the resource numbers.
        EXPECT_EQ(EntryTails(icons), (std::vector<std::string>{
                                         "1|0|4|16|16|0",
                                         "2|0|8|32|32|1",
                                         "3|0|32|48|48|2",
                                         "4|0|1|32|32|3",
                                         "5|0|32|256|256|4",
                                         "-25536|0|24|16|16|5",
                                     }))
            << arch;
        EXPECT_EQ(IconEntryOf(icons.FoundIcons.at(0)), path + "|1|0|4|16|16|0");
        ExpectParallel(icons);
    }
}

TEST(GetAllIcons, PicturesOfTheImageLists) {
    IconCollection icons;
    pixtest::AppendFileIcons(icons, FixtureModule("images"));
    ASSERT_EQ(icons.IconCount, 6);
    // 48 x 48 (index 2): scaled in the 32 list, unscaled in the pane's corner.
    EXPECT_EQ(icons.IconList32.icon(2).width(), 32);
    // The same record has a picture of its own size in every list: 16, 32 and, below, 64 pixels
    // wide.
    EXPECT_EQ(icons.IconList16.icon(2).width(), 16);
    const gfx::Icon& pane = icons.ImageList5.icon(2);
    ASSERT_EQ(pane.width(), 64);
    EXPECT_EQ(pane.pixel(0, 0), 0xFFFFFFFFu);    // transparent frame on white
    EXPECT_EQ(pane.pixel(10, 10), 0xFF2060A0u);  // the icon, unscaled
    // (45, 45) lies inside the icon's 48 pixels and (50, 50) outside. Had the icon been stretched
    // to 64, (50, 50) would show its pixel near (37, 37) and not be white.
    EXPECT_EQ(pane.pixel(45, 45), 0xFF2060A0u);
    EXPECT_EQ(pane.pixel(50, 50), 0xFFFFFFFFu);  // white beyond 48
    // 256 x 256 PNG (index 4): scaled down to fill the square.
    const gfx::Icon& png = icons.ImageList5.icon(4);
    // Shrinking 256 to 64 divides by 4, so (62, 62) shows the source near (248, 248). Colour there
    // and in the centre means the picture reaches across the square.
    EXPECT_EQ(png.pixel(32, 32), 0xFF2060A0u);
    EXPECT_EQ(png.pixel(62, 62), 0xFF2060A0u);
}

// A module cut short after its icons were found, as a download or a build
// overwriting it in place does: the pictures made afterwards come from pages
// the file lost, and are blank or missing instead of ending the program.
TEST(GetAllIcons, PicturesOfAFileCutShortMeanwhileDoNotEndTheProgram) {
    pixtest::ScratchDir dir;
    const std::string path = dir.file("shrinking.dll");
    // The test works on a copy because it destroys the file, and the other tests read the same
    // fixture.
    std::filesystem::copy_file(FixtureModule("images"), path);
    IconCollection icons;
    pixtest::AppendFileIcons(icons, path);
    ASSERT_EQ(icons.IconCount, 6);
    // truncate shortens the existing file in place. Deleting it or writing a new one under its
    // name would leave the old contents readable through a mapping and test nothing.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    for (int i = 0; i < icons.IconCount; ++i) {
        // Only upper bounds are checked, as a picture may be missing altogether. The real test is
        // that asking for each of them returns.
        EXPECT_LE(icons.ImageList5.icon(i).width(), 64);
        EXPECT_LE(icons.IconList32.icon(i).width(), 32);
    }
}

TEST(GetAllIcons, UnusableLastImageAddsTheShellExtraction) {
    IconCollection icons;
    pixtest::AppendFileIcons(icons, FixtureModule("lastbad"));
    // The second field is the kind: 0 for an image of the file itself, 1 for the shell's
    // extraction. The unusable image leaves no row, and the shell's icon is numbered from 0 by
    // itself while its row number carries on at 1.
    EXPECT_EQ(EntryTails(icons), (std::vector<std::string>{"1|0|4|16|16|0", "0|1|256|32|32|1"}));
    ExpectParallel(icons);
    EXPECT_EQ(icons.IconList32.icon(1).width(), 32);
}

// Own images, the shell's extraction and cursors of one file all read their
// pictures from one mapping of it.
TEST(GetAllIcons, EachFileIsHeldOnceWhateverItsEntriesAre) {
    IconCollection icons;
    pixtest::AppendFileIcons(icons, FixtureModule("lastbad"));
    pixtest::AppendFileIcons(icons, FixtureModule("cursors"));
    // Two records come from each file, so four records against two held files show that the count
    // goes by file and not by record.
    ASSERT_EQ(icons.IconCount, 2 + 2);
    EXPECT_EQ(icons.heldFileCount(), 2u);
}

TEST(GetAllIcons, GroupedModuleShowsEveryImageOnce) {
    IconCollection icons;
    pixtest::AppendFileIcons(icons, FixtureModule("grouped", "i686"));
    // Every kind is 0: the group that refers to these images does not bring them in a second time
    // as a shell icon.
    EXPECT_EQ(EntryTails(icons),
              (std::vector<std::string>{"1|0|4|16|16|0", "2|0|8|32|32|1", "3|0|32|48|48|2"}));
}

TEST(GetAllIcons, ModuleWithoutIconsLeavesThePaneAsItWas) {
    IconCollection icons;
    pixtest::AppendFileIcons(icons, FixtureModule("images"));
    pixtest::AppendFileIcons(icons, FixtureModule("noicons"));
    // The count stays at the six icons of the first file, so appending a file that has none
    // neither adds rows nor clears earlier ones.
    EXPECT_EQ(icons.IconCount, 6);
    ExpectParallel(icons);
}

TEST(GetAllIcons, IconFileImagesAreNumberedByPosition) {
    pixtest::ScratchDir dir;
    // The extension is in capitals on purpose: it must be recognised like ".ico".
    std::string path = dir.write("three.ICO", pixtest::MakeIcoFile({Block(16, DibFormat::Indexed4),
                                                                    Block(32, DibFormat::Rgb24),
                                                                    Block(48, DibFormat::Argb32)}));
    IconCollection icons;
    pixtest::AppendFileIcons(icons, path);
    // An icon file has no resource ids, so the numbers start at 0, where the first module image
    // above is number 1.
    EXPECT_EQ(EntryTails(icons),
              (std::vector<std::string>{"0|0|4|16|16|0", "1|0|24|32|32|1", "2|0|32|48|48|2"}));
}

TEST(GetAllIcons, DamagedIconFileGivesNoOwnImages) {
    pixtest::ScratchDir dir;
    Bytes file = pixtest::MakeIcoFile({Block(16, DibFormat::Indexed4)});
    // The directory still promises the full length of the image, whose last 10 bytes are now gone.
    file.resize(file.size() - 10);
    IconCollection icons;
    pixtest::AppendFileIcons(icons, dir.write("short.ico", file));
    // An empty list passes as well. What must not appear is kind 0; the character behind the first
    // bar is the kind, as in "0|1|256|32|32|0".
    for (const std::string& tail : EntryTails(icons)) {
        EXPECT_EQ(tail.substr(tail.find('|') + 1, 1), "1") << "only the shell's extraction";
    }
    ExpectParallel(icons);
}

TEST(GetAllIcons, IconLibraryGivesShellIcons) {
    pixtest::ScratchDir dir;
    std::string path = dir.write("cards.icl", MakeIconLibrary());
    IconCollection icons;
    pixtest::AppendFileIcons(icons, FixtureModule("images"));
    pixtest::AppendFileIcons(icons, path);
    // Six module images plus one icon for each of the two groups, not one for each of the
    // library's four images.
    ASSERT_EQ(icons.IconCount, 8);
    // The number is the position of the group counted from 0, not its id 1 or 2, and of its 16 and
    // 32 pixel images the larger one is shown. The rows go on at 6 behind the first file's.
    EXPECT_EQ(IconEntryOf(icons.FoundIcons.at(6)), path + "|0|1|256|32|32|6");
    EXPECT_EQ(IconEntryOf(icons.FoundIcons.at(7)), path + "|1|1|256|32|32|7");
    // The caption takes the file name without folder and extension, then the number, and in
    // brackets the width and the bits field of the entry.
    EXPECT_EQ(FoundFileCaption(icons.FoundIcons[7]), "cards-1(32-256)");
    ExpectParallel(icons);
}

TEST(GetAllIcons, FilesWithoutIconsAddNothing) {
    pixtest::ScratchDir dir;
    Bytes text = {'h', 'e', 'l', 'l', 'o'};
    IconCollection icons;
    // The four inputs fail in different ways: text under a foreign extension, text under an icon's
    // extension, a path that does not exist, and a folder.
    pixtest::AppendFileIcons(icons, dir.write("a.txt", text));
    pixtest::AppendFileIcons(icons, dir.write("b.ico", text));
    pixtest::AppendFileIcons(icons, dir.file("missing.dll"));
    pixtest::AppendFileIcons(icons, dir.path());
    EXPECT_EQ(icons.IconCount, 0);
}

// A file without icons gives why, from the same reading: what it is not, the
// offset of its damage, or that it holds none.
TEST(ReadFileIcons, AFileWithoutIconsGivesItsReason) {
    pixtest::ScratchDir dir;
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    Bytes cut = pixtest::ReadFileBytes(FixtureModule("images"));
    cut.resize(1024);  // its resource directory is gone
    struct Case {
        std::string path;
        pix::ReadErrorKind kind;
        uint64_t offset;
    };
    // Only the damaged file has an offset to report: 1024, exactly the length it was cut to. For
    // the other reasons it stays 0.
    for (const Case& c : {
             Case{dir.write("a.txt", text), pix::ReadErrorKind::NotRecognised, 0},
             Case{dir.file("missing.dll"), pix::ReadErrorKind::NotRecognised, 0},
             Case{FixtureModule("noicons"), pix::ReadErrorKind::NoIcons, 0},
             Case{dir.write("cut.dll", cut), pix::ReadErrorKind::Damaged, 1024},
         }) {
        SCOPED_TRACE(c.path);
        FileIcons read = ReadFileIcons(c.path);
        // This has to stop the case on failure, because the lines below read the error, which a
        // successful result does not have.
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind, c.kind);
        EXPECT_EQ(read.error().offset, c.offset);
    }
}

// A file's records count from 0 and share one source; the collection numbers
// them on in pane order.
TEST(GetAllIcons, RecordsOfAFileShareTheirSourceAndAreNumberedOn) {
    std::vector<TFoundFile> first = ReadFileIcons(FixtureModule("images")).value();
    std::vector<TFoundFile> second = ReadFileIcons(FixtureModule("lastbad")).value();
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), 2u);
    // These checks come before the records are moved into the collection, which leaves the vectors
    // unusable and gives the records new numbers.
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_EQ(second[i].Index, static_cast<int>(i));
        EXPECT_EQ(second[i].Source, second[0].Source);
        EXPECT_FALSE(second[i].Block().empty());
    }
    IconCollection icons;
    icons.append(std::move(first));
    icons.append(std::move(second));
    ASSERT_EQ(icons.IconCount, 8);
    // The records of the second file had the indexes 0 and 1 and must now have 6 and 7, so that a
    // record's Index is also its row.
    for (int row = 0; row < icons.IconCount; ++row) {
        EXPECT_EQ(icons.FoundIcons[static_cast<size_t>(row)].Index, row);
    }
    EXPECT_EQ(icons.heldFileCount(), 2u);
    ExpectParallel(icons);
}

TEST(GetAllIcons, ReportsProgressThroughEachFile) {
    IconCollection icons;
    std::vector<std::pair<int, int>> reports;
    auto progress = [&](int done, int total) { reports.emplace_back(done, total); };
    pixtest::AppendFileIcons(icons, FixtureModule("images"), progress);
    pixtest::AppendFileIcons(icons, FixtureModule("lastbad"),
                             progress);  // two images, then one shell icon
    // Each pass reports once, when done has reached total. The pass over lastbad counts its
    // unusable image too, hence {2, 2}, and {1, 1} is the shell's extraction that follows. The
    // first file needs no such pass and has one report.
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{6, 6}, {2, 2}, {1, 1}}));
}

TEST(GetAllIcons, ClearEmptiesEverything) {
    IconCollection icons;
    pixtest::AppendFileIcons(icons, FixtureModule("images"));
    icons.clear();
    EXPECT_EQ(icons.IconCount, 0);
    // With the count at 0 this also requires all three image lists to be empty, not just the
    // records.
    ExpectParallel(icons);
}

// A library whose only group is named by a string, as Delphi names its
// program's icon.
Bytes MakeNamedGroupLibrary() {
    // The group has no numeric id, so a search that goes through numbers alone would miss it.
    pixtest::NeBuilder ne;
    Bytes image = Block(32, DibFormat::Indexed4);
    ne.addResource(winres::RT_ICON, 1, image);
    ne.addNamedResource(winres::RT_GROUP_ICON, "MAINICON",
                        pixtest::MakeGroupIconDir({{pixtest::DirectoryEntryFor(image), 1}}));
    return ne.build();
}

TEST(TestIcons, AnswersWhetherTheShellFindsAnIcon) {
    pixtest::ScratchDir dir;
    // The group with a string name must be found just like the numbered ones in the library below.
    EXPECT_TRUE(IconCollection::TestIcons(dir.write("named.icl", MakeNamedGroupLibrary())));
    EXPECT_TRUE(IconCollection::TestIcons(FixtureModule("grouped")));
    EXPECT_TRUE(IconCollection::TestIcons(dir.write("lib.icl", MakeIconLibrary())));
    // Images without a group are not found by the shell.
    EXPECT_FALSE(IconCollection::TestIcons(FixtureModule("images")));
    EXPECT_FALSE(IconCollection::TestIcons(FixtureModule("noicons")));
    EXPECT_FALSE(IconCollection::TestIcons(dir.file("missing.dll")));
}

}  // namespace
}  // namespace icons
