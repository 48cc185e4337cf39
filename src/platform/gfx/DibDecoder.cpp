// Decoding of BITMAPINFOHEADER icon images: a header, an optional colour table
// (or three bit-field masks), the colour (XOR) bitmap and the 1-bit AND mask,
// both stored bottom-up with rows padded to 4 bytes.

#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "base/ByteReader.h"
#include "base/ReadError.h"
#include "platform/gfx/ImageDecoders.h"

namespace gfx::detail {

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr size_t kBitfieldMasksOffset = 40;  // right after the 40 standard header bytes
constexpr size_t kBitfieldMasksSize = 12;
constexpr size_t kPaletteEntrySize = 4;  // blue, green, red, reserved
constexpr size_t kMaxPaletteEntries = 256;
constexpr Argb kOpaque = 0xFF000000u;
// Offsets of BITMAPINFOHEADER fields, named in the reasons a block is refused.
constexpr size_t kWidthField = 4;
constexpr size_t kHeightField = 8;
constexpr size_t kPlanesField = 12;
constexpr size_t kBitCountField = 14;
constexpr size_t kCompressionField = 16;
constexpr size_t kClrUsedField = 32;

std::optional<size_t> CheckedMul(size_t a, size_t b) {
    if (b != 0 && a > std::numeric_limits<size_t>::max() / b) {
        return std::nullopt;
    }
    return a * b;
}

std::optional<size_t> CheckedAdd(size_t a, size_t b) {
    if (a > std::numeric_limits<size_t>::max() - b) {
        return std::nullopt;
    }
    return a + b;
}

bool IsSupportedBitCount(int bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
           bitCount == 32;
}

// One colour channel of a 16- or 32-bit pixel, given by a mask of contiguous bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;  // the largest value after shifting

    // withTable: also the table for decoding (a check of the masks skips it).
    static std::optional<Channel> fromMask(uint32_t mask, bool withTable = true) {
        Channel channel;
        if (mask == 0) {
            return channel;
        }
        channel.mask = mask;
        channel.shift = std::countr_zero(mask);
        channel.max = mask >> channel.shift;
        if ((channel.max & (channel.max + 1)) != 0) {
            return std::nullopt;  // holes in the mask
        }
        if (withTable && channel.max < kTableSize) {
            for (uint32_t v = 0; v <= channel.max; ++v) {
                channel.table[v] = static_cast<uint8_t>((v * 255 + channel.max / 2) / channel.max);
            }
        }
        return channel;
    }

    uint32_t to8Bit(uint32_t pixel) const {
        if (max == 0) {
            return 0;
        }
        uint64_t value = (pixel & mask) >> shift;
        if (max < kTableSize) {
            return table[value];
        }
        return static_cast<uint32_t>((value * 255 + max / 2) / max);
    }

    // Channels of up to 8 bits (all real ones) scale through a table instead of
    // a division per pixel.
    static constexpr uint32_t kTableSize = 256;
    std::array<uint8_t, kTableSize> table{};
};

struct PixelFormat {
    int bitCount = 0;
    std::array<Argb, kMaxPaletteEntries> palette{};  // indexed formats
    Channel red, green, blue;                        // 16 and 32 bits
    bool alphaInTopByte = false;                     // 32 bits
    bool plainBgra = false;                          // 32 bits stored as B, G, R, A bytes
};

struct DibLayout {
    int width = 0;
    int height = 0;
    size_t tableOffset = 0;
    size_t tableEntries = 0;
    size_t colourOffset = 0;
    size_t colourRowBytes = 0;
    size_t maskOffset = 0;
    size_t maskRowBytes = 0;
    bool maskPresent = true;
};

