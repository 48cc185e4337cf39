// The icon, bitmap and JPEG writers.

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "export/Writers.h"
#include "icons/IconFormats.h"
#include "icons/IconRender.h"
#include "support/ImageBlocks.h"
#include "support/TestFiles.h"

namespace iconexport {
namespace {

using pixtest::Bytes;
using pixtest::DibFormat;

// Red sits in the lowest byte of a ColorRef, so 255 is pure red and shows up as 0xFFFF0000 in a
// rendered picture.
constexpr gfx::ColorRef kRed = 255;

// Left half transparent, right half opaque light grey-green (not a palette
// colour, so the nearest one must be chosen).
gfx::IconPtr HalfTransparentIcon(int size, DibFormat format) {
    // The first function gives the colours, the second the mask, where true means transparent. The
    // border is fixed at x = 16, so the icon is split into halves only at size 32.
    auto block = pixtest::MakeDibBlock(
        size, size, format, [](int x, int) { return x < 16 ? 0xFF000000u : 0xFF10F020u; },
        [](int x, int) { return x < 16; });
    return gfx::CreateIconFromResourceEx(block, 0, 0);
}

TEST(WriteHandleIcon, WritesA16ColourIconFile) {
    pix::WriteSession session;
    pixtest::ScratchDir dir;
    auto icon = HalfTransparentIcon(32, DibFormat::Rgb24);
    std::string path = dir.file("a.ico");
    WriteHandleIcon(session, *icon, path);
    Bytes file = pixtest::ReadFileBytes(path);
    // 6 bytes of file header, 16 of directory entry, 40 of bitmap header, 64 of palette, 512 of
    // pixels and 128 of mask: 766. The fixed offsets read below depend on this layout.
    ASSERT_EQ(file.size(), 766u);
    pix::ByteReader r(file);
    auto directory = icons::ReadIconDirectory(file);
    ASSERT_TRUE(directory);
    EXPECT_EQ(directory->count, 1);
    EXPECT_EQ(*r.u8(6), 32);
    EXPECT_EQ(*r.u8(7), 32);
    EXPECT_EQ(*r.u8(8), 4);
    EXPECT_EQ(*r.u16(10), 0);
    EXPECT_EQ(*r.u16(12), 0);
    // 104 is the bitmap header plus 16 palette entries of 4 bytes. The pixels take 32 x 32 / 2 =
    // 512 bytes at 4 bits each, the mask 32 x 32 / 8 = 128 at one bit each.
    EXPECT_EQ(*r.u32(14), 104u + 512 + 128);
    EXPECT_EQ(*r.u32(18), 22u);
    EXPECT_EQ(*r.u32(22), 40u);
    EXPECT_EQ(*r.i32(26), 32);
    // The height in an icon's bitmap header covers the colour rows and the mask rows together, so
    // 32 becomes 64.
    EXPECT_EQ(*r.i32(30), 64);
    EXPECT_EQ(*r.u16(34), 1);
    EXPECT_EQ(*r.u16(36), 4);
    EXPECT_EQ(*r.u32(42), 512u);
    EXPECT_EQ(*r.u32(54), 16u);
    // The palette starts at 22 + 40 = 62. Bytes 00 00 FF 00 read as a little-endian number give
    // 0x00FF0000.
    EXPECT_EQ(*r.u32(62 + 4 * 9), 0x00FF0000u);  // palette entry 9: red, stored B G R 0
    EXPECT_EQ(*r.u32(62 + 4 * 7), 0x00C0C0C0u);

    auto set = icons::ReadIconFile(path);
    ASSERT_NE(set, nullptr);
    // Drawing over red tells the halves apart: a transparent pixel shows the red, an opaque one
    // its palette colour, here (16, 240, 32) mapped to (0, 255, 0).
    auto picture = icons::RenderIconToBitmap(set->images[0].icon.get(), kRed);
    EXPECT_EQ(picture->pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(picture->pixel(31, 5), 0xFF00FF00u);  // nearest palette colour: green
}

TEST(WriteHandleIcon, AlphaBecomesTheMask) {
    pix::WriteSession session;
    pixtest::ScratchDir dir;
    // All pixels are white and differ only in alpha, 16 on the left and 255 on the right. The red
    // seen on the left can therefore come only from a mask derived from the alpha.
    auto block = pixtest::MakeDibBlock(
        16, 16, DibFormat::Argb32, [](int x, int) { return x < 8 ? 0x10FFFFFFu : 0xFFFFFFFFu; });
    WriteHandleIcon(session, *gfx::CreateIconFromResourceEx(block, 0, 0), dir.file("a.ico"));
    auto set = icons::ReadIconFile(dir.file("a.ico"));
    ASSERT_NE(set, nullptr);
    auto picture = icons::RenderIconToBitmap(set->images[0].icon.get(), kRed);
    EXPECT_EQ(picture->pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(picture->pixel(15, 0), 0xFFFFFFFFu);
}

// An opaque pixel takes the palette colour nearest to its own colour, not to
// its colour weighted by its alpha; a transparent pixel is black under its
// mask bit, so that a drawing that XORs the colour in leaves the background.
TEST(WriteHandleIcon, OpaquePixelsTakeTheNearestColourOfTheirOwnColour) {
    pix::WriteSession session;
    pixtest::ScratchDir dir;
    auto block = pixtest::MakeDibBlock(16, 16, DibFormat::Argb32, [](int x, int) {
        // Alpha 140 has to count as opaque and alpha 21 as transparent. Neither is an extreme
        // value, so the writer must decide by a threshold.
        return x < 8 ? 0x8CE60000u : 0x15B60000u;  // (230, 0, 0) at alpha 140; at alpha 21
    });
    WriteHandleIcon(session, *gfx::CreateIconFromResourceEx(block, 0, 0), dir.file("a.ico"));
    Bytes file = pixtest::ReadFileBytes(dir.file("a.ico"));
    // A pixel row takes 8 bytes at 4 bits each. A mask row needs 2 bytes but is padded to 4, hence
    // 16 * 4.
    ASSERT_EQ(file.size(), 6u + 16 + 40 + 64 + 16 * 8 + 16 * 4);
    const size_t pixels = 6 + 16 + 40 + 64;
    // The left pixel is in the high half of a byte. Weighted by alpha, 230 would become 126 and
    // pick the dark red; the unweighted 230 picks entry 9. Rows are stored bottom up, but all rows
    // are equal here.
    EXPECT_EQ(file[pixels] >> 4, 9);      // (255, 0, 0), not (128, 0, 0) of 230 x 140 / 255
    EXPECT_EQ(file[pixels + 7] & 15, 0);  // transparent: black under the mask
    auto set = icons::ReadIconFile(dir.file("a.ico"));
    ASSERT_NE(set, nullptr);
    auto picture = icons::RenderIconToBitmap(set->images[0].icon.get(), kRed);
    EXPECT_EQ(picture->pixel(15, 0), 0xFFFF0000u);
}

// The caller owns the folder, and the file name is fixed, so a second call with the same folder
// would replace the first file.
Bytes BitmapFileOf(const gfx::Bitmap& picture, const pixtest::ScratchDir& dir) {
    pix::WriteSession session;
    WriteBitmapFile(session, picture, dir.file("a.bmp"));
    return pixtest::ReadFileBytes(dir.file("a.bmp"));
}

TEST(WriteBitmapFile, WritesA24BitBottomUpBitmap) {
    pixtest::ScratchDir dir;
    gfx::Bitmap picture(3, 2, 0xFF112233);
    // One pixel differs from the rest, which makes both the row order and the byte order visible
    // in the file.
    picture.setPixel(0, 0, 0xFFAABBCC);  // top left
    Bytes file = BitmapFileOf(picture, dir);
    const uint32_t rowBytes = 12;  // 9 bytes padded to 4
    // 14 bytes of file header and 40 of bitmap header come before the pixels, so they begin at 54.
    ASSERT_EQ(file.size(), 54u + 2 * rowBytes);
    pix::ByteReader r(file);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(*r.u32(2), file.size());
    EXPECT_EQ(*r.u32(10), 54u);
    EXPECT_EQ(*r.u32(14), 40u);
    EXPECT_EQ(*r.i32(18), 3);
    // A positive height marks the rows as stored from the bottom up.
    EXPECT_EQ(*r.i32(22), 2);
    EXPECT_EQ(*r.u16(28), 24);
    EXPECT_EQ(*r.u32(30), 0u);
    EXPECT_EQ(*r.u32(34), 2 * rowBytes);
    // The top row is stored last, blue first.
    EXPECT_EQ(file[54 + rowBytes], 0xCC);
    EXPECT_EQ(file[54 + rowBytes + 2], 0xAA);
    EXPECT_EQ(file[54], 0x33);
}

struct DecodedJpeg {
    int width = 0;
    int height = 0;
    int components = 0;
    // Starts as true so that the check for a baseline file cannot pass on a value the decoder
    // never set.
    bool progressive = true;
    std::vector<uint8_t> rgb;
};

// The manager has to stay the first member: the error handler receives a pointer to it and casts
// that pointer back to JpegErrors to reach jump.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Reads a JPEG with libjpeg itself, independently of the writer being tested. Returns false if the
// file cannot be opened or decoded; out may then be partly filled.
bool DecodeJpeg(const std::string& path, DecodedJpeg& out) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.manager);
    // libjpeg requires that error_exit does not return, and its default handler ends the process.
    // The jump turns an error into a failed test.
    errors.manager.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1);
    };
    // Must come before the first libjpeg call that can fail, or the handler would jump to a place
    // not yet set. cinfo was zeroed above, so destroying it works even if its creation was what
    // failed.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    // Fills the header fields read next and chooses the default output format, so it must precede
    // jpeg_start_decompress, which computes the output size.
    jpeg_read_header(&cinfo, TRUE);
    out.components = cinfo.num_components;
    out.progressive = cinfo.progressive_mode;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    // Three bytes per pixel fit the RGB output that libjpeg chooses by default for a colour JPEG.
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    // jpeg_read_scanlines advances output_scanline itself; the row pointer is worked out from it
    // anew each time.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgb.data() + static_cast<size_t>(cinfo.output_scanline) * out.width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return true;
}

