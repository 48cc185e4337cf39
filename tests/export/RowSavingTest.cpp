// Saving icon-pane rows as icon files and pictures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/AtomicFile.h"
#include "export/CombinedIcon.h"
#include "export/IconSaves.h"
#include "export/RowSaving.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconSources.h"
#include "support/FileIcons.h"
#include "support/FoundRecords.h"
#include "support/ImageBlocks.h"
#include "support/TestFiles.h"

namespace iconexport {
namespace {

using pixtest::Bytes;
using pixtest::DibFormat;

std::string FixtureModule(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name + "-x86_64.dll";
}

icons::TFoundFile Row(const std::string& path, int number, int kind) {
    return pixtest::RecordIn(path, number, kind);
}

// A save that wrote its file.
bool Written(const std::optional<pix::WriteResult>& saved) {
    return saved && saved->ok();
}

gfx::IconPtr ListIcon() {
    auto block =
        pixtest::MakeDibBlock(32, 32, DibFormat::Rgb24, [](int, int) { return 0xFFFFFF00u; });
    return gfx::CreateIconFromResourceEx(block, 0, 0);
}

Bytes ThreeImageIconFile() {
    auto fill = [](gfx::Argb c) { return [c](int, int) { return c; }; };
    return pixtest::MakeIcoFile(
        {pixtest::MakeDibBlock(16, 16, DibFormat::Indexed4, fill(0xFFFF0000)),
         pixtest::MakeDibBlock(24, 24, DibFormat::Rgb24, fill(0xFF00FF00)),
         pixtest::MakeDibBlock(40, 40, DibFormat::Argb32, fill(0xFF0000FF))});
}

class SilentMessages : public ::testing::Test {
protected:
    pixtest::ScratchDir dir;
};

using SaveRowAsIconFileTest = SilentMessages;

TEST_F(SaveRowAsIconFileTest, ModuleRowBecomesAOneImageFileOfItsResource) {
    pix::WriteSession session;
    std::string target = dir.file("m.ico");
    auto list = ListIcon();
    ASSERT_TRUE(Written(SaveRowAsIconFile(session, Row(FixtureModule("images"), 3, 0), list.get(),
                                          target, IconSourceFallback::ListIcon)));
    auto saved = icons::ReadIconFileForSave(target);
    auto resource = icons::ReadModuleIcon(FixtureModule("images"), 3);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->imageCount(), 1u);
    EXPECT_EQ(saved->images[0].width, 48u);
    EXPECT_EQ(saved->images[0].colours, 32u);
    Bytes expected = resource->images[0].bits;
    pixtest::PutU32(expected, pixtest::dib::kSizeImage, 0);
    EXPECT_EQ(saved->images[0].bits, expected);
}

TEST_F(SaveRowAsIconFileTest, IconFileRowSavesTheWholeFile) {
    pix::WriteSession session;
    std::string source = dir.write("src.ico", ThreeImageIconFile());
    std::string target = dir.file("t.ico");
    auto list = ListIcon();
    ASSERT_TRUE(Written(SaveRowAsIconFile(session, Row(source, 1, 0), list.get(), target,
                                          IconSourceFallback::ListIcon)));
    auto saved = icons::ReadIconFileForSave(target);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->imageCount(), 3u);
}

TEST_F(SaveRowAsIconFileTest, ShellIconsAndLostSourcesUseTheListImage) {
    pix::WriteSession session;
    auto list = ListIcon();
    // Kind 1, even of a module that has resources.
    ASSERT_TRUE(Written(SaveRowAsIconFile(session, Row(FixtureModule("images"), 1, 1), list.get(),
                                          dir.file("k1.ico"), IconSourceFallback::ListIcon)));
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("k1.ico")).size(), 766u);
    // A resource that is gone: the dialog's save falls back, the single save does not.
    ASSERT_TRUE(Written(SaveRowAsIconFile(session, Row(FixtureModule("images"), 77, 0), list.get(),
                                          dir.file("gone.ico"), IconSourceFallback::ListIcon)));
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("gone.ico")).size(), 766u);
    EXPECT_FALSE(Written(SaveRowAsIconFile(session, Row(FixtureModule("images"), 77, 0), list.get(),
                                           dir.file("none.ico"), IconSourceFallback::Nothing)));
    EXPECT_TRUE(pixtest::ReadFileBytes(dir.file("none.ico")).empty());
}

using FindRowIconTest = SilentMessages;

TEST_F(FindRowIconTest, FindsTheIconInTheRowsSource) {
    std::string source = dir.write("src.ico", ThreeImageIconFile());
    auto list = ListIcon();
    // An icon file's row takes the image with its number.
    auto fromFile = FindRowIcon(Row(source, 2, 0), list.get(), RowIconUse::MultiSave);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->width(), 40);
    // A module row takes its resource at its own size.
    auto fromModule =
        FindRowIcon(Row(FixtureModule("images"), 3, 0), list.get(), RowIconUse::MultiSave);
    ASSERT_NE(fromModule, nullptr);
    EXPECT_EQ(fromModule->width(), 48);
    // Kind 1 rows and lost resources give the list image.
    for (const auto& row :
         {Row(FixtureModule("images"), 3, 1), Row(FixtureModule("images"), 77, 0)}) {
        auto icon = FindRowIcon(row, list.get(), RowIconUse::MultiSave);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->pixel(0, 0), 0xFFFFFF00u);
    }
}

