#pragma once

// Builders of icon image blocks for tests: BITMAPINFOHEADER images of every bit
// depth with their AND mask, PNG images, .ico files made of such blocks and
// icon group directories (RT_GROUP_ICON) that point at them.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "support/TestFiles.h"

namespace pixtest {

using Bytes = std::vector<uint8_t>;

// The colour of pixel (x, y), top row first, as 0xAARRGGBB.
using PixelFn = std::function<gfx::Argb(int x, int y)>;
// The AND mask bit of pixel (x, y): true is 1 (transparent where the colour is
// black). An empty function means a mask of all 0.
using MaskFn = std::function<bool(int x, int y)>;

enum class DibFormat {
    Indexed1,  // colour table made from the colours the pixels use
    Indexed4,
    Indexed8,
    Rgb555,        // 16 bits, BI_RGB: 5 bits each, high bit unused
    Bitfields565,  // 16 bits, BI_BITFIELDS with the masks 0xF800, 0x07E0, 0x001F
    Rgb24,
    Argb32,          // 32 bits with the pixels' alpha
    Rgb32ZeroAlpha,  // 32 bits with every alpha byte 0: the mask decides
};

int BitCountOf(DibFormat format);

// A complete icon image block: header (biHeight = 2 * height), colour table
// (all 2^bits entries, biClrUsed 0) or bit-field masks, colour rows and mask rows, both bottom-up
// and padded to 4 bytes. 16-bit formats keep each channel's high bits. Indexed formats throw
// std::invalid_argument when the pixels use more colours than fit.
Bytes MakeDibBlock(int width, int height, DibFormat format, const PixelFn& pixel,
                   const MaskFn& mask = {});

enum class PngFormat {
    Rgba,     // 8-bit RGBA
    Rgb,      // 8-bit RGB, alpha dropped
    Palette,  // 8-bit palette (with tRNS when a colour is not opaque)
    Gray,     // 8-bit gray taken from the red channel
};

// A PNG image block written by libpng.
Bytes MakePngBlock(int width, int height, const PixelFn& pixel, PngFormat format = PngFormat::Rgba);

// Rewrites a PNG block's IHDR width and height and recomputes the chunk's CRC,
// for images that claim a size the data does not have.
void SetPngSize(Bytes& block, uint32_t width, uint32_t height);

// Byte offsets of BITMAPINFOHEADER fields, for tests that damage a header.
namespace dib {
inline constexpr size_t kSize = 0;
inline constexpr size_t kWidth = 4;
inline constexpr size_t kHeight = 8;
inline constexpr size_t kPlanes = 12;
inline constexpr size_t kBitCount = 14;
inline constexpr size_t kCompression = 16;
inline constexpr size_t kSizeImage = 20;
inline constexpr size_t kClrUsed = 32;
inline constexpr size_t kHeaderSize = 40;
}  // namespace dib

// The facts a directory entry of an .ico file or an icon group holds about a
// block: width and height bytes (256 becomes 0), colour count (2^bits below 8
// bits, else 0), planes, bit count and byte count. PNG blocks give planes 1 and
// their bits per pixel.
struct DirectoryEntry {
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colourCount = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t bytesInRes = 0;
};
DirectoryEntry DirectoryEntryFor(std::span<const uint8_t> block);

// An .ico file: header (0, 1, count), one 16-byte entry per block with the
// offset of the block, then the blocks back to back.
Bytes MakeIcoFile(const std::vector<Bytes>& blocks);

// One entry of an icon group: the facts of the image and its RT_ICON identifier.
struct GroupEntry {
    DirectoryEntry image;
    uint16_t id = 0;
};

// An RT_GROUP_ICON resource (GRPICONDIR): header (0, 1, count), then one
// 14-byte entry per image.
Bytes MakeGroupIconDir(const std::vector<GroupEntry>& entries);

// A cursor image of a .cur file: the block and its hot spot.
struct CursorBlock {
    Bytes block;
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
};

// A .cur file: header (0, 2, count), one 16-byte entry per block (width,
// height and colour count as DirectoryEntryFor gives them, 0, hot spot x, hot
// spot y, byte count, offset), then the blocks back to back.
Bytes MakeCurFile(const std::vector<CursorBlock>& cursors);

// An animated cursor: RIFF "ACON" with an "anih" header chunk and a "LIST"
// "fram" of one "icon" chunk per frame, each frame's data a whole .cur file.
Bytes MakeAniFile(const std::vector<Bytes>& frames);

}  // namespace pixtest
