/*
 * Reads the fixed headers of DIB and PNG image blocks and computes the storage size of DIB rows
 * and images. Missing bytes, impossible values and overflow come back as nullopt, so callers must
 * test a result before using it. Both header readers rest on the PNG signature test, which lets a
 * block count as one kind only.
 */
#include <array>
#include <limits>

#include "base/ByteReader.h"
#include "platform/gfx/Gfx.h"

namespace gfx {

namespace {

constexpr uint32_t kMinDibHeaderSize = 40;

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The first chunk follows the 8-byte signature: its length at 8, its type at 12 and its data at
// 16.
constexpr size_t kIhdrLengthOffset = 8;
constexpr size_t kIhdrTypeOffset = 12;
constexpr size_t kIhdrDataOffset = 16;
constexpr uint32_t kIhdrLength = 13;
constexpr uint32_t kIhdrType = 0x49484452;  // "IHDR"
constexpr uint32_t kPngMaxDimension = 0x7FFFFFFF;

// Channels of a PNG colour type, or 0 when the bit depth does not belong to it.
int PngChannels(int colorType, int bitDepth) {
    auto depthIn = [bitDepth](std::initializer_list<int> allowed) {
        for (int depth : allowed) {
            if (depth == bitDepth) {
                return true;
            }
        }
        return false;
    };
    switch (colorType) {
        case 0:
            return depthIn({1, 2, 4, 8, 16}) ? 1 : 0;
        case 2:
            return depthIn({8, 16}) ? 3 : 0;
        case 3:
            // A palette pixel stores a single index, so it counts as one channel.
            return depthIn({1, 2, 4, 8}) ? 1 : 0;
        case 4:
            return depthIn({8, 16}) ? 2 : 0;
        case 6:
            return depthIn({8, 16}) ? 4 : 0;
        default:
            return 0;
    }
}

}  // namespace

// Rows are padded to whole 32-bit units: 5 pixels of 24 bits make 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes.
std::optional<size_t> DibRowBytes(int width, int bitCount) {
    constexpr size_t kMax = std::numeric_limits<size_t>::max();
    if (width < 0 || bitCount < 0) {
        return std::nullopt;
    }
    const size_t w = static_cast<size_t>(width);
    const size_t b = static_cast<size_t>(bitCount);
    // Dividing the maximum tests for overflow before the product is formed; the test for 0 avoids
    // a division by zero.
    if (b != 0 && w > kMax / b) {
        return std::nullopt;
    }
    const size_t bits = w * b;
    // Leaves room for the 31 added when rounding up, which could otherwise wrap to a tiny row
    // size.
    if (bits > kMax - 31) {
        return std::nullopt;
    }
    return (bits + 31) / 32 * 4;
}

// A negative height is refused, so a caller holding a signed header height must pass its
// magnitude.
std::optional<size_t> DibImageBytes(int width, int height, int bitCount) {
    auto row = DibRowBytes(width, bitCount);
    if (!row || height < 0) {
        return std::nullopt;
    }
    const size_t h = static_cast<size_t>(height);
    if (h != 0 && *row > std::numeric_limits<size_t>::max() / h) {
        return std::nullopt;
    }
    return *row * h;
}

std::optional<DibHeader> ReadDibHeader(std::span<const uint8_t> block) {
    if (IsPngBlock(block)) {
        return std::nullopt;
    }
    pix::ByteReader reader(block);
    auto size = reader.u32(0);
    // A size of at least 40 that fits the block guarantees the fields below, the last of which
    // ends at byte 36. That is why they are dereferenced without a test.
    if (!size || *size < kMinDibHeaderSize || *size > reader.size()) {
        return std::nullopt;
    }
    // Values are passed on as stored: width and height may be zero or negative, and planes, bit
    // count and compression are left for the caller to judge.
    DibHeader header;
    header.size = *size;
    header.width = *reader.i32(4);
    header.height = *reader.i32(8);
    header.planes = *reader.u16(12);
    header.bitCount = *reader.u16(14);
    header.compression = *reader.u32(16);
    header.sizeImage = *reader.u32(20);
    header.clrUsed = *reader.u32(32);
    return header;
}

bool IsPngBlock(std::span<const uint8_t> block) {
    pix::ByteReader reader(block);
    for (size_t i = 0; i < kPngSignature.size(); ++i) {
        // A read past the end gives nullopt, which equals no signature byte, so a short or empty
        // block is simply not PNG.
        if (reader.u8(i) != kPngSignature[i]) {
            return false;
        }
    }
    return true;
}

std::optional<PngHeader> ReadPngHeader(std::span<const uint8_t> block) {
    if (!IsPngBlock(block)) {
        return std::nullopt;
    }
    pix::ByteReader reader(block);
    if (reader.u32be(kIhdrLengthOffset) != kIhdrLength ||
        reader.u32be(kIhdrTypeOffset) != kIhdrType) {
        return std::nullopt;
    }
    auto width = reader.u32be(kIhdrDataOffset);
    auto height = reader.u32be(kIhdrDataOffset + 4);
    auto bitDepth = reader.u8(kIhdrDataOffset + 8);
    auto colorType = reader.u8(kIhdrDataOffset + 9);
    if (!width || !height || !bitDepth || !colorType) {
        return std::nullopt;
    }
    if (*width == 0 || *height == 0 || *width > kPngMaxDimension || *height > kPngMaxDimension) {
        return std::nullopt;
    }
    int channels = PngChannels(*colorType, *bitDepth);
    if (channels == 0) {
        return std::nullopt;
    }
    PngHeader header;
    header.width = *width;
    header.height = *height;
    header.bitDepth = *bitDepth;
    header.colorType = *colorType;
    // Bits for a whole stored pixel: colour type 6 at depth 8 gives 8 * 4 = 32, a palette image at
    // depth 4 gives 4.
    header.bitsPerPixel = *bitDepth * channels;
    return header;
}

}  // namespace gfx