std::optional<pix::ReadError> CheckGeometry(const DibHeader& header) {
    // biHeight counts the colour bitmap and the mask; bottom-up images only.
    if (header.width <= 0) {
        return pix::ReadError::damaged(kWidthField, "image width " + std::to_string(header.width));
    }
    if (header.height <= 0 || header.height % 2 != 0) {
        return pix::ReadError::damaged(kHeightField,
                                       "image height " + std::to_string(header.height));
    }
    if (header.width > kMaxImageDimension || header.height / 2 > kMaxImageDimension) {
        return pix::ReadError::beyondLimits(
            "image of " + std::to_string(header.width) + " x " + std::to_string(header.height / 2) +
            " pixels, larger than " + std::to_string(kMaxImageDimension));
    }
    if (header.planes != 1) {
        return pix::ReadError::damaged(kPlanesField, std::to_string(header.planes) + " planes");
    }
    if (!IsSupportedBitCount(header.bitCount)) {
        return pix::ReadError::damaged(kBitCountField,
                                       std::to_string(header.bitCount) + " bits per pixel");
    }
    return std::nullopt;
}

bool UsesBitfields(const DibHeader& header) {
    return header.compression == kBiBitfields;
}

bool HasValidCompression(const DibHeader& header) {
    if (header.compression == kBiRgb) {
        return true;
    }
    return UsesBitfields(header) && (header.bitCount == 16 || header.bitCount == 32);
}

size_t TableEntries(const DibHeader& header) {
    if (header.clrUsed != 0) {
        return header.clrUsed;
    }
    return header.bitCount <= 8 ? size_t{1} << header.bitCount : 0;
}

// Where the parts of the block lie. The colour bitmap must be complete. A 32-bit
// image may end right after it: its mask then counts as all 0, as the system
// does; every other image needs its whole mask.
pix::Checked<DibLayout> ComputeLayout(const DibHeader& header, const pix::ByteReader& block) {
    DibLayout layout;
    layout.width = header.width;
    layout.height = header.height / 2;
    layout.tableOffset = header.size;
    if (UsesBitfields(header) && header.size == kBitfieldMasksOffset) {
        layout.tableOffset += kBitfieldMasksSize;
    }
    layout.tableEntries = TableEntries(header);
    auto tableBytes = CheckedMul(layout.tableEntries, kPaletteEntrySize);
    auto colourOffset = tableBytes ? CheckedAdd(layout.tableOffset, *tableBytes) : std::nullopt;
    auto colourRowBytes = DibRowBytes(layout.width, header.bitCount);
    auto maskRowBytes = DibRowBytes(layout.width, 1);
    if (!colourOffset || !colourRowBytes || !maskRowBytes) {
        return pix::ReadError::damaged(
            kClrUsedField, "colour table of " + std::to_string(layout.tableEntries) + " entries");
    }
    auto colourBytes = CheckedMul(*colourRowBytes, static_cast<size_t>(layout.height));
    auto maskBytes = CheckedMul(*maskRowBytes, static_cast<size_t>(layout.height));
    if (!colourBytes || !maskBytes || !block.contains(*colourOffset, *colourBytes)) {
        return pix::ReadError::damaged(std::min(*colourOffset, block.size()),
                                       "colour bitmap ends past the image block");
    }
    layout.colourOffset = *colourOffset;
    layout.colourRowBytes = *colourRowBytes;
    layout.maskOffset = *colourOffset + *colourBytes;
    layout.maskRowBytes = *maskRowBytes;
    layout.maskPresent = block.contains(layout.maskOffset, *maskBytes);
    if (!layout.maskPresent && !(header.bitCount == 32 && layout.maskOffset == block.size())) {
        return pix::ReadError::damaged(layout.maskOffset, "mask ends past the image block");
    }
    return layout;
}

bool ReadPalette(const pix::ByteReader& block, const DibLayout& layout, PixelFormat& format,
                 bool forDecoding) {
    // Missing entries (a short table) and indices beyond the table show black.
    size_t count = std::min(layout.tableEntries, size_t{1} << format.bitCount);
    if (!forDecoding) {
        // The entries read below must lie in the block; nothing else can fail.
        return block.contains(layout.tableOffset, count * kPaletteEntrySize);
    }
    format.palette.fill(kOpaque);
    for (size_t i = 0; i < count; ++i) {
        auto entry = block.u32(layout.tableOffset + i * kPaletteEntrySize);
        if (!entry) {
            return false;
        }
        format.palette[i] = kOpaque | (*entry & 0xFFFFFFu);
    }
    return true;
}