TEST_F(FindRowIconTest, IconFileImageWithoutIconDependsOnTheSave) {
    Bytes junk(48, 0x33);
    std::string source = dir.write(
        "j.ico",
        pixtest::MakeIcoFile({junk, pixtest::MakeDibBlock(16, 16, DibFormat::Indexed4,
                                                          [](int, int) { return 0xFF000000u; })}));
    auto list = ListIcon();
    EXPECT_EQ(FindRowIcon(Row(source, 0, 0), list.get(), RowIconUse::MultiSave), nullptr);
    auto single = FindRowIcon(Row(source, 0, 0), list.get(), RowIconUse::SingleSave);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->pixel(0, 0), 0xFFFFFF00u);
}

TEST_F(FindRowIconTest, PicturesShowTheBackgroundWhereTransparent) {
    pix::WriteSession session;
    auto icon = FindRowIcon(Row(FixtureModule("images"), 3, 0), nullptr, RowIconUse::SingleSave);
    ASSERT_NE(icon, nullptr);
    SaveIconAsPicture(session, *icon, 255, PictureFormat::Bitmap, dir.file("p.bmp"));
    Bytes bmp = pixtest::ReadFileBytes(dir.file("p.bmp"));
    ASSERT_EQ(pix::ByteReader(bmp).i32(18).value_or(0), 48);
    // Bottom-left pixel lies in the transparent frame: red, stored blue first.
    EXPECT_EQ(bmp[54], 0);
    EXPECT_EQ(bmp[55], 0);
    EXPECT_EQ(bmp[56], 255);
}

// An icon file of three images of 64 x 64 at 32 bits, each more than a page.
Bytes ThreeLargeImages() {
    auto fill = [](gfx::Argb c) { return [c](int, int) { return c; }; };
    return pixtest::MakeIcoFile(
        {pixtest::MakeDibBlock(64, 64, DibFormat::Argb32, fill(0xFFFF0000)),
         pixtest::MakeDibBlock(64, 64, DibFormat::Argb32, fill(0xFF00FF00)),
         pixtest::MakeDibBlock(64, 64, DibFormat::Argb32, fill(0xFF0000FF))});
}

// A file that shrinks after its icons were read: its lost bytes read as zeros,
// and no picture is made of them, whether the file shrank before the save or
// while it ran. Rows before the cut are saved as before.
TEST_F(SilentMessages, RowsOfAFileThatShrankAreNotSaved) {
    const std::string path = dir.write("shrinking.ico", ThreeLargeImages());
    std::vector<icons::TFoundFile> rows = icons::ReadFileIcons(path).value();
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(rows[1].Offset + 100)), 0);
    EXPECT_TRUE(rows[0].Intact());
    EXPECT_FALSE(rows[1].Intact());
    EXPECT_FALSE(rows[2].Intact());

    gfx::ImageList noList(32, 32);
    std::filesystem::create_directory(dir.file("out"));
    RowsSaveResult saved = SaveRowsAsPng(rows, {"a", "b", "c"}, dir.file("out/"), noList, nullptr);
    EXPECT_TRUE(saved.ok());
    EXPECT_EQ(saved.filesWritten, 1u);
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/a.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/b.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/c.png")));
    EXPECT_FALSE(SaveRowAsPngAt(rows[2], dir.file("single.png"), noList));

    // Cut after the save read the image and before its file took the place
    // of the target: the target keeps what it held.
    const pixtest::Bytes old{'o', 'l', 'd'};
    ASSERT_TRUE(pixtest::WriteFileBytes(dir.file("cut.ico"), old));
    pix::WriteSession session(pix::WriteSession::Flush::None);
    GuardedSave cut = SaveIfIntact(session, rows[0], [&](pix::WriteSession& intact) {
        pix::AtomicFile file(dir.file("cut.ico"), intact);
        EXPECT_TRUE(file.write(rows[0].Block()));
        EXPECT_EQ(::truncate(path.c_str(), 10), 0);
        return file.commit() ? pix::WriteResult::written(file.targetPath())
                             : pix::WriteResult::failed(file.targetPath(), file.error());
    });
    EXPECT_TRUE(cut.damaged);
    EXPECT_FALSE(cut.result);
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("cut.ico")), old);
}

// What the saves of the rows write: the second row's icon or cursor file and
// its PNG picture, and the one file of all the rows.
struct Saved {
    Bytes iconFile;
    Bytes png;
    Bytes combined;
    bool operator==(const Saved&) const = default;
};

