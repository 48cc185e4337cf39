// The destination folder, its creation, the single save's name and kind, and
// the multi-icon saves of icon files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "export/IconSaves.h"
#include "export/SaveTargets.h"
#include "export/Writers.h"
#include "icons/IconFormats.h"
#include "icons/IconSources.h"
#include "support/FileIcons.h"
#include "support/TestFiles.h"

namespace iconexport {
namespace {

namespace fs = std::filesystem;

// The text is not inspected for a separator at its end: "/tmp/icons/" becomes "/tmp/icons//",
// which POSIX resolves to the same folder. Just the empty text and the root stay as they are.
TEST(DestFolder, AppendsTheSeparatorUnlessRootOrEmpty) {
    struct Case {
        const char* text;
        const char* dest;
    };
    for (const Case& c : {Case{"", ""}, Case{"/", "/"}, Case{"/tmp/icons", "/tmp/icons/"},
                          Case{"/tmp/icons/", "/tmp/icons//"}, Case{"ab", "ab/"}}) {
        EXPECT_EQ(DestFolder(c.text), c.dest) << c.text;
    }
}

TEST(Make_Dir, CreatesEveryMissingFolderAndIgnoresExistingOnes) {
    pixtest::ScratchDir dir;
    // Three levels are missing at once, so creating only the last one would fail.
    std::string deep = dir.file("a/b/c");
    Make_Dir(deep);
    EXPECT_TRUE(fs::is_directory(deep));
    Make_Dir(deep + "/");  // existing folders and the root: no failure
    Make_Dir("/");
    EXPECT_TRUE(fs::is_directory(deep));
    // A relative path is created below the current directory.
    fs::path previous = fs::current_path();
    // The current directory belongs to the whole process. It is put back before the check, so that
    // a failed expectation cannot leave later tests in the scratch folder.
    fs::current_path(dir.path());
    Make_Dir("rel/x");
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_directory(dir.file("rel/x")));
}

TEST(PrepareDestination, CreatesAMissingFolder) {
    pixtest::ScratchDir dir;
    std::string folder = dir.file("new/icons");
    // The result is ready for a file name to be appended. The empty folder stays empty and does
    // not turn into the root.
    EXPECT_EQ(PrepareDestination(folder), folder + "/");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(PrepareDestination(""), "");
}

// A name is cut so that it fits 255 bytes with its tail, never inside a
// character (two-byte é, four-byte 😀); a run of stray continuation bytes,
// no character at all, is cut where the room ends.
TEST(NumberedFileName, LongNamesAreCutBeforeACharacterKeepingNumberAndExtension) {
    auto times = [](const std::string& text, size_t count) {
        std::string out;
        for (size_t i = 0; i < count; ++i) {
            out += text;
        }
        return out;
    };
    const std::string e = "\xC3\xA9";
    const std::string smiley = "\xF0\x9F\x98\x80";
    // Room for the name is 255 bytes less the tail. ".ico" leaves 251: 125 two-byte characters
    // (250 bytes) or 62 four-byte ones (248). "_2.ico" leaves 249, hence 124 two-byte characters.
    // Number 1 adds no suffix.
    struct Case {
        std::string name;
        int n;
        std::string expected;
    } cases[] = {
        {"shell32-3", 1, "shell32-3.ico"},
        {"shell32-3", 3, "shell32-3_3.ico"},
        {std::string(251, 'a'), 1, std::string(251, 'a') + ".ico"},
        {std::string(300, 'a'), 1, std::string(251, 'a') + ".ico"},
        {times(e, 300), 1, times(e, 125) + ".ico"},
        {times(e, 300), 2, times(e, 124) + "_2.ico"},
        {times(smiley, 100), 1, times(smiley, 62) + ".ico"},
        {std::string(300, '\x80'), 1, std::string(251, '\x80') + ".ico"},
    };
    for (const Case& c : cases) {
        // On failure the length is printed instead of the name, which may be hundreds of bytes
        // long.
        EXPECT_EQ(NumberedFileName(c.name, ".ico", c.n), c.expected) << c.name.size() << " " << c.n;
    }
}

TEST(SaveAsDefaultName, ReplacesDotsAndCutsWholeCharacters) {
    EXPECT_EQ(SaveAsDefaultName("x.y-3(32-8)"), "x_y-3(32-8)");
    // The limit here is 259 characters, counted as characters and not as bytes, unlike the 255
    // bytes of NumberedFileName.
    EXPECT_EQ(SaveAsDefaultName(std::string(300, 'a')), std::string(259, 'a'));
    // "ä" is two bytes: 259 characters are 518 bytes, none cut in half.
    std::string umlauts;
    for (int i = 0; i < 300; ++i) {
        umlauts += "ä";
    }
    EXPECT_EQ(SaveAsDefaultName(umlauts), umlauts.substr(0, 518));
}

// Case is ignored. ".ico" and ".bmp" count anywhere in the path, so "/tmp/a.icons/b.bmp" is an
// icon. ".png" counts only at the end, but there it wins: "/tmp/a.icons/x.PNG" is a PNG, while
// "/tmp/a.png/x.bmp" is a bitmap. Whatever is left over is a JPEG.
TEST(SaveAsKindOfPath, IconBeforeBitmapBeforeJpeg) {
    struct Case {
        const char* path;
        int kind;
    };
    for (const Case& c :
         {Case{"/tmp/a.icons/b.bmp", kSaveAsIcon}, Case{"/tmp/x.Ico", kSaveAsIcon},
          Case{"/tmp/x.BMP", kSaveAsBitmap}, Case{"/tmp/a.bmpx/y.jpg", kSaveAsBitmap},
          Case{"/tmp/x.jpg", kSaveAsJpeg}, Case{"/tmp/x", kSaveAsJpeg},
          Case{"/tmp/a.icons/x.PNG", kSaveAsPng}, Case{"/tmp/a.png/x.bmp", kSaveAsBitmap},
          Case{"/tmp/x.png.jpg", kSaveAsJpeg}}) {
        EXPECT_EQ(SaveAsKindOfPath(c.path), c.kind) << c.path;
    }
}

TEST(SaveColorValue, TruncatesAndRefusesNonColours) {
    // The fraction is dropped, not rounded: 255.9 gives 255. The largest colour is 16777215, or
    // 0xFFFFFF.
    EXPECT_EQ(SaveColorValue(255.9), 255u);
    EXPECT_EQ(SaveColorValue(16777215.0), gfx::kWhite);
    // Converting a double that does not fit the integer type is undefined in C++, so such values
    // must be caught before the cast. NaN needs care of its own, since each ordered comparison
    // with it is false.
    EXPECT_EQ(SaveColorValue(-1.0), gfx::kWhite);
    EXPECT_EQ(SaveColorValue(1e20), gfx::kWhite);
    EXPECT_EQ(SaveColorValue(std::nan("")), gfx::kWhite);
}

// The multi-icon save of icon files over the rows of a real icon collection.
class SaveRowsAsIconFilesTest : public ::testing::Test {
protected:
    static std::string Fixture(const std::string& name) {
        return std::string(ICON_FIXTURE_DIR) + "/" + name;
    }