bool ReadChannels(const pix::ByteReader& block, const DibHeader& header, PixelFormat& format,
                  bool forDecoding) {
    uint32_t redMask = 0x7C00, greenMask = 0x03E0, blueMask = 0x001F;  // 16-bit default: 5-5-5
    if (header.bitCount == 32) {
        redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
    }
    if (UsesBitfields(header)) {
        auto r = block.u32(kBitfieldMasksOffset);
        auto g = block.u32(kBitfieldMasksOffset + 4);
        auto b = block.u32(kBitfieldMasksOffset + 8);
        if (!r || !g || !b) {
            return false;
        }
        redMask = *r, greenMask = *g, blueMask = *b;
    }
    uint64_t pixelRange = (uint64_t{1} << header.bitCount) - 1;
    if (redMask > pixelRange || greenMask > pixelRange || blueMask > pixelRange) {
        return false;
    }
    auto red = Channel::fromMask(redMask, forDecoding);
    auto green = Channel::fromMask(greenMask, forDecoding);
    auto blue = Channel::fromMask(blueMask, forDecoding);
    if (!red || !green || !blue) {
        return false;
    }
    format.red = *red, format.green = *green, format.blue = *blue;
    format.alphaInTopByte =
        header.bitCount == 32 && ((redMask | greenMask | blueMask) & 0xFF000000u) == 0;
    format.plainBgra =
        format.alphaInTopByte && redMask == 0xFF0000 && greenMask == 0xFF00 && blueMask == 0xFF;
    return true;
}

pix::Checked<PixelFormat> ReadPixelFormat(bool forDecoding, const pix::ByteReader& block,
                                          const DibHeader& header, const DibLayout& layout) {
    PixelFormat format;
    format.bitCount = header.bitCount;
    if (header.bitCount <= 8 && !ReadPalette(block, layout, format, forDecoding)) {
        return pix::ReadError::damaged(layout.tableOffset,
                                       "colour table ends past the image block");
    }
    if ((header.bitCount == 16 || header.bitCount == 32) &&
        !ReadChannels(block, header, format, forDecoding)) {
        return pix::ReadError::damaged(kBitfieldMasksOffset, "colour channel masks");
    }
    return format;
}

Argb FromChannels(const PixelFormat& format, uint32_t value) {
    Argb alpha = format.alphaInTopByte ? (value & 0xFF000000u) : 0;
    return alpha | (format.red.to8Bit(value) << 16) | (format.green.to8Bit(value) << 8) |
           format.blue.to8Bit(value);
}

// One row of the colour bitmap; row holds exactly the row's checked bytes. The
// alpha of 32-bit pixels is kept as stored, every other pixel is opaque.
void DecodeColourRow(std::span<const uint8_t> row, const PixelFormat& format, int width,
                     Argb* out) {
    switch (format.bitCount) {
        case 1:
        case 4:
        case 8: {
            const int bits = format.bitCount;
            const int perByte = 8 / bits;
            const uint32_t indexMask = (1u << bits) - 1;
            for (int x = 0; x < width; ++x) {
                int shift = 8 - bits * (x % perByte + 1);
                out[x] = format.palette[(row[x / perByte] >> shift) & indexMask];
            }
            break;
        }
        case 16:
            for (int x = 0; x < width; ++x) {
                uint32_t value = row[2 * x] | (row[2 * x + 1] << 8);
                out[x] = kOpaque | FromChannels(format, value);
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x) {
                out[x] = kOpaque | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
            }
            break;
        case 32:
            for (int x = 0; x < width; ++x) {
                uint32_t value = row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
                                 (static_cast<uint32_t>(row[4 * x + 3]) << 24);
                out[x] = format.plainBgra ? value : FromChannels(format, value);
            }
            break;
        default:
            break;
    }
}

bool DecodeColour(const pix::ByteReader& block, const DibLayout& layout, const PixelFormat& format,
                  std::vector<Argb>& colour) {
    for (int y = 0; y < layout.height; ++y) {
        // Rows are stored bottom-up.
        auto row = block.slice(layout.colourOffset + static_cast<size_t>(y) * layout.colourRowBytes,
                               layout.colourRowBytes);
        if (!row) {
            return false;
        }
        size_t top = static_cast<size_t>(layout.height - 1 - y) * layout.width;
        DecodeColourRow(row->bytes(), format, layout.width, &colour[top]);
    }
    return true;
}