TEST(WriteJpegFile, WritesABaselineColourJpeg) {
    pix::WriteSession session;
    pixtest::ScratchDir dir;
    auto icon = HalfTransparentIcon(32, DibFormat::Rgb24);
    auto picture = icons::RenderIconToBitmap(icon.get(), kRed);
    WriteJpegFile(session, *picture, dir.file("a.jpg"));
    Bytes file = pixtest::ReadFileBytes(dir.file("a.jpg"));
    ASSERT_GT(file.size(), 20u);
    // The JFIF tag follows the start marker, the segment marker and the segment length, two bytes
    // each, so it begins at byte 6.
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 10), "JFIF");
    DecodedJpeg jpeg;
    ASSERT_TRUE(DecodeJpeg(dir.file("a.jpg"), jpeg));
    EXPECT_EQ(jpeg.width, 32);
    EXPECT_EQ(jpeg.height, 32);
    EXPECT_EQ(jpeg.components, 3);
    EXPECT_FALSE(jpeg.progressive);
    // Transparent pixels are red within the tolerance of the compression.
    const uint8_t* red = &jpeg.rgb[(5 * 32 + 2) * 3];
    EXPECT_GT(red[0], 230);
    EXPECT_LT(red[1], 30);
    EXPECT_LT(red[2], 30);
}

