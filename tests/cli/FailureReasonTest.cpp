// The extractor names why a file gave no icon: damage at an offset, a limit
// of this program, a file that is no module or icon file, or no icons at all.
// Each case is a file written here and run through the real program.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/winres/Module.h"
#include "support/ImageBlocks.h"
#include "support/NeBuilder.h"
#include "support/PeBuilder.h"
#include "support/TestFiles.h"

namespace {

using pixtest::Bytes;

// Runs `pixmarrow-extract --list path` and keeps only its messages.
pixtest::CommandOutput ListWithMessages(const std::string& path) {
    // Redirection order matters: stderr is first pointed at the captured stream, then stdout alone
    // is dropped. Swapped, both would go to /dev/null and the output would always be empty. The
    // path stands in single quotes, so it may hold spaces but no single quote.
    return pixtest::RunShellCommand(std::string("'") + EXTRACTOR + "' --list '" + path +
                                    "' 2>&1 >/dev/null");
}

// Where bytes first occur in a file, for offsets inside a built module.
size_t OffsetOf(const Bytes& file, const Bytes& part) {
    auto at = std::search(file.begin(), file.end(), part.begin(), part.end());
    // This check does not stop the test: when the part is missing, the size of the file is
    // returned and the expected message comes out wrong too.
    EXPECT_NE(at, file.end());
    return static_cast<size_t>(at - file.begin());
}

Bytes FourBitImage(int side) {
    // Even columns are opaque white and odd ones opaque black.
    return pixtest::MakeDibBlock(side, side, pixtest::DibFormat::Indexed4,
                                 [](int x, int) { return x % 2 ? 0xFF000000u : 0xFFFFFFFFu; });
}

// A module holding one RT_ICON image; its file offset goes to *at.
Bytes ModuleWithImage(const Bytes& image, size_t* at) {
    pixtest::PeBuilder pe;
    // No RT_GROUP_ICON goes in, so the expected messages must come from reading the image itself.
    pe.addIds(winres::RT_ICON, 1, 1, pe.addData(image));
    // The builder decides the layout, so the image's place is searched for afterwards. Callers
    // must therefore damage the image before passing it in, not after.
    Bytes file = pe.build();
    *at = OffsetOf(file, image);
    return file;
}

// An icon library (NE) of one icon group and its image.
Bytes IconLibrary(const Bytes& image) {
    pixtest::NeBuilder ne;
    ne.addResource(winres::RT_ICON, 1, image);
    // The 1 beside the directory entry refers to the RT_ICON added above under the same number.
    ne.addResource(winres::RT_GROUP_ICON, 1,
                   pixtest::MakeGroupIconDir({{pixtest::DirectoryEntryFor(image), 1}}));
    return ne.build();
}

struct Case {
    // Serves as file name and as label of a failed check. The cases share one folder, so names
    // must differ.
    const char* name;
    // Writes the file (named name) and gives the message expected after "PATH: ".
    std::function<std::string(const std::string& path)> make;
};

std::string Write(const std::string& path, const Bytes& bytes) {
    EXPECT_TRUE(pixtest::WriteFileBytes(path, bytes));
    return path;
}

const std::vector<Case>& Cases() {
    // Built once, on the first call. The lambdas write nothing until the test calls make.
    static const std::vector<Case> cases = {
        {"bits.dll",
         [](const std::string& path) {
             Bytes image = FourBitImage(16);
             // A DIB has 1, 4, 8, 16, 24 or 32 bits per pixel, so 7 is refused. The message gives
             // the place of this field in the whole file, hence the block's offset plus the
             // field's.
             pixtest::PutU16(image, pixtest::dib::kBitCount, 7);
             size_t at = 0;
             Write(path, ModuleWithImage(image, &at));
             return "damaged at offset " + std::to_string(at + pixtest::dib::kBitCount) +
                    " (7 bits per pixel)";
         }},
        {"short-image.dll",
         [](const std::string& path) {
             Bytes image = FourBitImage(32);
             // Colour data follows the header and a palette of 16 entries of 4 bytes, 64 bytes in
             // all.
             const size_t colourAt = pixtest::dib::kHeaderSize + 16 * 4;
             // A 32 pixel row at 4 bits takes 16 bytes and the bitmap 512, so 10 bytes are not
             // even one row. The message names where the bitmap starts, not where the bytes run
             // out.
             image.resize(colourAt + 10);
             size_t at = 0;
             Write(path, ModuleWithImage(image, &at));
             return "damaged at offset " + std::to_string(at + colourAt) +
                    " (colour bitmap ends past the image block)";
         }},
        {"cut.dll",
         [](const std::string& path) {
             // Cut right after its headers: the resource directory is gone.
             Bytes module =
                 pixtest::ReadFileBytes(std::string(ICON_FIXTURE_DIR) + "/images-x86_64.dll");
             // The fixture must be longer than this, as resize would otherwise pad it with zeros
             // instead of cutting.
             module.resize(1024);
             Write(path, module);
             return std::string(
                 "damaged at offset 1024 (resource directory lies past the end of "
                 "the file)");
         }},
        {"bits.icl",
         [](const std::string& path) {
             Bytes image = FourBitImage(32);
             // A DIB must have exactly 1 plane.
             pixtest::PutU16(image, pixtest::dib::kPlanes, 3);
             Bytes library = IconLibrary(image);
             Write(path, library);
             return "damaged at offset " +
                    std::to_string(OffsetOf(library, image) + pixtest::dib::kPlanes) +
                    " (3 planes)";
         }},
        {"cut.icl",
         [](const std::string& path) {
             Bytes library = IconLibrary(FourBitImage(32));
             // The file ends exactly where the table would begin, so the reported offset equals
             // the file's length.
             library.resize(pixtest::NeBuilder::kResourceTableOffset);
             Write(path, library);
             return "damaged at offset " +
                    std::to_string(pixtest::NeBuilder::kResourceTableOffset) +
                    " (resource table lies past the end of the file)";
         }},
        {"mz.dll",
         [](const std::string& path) {
             // Offset 60 (0x3C) is where a DOS header stores the position of the newer header;
             // four bytes end long before it.
             Write(path, Bytes{'M', 'Z', 0, 0});
             return std::string("damaged at offset 60 (DOS header ends early)");
         }},
        {"huge-image.dll",
         [](const std::string& path) {
             Bytes image = FourBitImage(16);
             pixtest::PutU32(image, pixtest::dib::kWidth, 2048);
             // An icon's DIB height counts colour and mask rows together, so 4096 is reported as
             // 2048. The pixel data stays that of a 16 pixel image, so the limit has to be noticed
             // before the missing bytes.
             pixtest::PutU32(image, pixtest::dib::kHeight, 4096);
             size_t at = 0;
             Write(path, ModuleWithImage(image, &at));
             return std::string(
                 "beyond this program's limits (image of 2048 x 2048 pixels, larger than 1024)");
         }},
        {"huge-png.ico",
         [](const std::string& path) {
             Bytes png = pixtest::MakePngBlock(4, 4, [](int, int) { return 0xFF00FF00u; });
             // One side over 1024 is enough; the height of 16 is within the limit.
             pixtest::SetPngSize(png, 4096, 16);
             Write(path, pixtest::MakeIcoFile({png}));
             return std::string(
                 "beyond this program's limits (image of 4096 x 16 pixels, larger than 1024)");
         }},
        {"outside.ico",
         [](const std::string& path) {
             Bytes ico = pixtest::MakeIcoFile({FourBitImage(16)});
             // The directory header takes 6 bytes and the offset field lies 12 into the entry, at
             // 18. The message says 14, which is 6 + 8: the length field just before it.
             pixtest::PutU32(ico, 6 + 12, 100000);  // the image's offset
             Write(path, ico);
             return std::string("damaged at offset 14 (image 0 lies past the end of the file)");
         }},
        {"dos.exe",
         [](const std::string& path) {
             Bytes dos(0x80, 0);
             dos[0] = 'M';
             dos[1] = 'Z';
             // The header is complete here, unlike in mz.dll, and points to 0x40. That lies inside
             // the file but holds zeros, so no NE or PE signature is found.
             dos[0x3C] = 0x40;
             Write(path, dos);
             return std::string(
                 "not a module or icon file (a DOS program without a Windows header)");
         }},
        {"notes.txt",
         [](const std::string& path) {
             Write(path, Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
             return std::string("not a module or icon file");
         }},
        {"noicons.dll",
         [](const std::string& path) {
             std::filesystem::copy_file(std::string(ICON_FIXTURE_DIR) + "/noicons-x86_64.dll",
                                        path);
             return std::string("no icons found");
         }},
        {"empty.ico",
         [](const std::string& path) {
             // Little-endian words: reserved 0, type 1 for icons, count 0. The header is valid, so
             // this counts as having no icons, not as damage.
             Write(path, Bytes{0, 0, 1, 0, 0, 0});
             return std::string("no icons found (the directory lists no image)");
         }},
        {"cut.ani",
         [](const std::string& path) {
             Bytes animation =
                 pixtest::ReadFileBytes(std::string(ICON_FIXTURE_DIR) + "/animation.ani");
             // Unlike the cut modules, a cut animation is reported as no icon file, without an
             // offset.
             animation.resize(90);
             Write(path, animation);
             return std::string(
                 "not a module or icon file (no readable cursor file: its header or directory "
                 "is damaged)");
         }},
        {"empty.cur",
         [](const std::string& path) {
             // Type 2 marks a cursor file; the outcome matches that of the empty icon file.
             Write(path, Bytes{0, 0, 2, 0, 0, 0});
             return std::string("no icons found (the directory lists no image)");
         }},
    };
    return cases;
}

TEST(ExtractorFailures, NameTheReasonOfEachKind) {
    pixtest::ScratchDir dir;
    for (const Case& c : Cases()) {
        const std::string path = dir.file(c.name);
        // Must come before the run, since it writes the file as well as giving the reason.
        const std::string reason = c.make(path);
        pixtest::CommandOutput run = ListWithMessages(path);
        EXPECT_EQ(run.status, 1) << c.name;
        // The whole output is compared, so a second message or a missing line end fails too.
        EXPECT_EQ(run.out, "pixmarrow-extract: " + path + ": " + reason + "\n") << c.name;
    }
}

// A file that gives icons is not blamed for its one bad image.
TEST(ExtractorFailures, OnlyFilesWithoutIconsAreReported) {
    const std::string good = std::string(ICON_FIXTURE_DIR) + "/lastbad-x86_64.dll";
    pixtest::CommandOutput run = ListWithMessages(good);
    // Success and silence together: one readable icon is enough for status 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
}

}  // namespace