bool DecodeMask(const pix::ByteReader& block, const DibLayout& layout, std::vector<uint8_t>& mask) {
    for (int y = 0; y < layout.height; ++y) {
        auto row = block.slice(layout.maskOffset + static_cast<size_t>(y) * layout.maskRowBytes,
                               layout.maskRowBytes);
        if (!row) {
            return false;
        }
        auto bytes = row->bytes();
        size_t top = static_cast<size_t>(layout.height - 1 - y) * layout.width;
        for (int x = 0; x < layout.width; ++x) {
            mask[top + x] = (bytes[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return true;
}

// A 32-bit image uses its alpha channel only when some pixel has a non-zero
// alpha; an image whose alpha bytes are all 0 is an old-style image drawn with
// its AND mask, and its pixels are opaque.
bool ResolveAlpha(std::vector<Argb>& colour) {
    bool anyAlpha = std::any_of(colour.begin(), colour.end(),
                                [](Argb pixel) { return (pixel & kOpaque) != 0; });
    if (!anyAlpha) {
        for (Argb& pixel : colour) {
            pixel |= kOpaque;
        }
    }
    return anyAlpha;
}

}  // namespace

namespace {

// Everything the decoder needs before it touches a pixel. Once a plan exists
// the rows are known to lie inside the block, so decoding cannot fail.
struct DibPlan {
    DibLayout layout;
    PixelFormat format;
};

// forDecoding: also the colour tables; a check of the block leaves them out.
pix::Checked<DibPlan> PlanDibImage(std::span<const uint8_t> data, bool forDecoding) {
    auto header = ReadDibHeader(data);
    if (!header) {
        return pix::ReadError::damaged(0, "image header");
    }
    if (auto error = CheckGeometry(*header)) {
        return *error;
    }
    if (!HasValidCompression(*header)) {
        return pix::ReadError::damaged(kCompressionField,
                                       "compression " + std::to_string(header->compression));
    }
    pix::ByteReader block(data);
    auto layout = ComputeLayout(*header, block);
    if (!layout) {
        return layout.error();
    }
    auto format = ReadPixelFormat(forDecoding, block, *header, layout.value());
    if (!format) {
        return format.error();
    }
    return DibPlan{layout.value(), format.value()};
}

}  // namespace

std::optional<size_t> DibBlockLength(std::span<const uint8_t> data) {
    auto plan = PlanDibImage(data, /*forDecoding=*/false);
    if (!plan) {
        return std::nullopt;
    }
    const DibLayout& layout = plan.value().layout;
    if (!layout.maskPresent) {
        return layout.maskOffset;
    }
    return layout.maskOffset + layout.maskRowBytes * static_cast<size_t>(layout.height);
}

std::optional<pix::ReadError> CheckDibImage(std::span<const uint8_t> data) {
    auto plan = PlanDibImage(data, /*forDecoding=*/false);
    if (!plan) {
        return plan.error();
    }
    return std::nullopt;
}

IconPtr DecodeDibImage(std::span<const uint8_t> data) {
    auto plan = PlanDibImage(data, /*forDecoding=*/true);
    if (!plan) {
        return nullptr;
    }
    pix::ByteReader block(data);
    const DibLayout& layout = plan.value().layout;
    const PixelFormat& format = plan.value().format;
    size_t pixels = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
    std::vector<Argb> colour(pixels);
    std::vector<uint8_t> mask(pixels, 0);
    if (!DecodeColour(block, layout, format, colour)) {
        return nullptr;
    }
    if (layout.maskPresent && !DecodeMask(block, layout, mask)) {
        return nullptr;
    }
    bool hasAlpha = format.bitCount == 32 && ResolveAlpha(colour);
    return std::make_unique<Icon>(layout.width, layout.height, std::move(colour), std::move(mask),
                                  hasAlpha, format.bitCount == 1);
}

}  // namespace gfx::detail