    icons::TFoundFile row(int index) const {
        return icons.FoundIcons.at(static_cast<size_t>(index));
    }

    // Starts empty in each test; every AppendFileIcons call adds its rows behind the existing
    // ones, so the order of the calls decides the row numbers.
    icons::IconCollection icons;
    pixtest::ScratchDir dir;
};

TEST_F(SaveRowsAsIconFilesTest, ModuleRowsHoldTheirOneResourceImage) {
    pixtest::AppendFileIcons(icons, Fixture("images-x86_64.dll"));
    // Rows 0 (resource 1, 16 x 16, 4 bits) and 2 (resource 3, 48 x 48, 32 bits).
    EXPECT_TRUE(SaveRowsAsIconFiles({row(0), row(2)}, {"images-1(16-4)", "abc"}, dir.path() + "/",
                                    icons.IconList32));
    auto first = icons::ReadIconFileForSave(dir.file("images-1(16-4).ico"));
    auto second = icons::ReadIconFileForSave(dir.file("abc.ico"));
    // The reader returns null for a file it cannot use, so both pointers are checked before they
    // are followed.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(first->imageCount(), 1u);
    ASSERT_EQ(second->imageCount(), 1u);
    EXPECT_EQ(first->images[0].colours, 4u);
    EXPECT_EQ(second->images[0].width, 48u);
    EXPECT_EQ(second->images[0].colours, 32u);
}

TEST_F(SaveRowsAsIconFilesTest, IconFileRowsSaveTheWholeFileAndShellRowsTheListImage) {
    pixtest::AppendFileIcons(icons, Fixture("three.ico"));
    pixtest::AppendFileIcons(icons, Fixture("lastbad-x86_64.dll"));  // rows 3 and 4; 4 is kind 1
    // Three rows from the icon file and two from the module; the check pins down the numbering
    // used below.
    ASSERT_EQ(icons.IconCount, 5);
    ASSERT_EQ(row(4).Kind, 1);
    SaveRowsAsIconFiles({row(1), row(4)}, {"file", "shell"}, dir.path() + "/", icons.IconList32);
    auto whole = icons::ReadIconFileForSave(dir.file("file.ico"));
    ASSERT_NE(whole, nullptr);
    // Row 1 stands for only one image of three.ico, yet the saved file holds all three.
    EXPECT_EQ(whole->imageCount(), 3u);
    // The size of a 32 x 32 icon with 16 colours: 22 bytes of directory, 40 of header, 64 of
    // palette, 512 of pixels and 128 of mask make 766.
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("shell.ico")).size(), 766u);
}

TEST_F(SaveRowsAsIconFilesTest, AFileThatCannotBeCreatedEndsTheSaveAndKeepsEarlierFiles) {
    pixtest::AppendFileIcons(icons, Fixture("lastbad-x86_64.dll"));  // row 1 is kind 1
    pixtest::AppendFileIcons(icons, Fixture("three.ico"));
    std::string missing = dir.file("missing/shell.ico");
    // The failing row is the kind 1 row, between a module row and an icon file row. The save stops
    // there, so "third" is never written.
    pix::WriteResult saved =
        SaveRowsAsIconFiles({row(0), row(1), row(2)}, {"first", "missing/shell", "third"},
                            dir.path() + "/", icons.IconList32);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ(saved.path, missing);
    EXPECT_EQ(saved.error, ENOENT);
    EXPECT_FALSE(pixtest::ReadFileBytes(dir.file("first.ico")).empty());
    EXPECT_FALSE(fs::exists(dir.file("third.ico")));
    // The save does not create folders itself; a missing one is an error.
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

}  // namespace
}  // namespace iconexport