Saved SaveEach(const std::vector<icons::TFoundFile>& rows, const std::string& target) {
    pix::WriteSession session;
    Saved saved;
    EXPECT_TRUE(Written(SaveRowAsIconFile(session, rows[1], nullptr, target + ".ico",
                                          IconSourceFallback::Nothing)));
    saved.iconFile = pixtest::ReadFileBytes(target + ".ico");
    EXPECT_TRUE(
        Written(SaveRowAsPng(session, rows[1], nullptr, RowIconUse::SingleSave, target + ".png")));
    saved.png = pixtest::ReadFileBytes(target + ".png");
    saved.combined = CombineImages(rows).bytes;
    return saved;
}

// The saves write the bytes the rows were read from, whatever became of the
// file since: deleted, or replaced by another file moved into its place (as
// programs save). The replacements hold other images under the same numbers.
TEST_F(SilentMessages, SavesWriteTheBytesThatWereReadWhateverBecameOfTheFile) {
    const Bytes otherImage = pixtest::ReadFileBytes(std::string(ICON_FIXTURE_DIR) + "/img32x8.bin");
    struct Case {
        std::string name;
        int kind;
        Bytes replacement;
    };
    const Case cases[] = {
        {"arrow.cur", icons::kCursorImageKind,
         pixtest::MakeCurFile({{otherImage, 7, 8}, {otherImage, 9, 10}})},
        {"cursors-x86_64.dll", icons::kCursorImageKind,
         pixtest::ReadFileBytes(FixtureModule("images"))},
        {"three.ico", icons::kOwnImageKind, ThreeImageIconFile()},
    };
    for (const Case& c : cases) {
        for (const bool replaced : {false, true}) {
            pixtest::ScratchDir source;
            const std::string path = source.write(
                c.name, pixtest::ReadFileBytes(std::string(ICON_FIXTURE_DIR) + "/" + c.name));
            icons::IconCollection read;
            pixtest::AppendFileIcons(read, path);
            std::vector<icons::TFoundFile> rows;
            for (const icons::TFoundFile& found : read.FoundIcons) {
                if (found.Kind == c.kind) {
                    rows.push_back(found);
                }
            }
            ASSERT_GE(rows.size(), 2u) << c.name;
            const Saved shown = SaveEach(rows, dir.file("shown"));
            ASSERT_FALSE(shown.iconFile.empty() || shown.png.empty() || shown.combined.empty());
            if (replaced) {
                ASSERT_EQ(::rename(source.write("new", c.replacement).c_str(), path.c_str()), 0);
            } else {
                ASSERT_TRUE(std::filesystem::remove(path));
            }
            EXPECT_EQ(SaveEach(rows, dir.file("later")), shown) << c.name << " " << replaced;
            if (c.kind == icons::kCursorImageKind) {
                auto entries = icons::ReadCursorDirectory(shown.iconFile);
                ASSERT_TRUE(entries && entries->size() == 1u);
                EXPECT_EQ((*entries)[0].hotspotX, rows[1].HotspotX);
                EXPECT_EQ((*entries)[0].hotspotY, rows[1].HotspotY);
            }
        }
    }
}

// A row whose record holds no bytes of its image is a save that fails and
// writes nothing, never one that passes for written: a cursor has no list
// image to fall back on, and here no row has one.
TEST_F(SilentMessages, ARowWithoutItsImageBytesFailsToSaveAndWritesNothing) {
    pix::WriteSession session;
    pixtest::ScratchDir into;
    gfx::ImageList noList(32, 32);
    for (const std::string entry :
         {"/gone/arrow.cur|0|2|1|32|32|0", "/gone/three.ico|1|0|8|32|32|0"}) {
        const icons::TFoundFile row = pixtest::RecordOf(entry);
        auto dialogSave = SaveRowAsIconFile(session, row, iconexport::ListIcon(noList, 0),
                                            into.file("a.ico"), IconSourceFallback::ListIcon);
        ASSERT_TRUE(dialogSave) << entry;
        EXPECT_FALSE(dialogSave->ok()) << entry;
        EXPECT_FALSE(SaveRowAsIconFileAt(row, into.file("b.ico"), noList)) << entry;
        EXPECT_FALSE(SaveRowAsPngAt(row, into.file("c.png"), noList)) << entry;
        EXPECT_FALSE(
            SaveRowAsPictureAt(row, into.file("d.bmp"), noList, gfx::kWhite, PictureFormat::Bitmap))
            << entry;
        RowsSaveResult many = SaveRowsAsIconFiles({row}, {"e"}, into.path() + "/", noList);
        EXPECT_FALSE(many.ok()) << entry;
        EXPECT_EQ(many.filesWritten, 0u);
        EXPECT_EQ(CombineImages({row}).problem, CombineProblem::NoImage);
        EXPECT_TRUE(std::filesystem::is_empty(into.path())) << entry;
    }
}

}  // namespace
}  // namespace iconexport
