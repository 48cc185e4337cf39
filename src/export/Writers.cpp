/*
 * Builds the complete bytes of an icon, bitmap, JPEG or PNG file in memory; the Write functions
 * then pass the finished bytes to WriteFileAtomically. Because building comes first, a picture
 * that cannot be encoded is reported before the target is touched. The icon and bitmap builders
 * signal an impossible size by std::length_error, which their writers turn into EFBIG, while the
 * JPEG builder returns no value, which becomes EINVAL. PNG has only a builder here, so its caller
 * does the writing.
 */
#include "export/Writers.h"

#include <jpeglib.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/AtomicFile.h"
#include "base/ByteWriter.h"
#include "icons/IconFormats.h"

namespace iconexport {

namespace {

constexpr int kJpegQuality = 90;
constexpr uint32_t kInfoHeaderSize = 40;
// Sixteen palette entries of four bytes: blue, green, red and a zero.
constexpr uint32_t kColourTableBytes = 16 * 4;

struct Rgb {
    uint8_t r, g, b;
};

// The system's standard 16-colour palette.
constexpr std::array<Rgb, 16> kStandardPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Bytes of one stored row, from the decoder's checked arithmetic. The writers
// get pictures of at most the largest image size, so every size fits 32 bits.
uint32_t PaddedRowBytes(int width, int bitsPerPixel) {
    // Rows are padded to a multiple of four bytes: 10 pixels of 24 bits need 30 bytes and take 32.
    return static_cast<uint32_t>(gfx::DibRowBytes(width, bitsPerPixel).value_or(0));
}

// Bytes of a stored bitmap; throws for a picture whose size a bitmap file's
// 32-bit fields cannot hold.
uint32_t StoredImageBytes(int width, int height, int bitsPerPixel) {
    auto bytes = gfx::DibImageBytes(width, height, bitsPerPixel);
    // The 1024 bytes held back leave room for the 54 header bytes that BitmapFileBytes adds, so
    // its 32-bit file size cannot wrap.
    if (!bytes || *bytes > UINT32_MAX - 1024) {
        throw std::length_error("picture too large for a bitmap file");
    }
    return static_cast<uint32_t>(*bytes);
}

// Compares squared distances in RGB and ignores alpha. On a tie the lower index stays, since only
// a smaller distance replaces it: (64, 0, 0) is 4096 away from both black and dark red and becomes
// black, index 0.
uint8_t NearestPaletteIndex(gfx::Argb pixel) {
    int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    int best = 0;
    int bestDistance = INT_MAX;
    for (size_t i = 0; i < kStandardPalette.size(); ++i) {
        int dr = r - kStandardPalette[i].r, dg = g - kStandardPalette[i].g,
            db = b - kStandardPalette[i].b;
        int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return static_cast<uint8_t>(best);
}

// Transparent as the icon says: by alpha for icons with alpha, else by mask.
bool IsTransparent(const gfx::Icon& icon, int x, int y) {
    if (icon.hasAlpha()) {
        // Alpha is cut at the middle because the mask has one bit per pixel: 127 is transparent,
        // 128 is opaque.
        return (icon.pixel(x, y) >> 24) < 128;
    }
    return icon.transparentMaskBit(x, y);
}

// 4-bit colour rows, bottom row first. Transparent pixels of an icon with
// alpha are black, so that the mask alone shows the background there.
void AppendFourBitRows(pix::ByteWriter& out, const gfx::Icon& icon) {
    uint32_t rowBytes = PaddedRowBytes(icon.width(), 4);
    for (int y = icon.height() - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < icon.width(); ++x) {
            // Only icons with alpha are blackened; an icon with a plain mask keeps the colour
            // stored beneath it.
            bool clear = icon.hasAlpha() && IsTransparent(icon, x, y);
            uint8_t index = clear ? 0 : NearestPaletteIndex(icon.pixel(x, y));
            // Two pixels share a byte, the left one in the high half: x = 4 fills the upper and x
            // = 5 the lower four bits of byte 2.
            row[x / 2] |= static_cast<uint8_t>((x % 2 == 0) ? index << 4 : index);
        }
        out.append(row);
    }
}

void AppendMaskRows(pix::ByteWriter& out, const gfx::Icon& icon) {
    uint32_t rowBytes = PaddedRowBytes(icon.width(), 1);
    for (int y = icon.height() - 1; y >= 0; --y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < icon.width(); ++x) {
            if (IsTransparent(icon, x, y)) {
                // The leftmost pixel is the highest bit and a set bit means transparent: x = 10
                // sets 0x20 in byte 1.
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        out.append(row);
    }
}

// Writes the 40 bytes of a BITMAPINFOHEADER, so the order and width of the fields are fixed. The
// height is written positive, which declares the rows as bottom row first, as the row loops store
// them.
void AppendInfoHeader(pix::ByteWriter& out, int width, int height, uint16_t bitCount,
                      uint32_t imageBytes, uint32_t coloursUsed) {
    out.u32(kInfoHeaderSize);
    out.i32(width);
    out.i32(height);
    out.u16(1);
    out.u16(bitCount);
    out.u32(0);  // BI_RGB
    out.u32(imageBytes);
    out.i32(0);
    out.i32(0);
    out.u32(coloursUsed);
    out.u32(0);
}

// libjpeg reports errors by calling error_exit, which must not return; it jumps
// back to the setjmp in CompressPicture.
struct JpegErrorManager {
    // Must stay the first member: libjpeg knows only the address of manager, and JumpOnJpegError
    // casts it back to the whole structure.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void JumpOnJpegError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    std::longjmp(errors->jump, 1);
}

// Everything between setjmp and the possible longjmp uses only trivial
// objects; the row buffer is owned by the caller.
bool CompressPicture(jpeg_compress_struct& cinfo, JpegErrorManager& errors,
                     const gfx::Bitmap& picture, JSAMPLE* row, unsigned char** buffer,
                     unsigned long* size) {
    // setjmp gives 0 on the direct call and 1 when JumpOnJpegError comes back here, so any libjpeg
    // error below ends in this return.
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so the input format has to be set before, and they
    // set a quality of their own, so jpeg_set_quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            gfx::Argb p = picture.pixel(x, y);
            // The casts keep the low eight bits, which separates red, green and blue; alpha is
            // dropped.
            row[x * 3] = static_cast<JSAMPLE>(p >> 16);
            row[x * 3 + 1] = static_cast<JSAMPLE>(p >> 8);
            row[x * 3 + 2] = static_cast<JSAMPLE>(p);
        }
        JSAMPROW rows[] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> PngFileBytes(const gfx::Icon& icon) {
    return gfx::EncodePng(icon.width(), icon.height(), gfx::IconRgba(icon));
}

std::optional<std::vector<uint8_t>> JpegFileBytes(const gfx::Bitmap& picture) {
    // libjpeg takes unsigned dimensions, so an empty or negative size is refused before the casts.
    if (picture.width() <= 0 || picture.height() <= 0) {
        return std::nullopt;
    }
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors{};
    // jpeg_std_error fills in every handler, so the own error_exit must be set after it; the
    // standard one would end the process.
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOnJpegError;
    std::vector<JSAMPLE> row(static_cast<size_t>(picture.width()) * 3);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::optional<std::vector<uint8_t>> result;
    if (CompressPicture(cinfo, errors, picture, row.data(), &buffer, &size)) {
        // Copies the bytes out of the buffer libjpeg allocated, whose final address and length
        // jpeg_finish_compress has stored.
        result.emplace(buffer, buffer + size);
    }
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return result;
}

// The parts follow one another as the sizes and the offset announce them. For 32 x 32 that is 22
// bytes of directory, 40 of header, 64 of palette, 512 of colour rows and 128 of mask rows, 766 in
// all.
std::vector<uint8_t> HandleIconBytes(const gfx::Icon& icon) {
    const uint32_t colourBytes = StoredImageBytes(icon.width(), icon.height(), 4);
    const uint32_t maskBytes = StoredImageBytes(icon.width(), icon.height(), 1);
    pix::ByteWriter out;
    icons::WriteIconHeader(out, 1);
    // A side of 256 becomes 0 in the byte, which is how the icon format writes 256.
    out.u8(static_cast<uint8_t>(icon.width()));
    out.u8(static_cast<uint8_t>(icon.height()));
    out.u8(4);  // planes times bits per pixel of the stored image
    out.u8(0);
    out.u16(0);
    out.u16(0);
    out.u32(kInfoHeaderSize + kColourTableBytes + colourBytes + maskBytes);
    // The image starts after the 6-byte icon header and this one 16-byte entry.
    out.u32(22);
    // An icon's header counts colour and mask rows together, hence the doubled height.
    AppendInfoHeader(out, icon.width(), icon.height() * 2, 4, colourBytes, 16);
    for (const Rgb& c : kStandardPalette) {
        out.u8(c.b);
        out.u8(c.g);
        out.u8(c.r);
        out.u8(0);
    }
    AppendFourBitRows(out, icon);
    AppendMaskRows(out, icon);
    return out.take();
}

std::vector<uint8_t> BitmapFileBytes(const gfx::Bitmap& picture) {
    const uint32_t rowBytes = PaddedRowBytes(picture.width(), 24);
    const uint32_t imageBytes = StoredImageBytes(picture.width(), picture.height(), 24);
    const uint32_t pixelOffset = 14 + kInfoHeaderSize;
    pix::ByteWriter out;
    out.reserve(pixelOffset + imageBytes);
    out.u8('B');
    out.u8('M');
    out.u32(pixelOffset + imageBytes);
    out.u32(0);
    out.u32(pixelOffset);
    AppendInfoHeader(out, picture.width(), picture.height(), 24, imageBytes, 0);
    // One buffer serves all rows: the loop overwrites just the pixel bytes, so the padding at the
    // end stays zero.
    std::vector<uint8_t> row(rowBytes, 0);
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            gfx::Argb p = picture.pixel(x, y);
            // Bitmap files store blue first, the reverse of the JPEG rows.
            row[x * 3] = static_cast<uint8_t>(p);
            row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
        }
        out.append(row);
    }
    return out.take();
}

pix::WriteResult WriteHandleIcon(pix::WriteSession& session, const gfx::Icon& icon,
                                 const std::string& path) {
    try {
        // The bytes are built before the call starts, so a length_error leaves the target as it
        // was.
        return pix::WriteFileAtomically(session, path, HandleIconBytes(icon));
    } catch (const std::length_error&) {
        return pix::WriteResult::failed(path, EFBIG);
    }
}

pix::WriteResult WriteBitmapFile(pix::WriteSession& session, const gfx::Bitmap& picture,
                                 const std::string& path) {
    try {
        return pix::WriteFileAtomically(session, path, BitmapFileBytes(picture));
    } catch (const std::length_error&) {
        return pix::WriteResult::failed(path, EFBIG);
    }
}

pix::WriteResult WriteJpegFile(pix::WriteSession& session, const gfx::Bitmap& picture,
                               const std::string& path) {
    auto jpeg = JpegFileBytes(picture);
    // No value means an empty picture or an error raised inside libjpeg; both are reported as
    // EINVAL.
    if (!jpeg) {
        return pix::WriteResult::failed(path, EINVAL);
    }
    return pix::WriteFileAtomically(session, path, *jpeg);
}

}  // namespace iconexport