TEST(Writers, AFileThatCannotBeCreatedSaysWhyAndKeepsWhatWasThere) {
    pix::WriteSession session;
    pixtest::ScratchDir dir;
    gfx::Bitmap picture(4, 4, 0xFFFFFFFF);
    auto icon = HalfTransparentIcon(32, DibFormat::Rgb24);
    // The parent folder is absent, so the open fails with ENOENT, and all three writers have to
    // report the failure through their result.
    std::string missing = dir.file("no-such-folder/a.bmp");
    pix::WriteResult written = WriteBitmapFile(session, picture, missing);
    EXPECT_FALSE(written.ok());
    EXPECT_EQ(written.path, missing);
    EXPECT_EQ(written.error, ENOENT);
    EXPECT_EQ(written.reason(), std::strerror(ENOENT));
    EXPECT_FALSE(WriteJpegFile(session, picture, dir.file("no-such-folder/a.jpg")));
    EXPECT_FALSE(WriteHandleIcon(session, *icon, dir.file("no-such-folder/a.ico")));

    // A target that is a folder cannot be replaced; nothing is left beside it.
    std::filesystem::create_directory(dir.file("taken.bmp"));
    EXPECT_EQ(WriteBitmapFile(session, picture, dir.file("taken.bmp")).error, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken.bmp")));
    // Counts what is left after the failed writes. The single entry is the folder taken.bmp, so no
    // partial or temporary file remained.
    size_t entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace iconexport
