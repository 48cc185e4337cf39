/*
 * Builds icon, cursor and PNG test images as byte vectors, taking the colours from a function
 * called per pixel. MakeDibBlock and MakePngBlock each give one image block. DirectoryEntryFor
 * reads a finished block's header back, and MakeIcoFile and MakeCurFile write those facts into a
 * directory placed before the blocks. MakeGroupIconDir writes the same facts but points at images
 * by identifier, and MakeAniFile wraps whole files in RIFF chunks. Nothing is shared between
 * calls, so the order of calls matters only in that blocks must exist before the containers that
 * hold them.
 */
#include "support/ImageBlocks.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <stdexcept>

namespace pixtest {

namespace {

constexpr size_t kIcoHeaderSize = 6;
constexpr size_t kIcoEntrySize = 16;
// Two bytes less than an .ico entry: the first 12 bytes are laid out alike, then a 2-byte
// identifier stands where the file has a 4-byte offset.
constexpr size_t kGroupEntrySize = 14;

// The cast keeps the low 8 bits, so no mask is needed: 0x80FF4020 >> 16 is 0x80FF, which becomes
// 0xFF.
uint8_t Red(gfx::Argb c) {
    return static_cast<uint8_t>(c >> 16);
}
uint8_t Green(gfx::Argb c) {
    return static_cast<uint8_t>(c >> 8);
}
uint8_t Blue(gfx::Argb c) {
    return static_cast<uint8_t>(c);
}
uint8_t Alpha(gfx::Argb c) {
    return static_cast<uint8_t>(c >> 24);
}

// Rounds a row up to whole 32-bit words. A 1-bit row of 33 pixels gives (33 + 31) / 32 * 4 = 8
// bytes, a 24-bit row of 3 pixels (72 + 31) / 32 * 4 = 12.
size_t RowBytes(int width, int bitCount) {
    return (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
}

// Packs pixels from the high bit of each byte down. With 4 bits, x = 0 gets shift 4 and x = 1
// shift 0; with 1 bit, x = 9 sets 0x40 in byte 1. The bits are ORed in, so the row must start as
// zeros, each x be written once, and value fit in bitCount bits, or it would spill into the pixel
// to its left.
void PutBits(Bytes& row, int x, int bitCount, uint32_t value) {
    int bitOffset = x * bitCount;
    int shift = 8 - bitCount - bitOffset % 8;
    row[bitOffset / 8] |= static_cast<uint8_t>(value << shift);
}

// The distinct colours (RGB only) in order of first appearance, top row first.
std::vector<gfx::Argb> CollectPalette(int width, int height, const PixelFn& pixel,
                                      size_t maxColours) {
    std::vector<gfx::Argb> palette;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is dropped before the search, as the colour table has no place for it: two
            // colours that differ only in alpha share one entry.
            gfx::Argb rgb = pixel(x, y) & 0xFFFFFFu;
            if (std::find(palette.begin(), palette.end(), rgb) == palette.end()) {
                palette.push_back(rgb);
            }
        }
    }
    // Checked after the whole scan, so pixel has been called for the full image even when this
    // throws.
    if (palette.size() > maxColours) {
        throw std::invalid_argument("the pixels use more colours than the format holds");
    }
    return palette;
}

// Writes one pixel into a zeroed row, with the channels stored blue first. The palette is used by
// the indexed formats only and must come from the same pixel function.
void PutPixel(Bytes& row, int x, DibFormat format, gfx::Argb c,
              const std::vector<gfx::Argb>& palette) {
    switch (format) {
        case DibFormat::Indexed1:
        case DibFormat::Indexed4:
        case DibFormat::Indexed8: {
            // The search relies on CollectPalette having seen this colour, so a pixel function
            // must return the same colour each time it is asked for the same point.
            auto index = std::find(palette.begin(), palette.end(), c & 0xFFFFFFu) - palette.begin();
            PutBits(row, x, BitCountOf(format), static_cast<uint32_t>(index));
            break;
        }
        case DibFormat::Rgb555: {
            // Five bits per channel, low byte stored first: 0xFF8040 gives 31 << 10 | 16 << 5 | 8
            // = 0x7E08, stored as 08 7E.
            uint32_t v = ((Red(c) >> 3) << 10) | ((Green(c) >> 3) << 5) | (Blue(c) >> 3);
            row[2 * x] = static_cast<uint8_t>(v);
            row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            break;
        }
        case DibFormat::Bitfields565: {
            // Green keeps six bits here, and the shifts must agree with the masks DibHeaderBytes
            // writes: 0xFF8040 gives 31 << 11 | 32 << 5 | 8 = 0xFC08.
            uint32_t v = ((Red(c) >> 3) << 11) | ((Green(c) >> 2) << 5) | (Blue(c) >> 3);
            row[2 * x] = static_cast<uint8_t>(v);
            row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
            break;
        }
        case DibFormat::Rgb24:
            row[3 * x] = Blue(c);
            row[3 * x + 1] = Green(c);
            row[3 * x + 2] = Red(c);
            break;
        case DibFormat::Argb32:
        case DibFormat::Rgb32ZeroAlpha:
            row[4 * x] = Blue(c);
            row[4 * x + 1] = Green(c);
            row[4 * x + 2] = Red(c);
            row[4 * x + 3] = format == DibFormat::Argb32 ? Alpha(c) : 0;
            break;
    }
}

void AppendBytes(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Fields not set here, biClrUsed among them, keep the 0 the vector starts with. The caller appends
// the colour table and the rows, so imageBytes has to be known beforehand.
Bytes DibHeaderBytes(int width, int height, DibFormat format, size_t imageBytes) {
    Bytes header(dib::kHeaderSize, 0);
    PutU32(header, dib::kSize, dib::kHeaderSize);
    PutU32(header, dib::kWidth, static_cast<uint32_t>(width));
    PutU32(header, dib::kHeight, static_cast<uint32_t>(2 * height));
    PutU16(header, dib::kPlanes, 1);
    PutU16(header, dib::kBitCount, static_cast<uint16_t>(BitCountOf(format)));
    PutU32(header, dib::kCompression, format == DibFormat::Bitfields565 ? 3 : 0);
    PutU32(header, dib::kSizeImage, static_cast<uint32_t>(imageBytes));
    // The three channel masks follow the 40-byte header where a colour table would be, making 52
    // bytes, while biSize still says 40.
    if (format == DibFormat::Bitfields565) {
        header.resize(dib::kHeaderSize + 12);
        PutU32(header, dib::kHeaderSize, 0xF800);
        PutU32(header, dib::kHeaderSize + 4, 0x07E0);
        PutU32(header, dib::kHeaderSize + 8, 0x001F);
    }
    return header;
}

bool IsIndexed(DibFormat format) {
    return BitCountOf(format) <= 8;
}

// libpng hands over the file in successive pieces, so each is appended to the vector that WritePng
// registered as the io pointer.
void PngWriteToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed instead of null because libpng would then use its default flush, which takes the io
// pointer for a FILE.
void PngFlushNothing(png_structp) {}

// All that WritePng needs, prepared beforehand. channels must match colorType, since the rows are
// found in pixels by width * channels; each sample is one byte.
struct PngPlan {
    int colorType = PNG_COLOR_TYPE_RGBA;
    int channels = 4;
    std::vector<gfx::Argb> palette;  // with alpha, for Palette
    std::vector<png_byte> pixels;    // rows back to back
};

// Runs before any libpng object exists, so an exception from pixel or from a full palette leaves
// nothing of libpng's to free.
PngPlan PlanPng(int width, int height, const PixelFn& pixel, PngFormat format) {
    PngPlan plan;
    switch (format) {
        case PngFormat::Rgba:
            break;
        case PngFormat::Rgb:
            plan.colorType = PNG_COLOR_TYPE_RGB, plan.channels = 3;
            break;
        case PngFormat::Palette:
            plan.colorType = PNG_COLOR_TYPE_PALETTE, plan.channels = 1;
            break;
        case PngFormat::Gray:
            plan.colorType = PNG_COLOR_TYPE_GRAY, plan.channels = 1;
            break;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            gfx::Argb c = pixel(x, y);
            switch (format) {
                case PngFormat::Rgba:
                    plan.pixels.insert(plan.pixels.end(), {Red(c), Green(c), Blue(c), Alpha(c)});
                    break;
                case PngFormat::Rgb:
                    plan.pixels.insert(plan.pixels.end(), {Red(c), Green(c), Blue(c)});
                    break;
                case PngFormat::Gray:
                    plan.pixels.push_back(Red(c));
                    break;
                case PngFormat::Palette: {
                    // Compares the colour with its alpha, unlike CollectPalette: one RGB value
                    // with two alphas takes two entries, because tRNS holds one alpha per entry.
                    auto it = std::find(plan.palette.begin(), plan.palette.end(), c);
                    if (it == plan.palette.end()) {
                        // An index must fit one byte, so 256 entries (0 to 255) are the limit, and
                        // only a 257th distinct colour throws.
                        if (plan.palette.size() == 256) {
                            throw std::invalid_argument("more than 256 colours for a palette");
                        }
                        // The insertion may move the vector's storage, so the iterator it returns
                        // replaces the old one before the index is computed from it.
                        it = plan.palette.insert(plan.palette.end(), c);
                    }
                    plan.pixels.push_back(static_cast<png_byte>(it - plan.palette.begin()));
                    break;
                }
            }
        }
    }
    return plan;
}

// Both lists keep the palette's order, as libpng pairs alpha i with colour i. The tRNS chunk is
// left out when every colour is opaque.
void SetPalette(png_structp png, png_infop info, const std::vector<gfx::Argb>& palette) {
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    for (gfx::Argb c : palette) {
        colours.push_back({Red(c), Green(c), Blue(c)});
        alphas.push_back(Alpha(c));
    }
    png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    if (std::any_of(alphas.begin(), alphas.end(), [](png_byte a) { return a != 255; })) {
        png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
    }
}

bool WritePng(png_structp png, png_infop info, int width, int height, PngPlan& plan, Bytes& out) {
    // An error inside libpng jumps back here and makes setjmp return nonzero, so the failure
    // becomes a plain false. The jump must be set before the first libpng call below; the caller
    // frees the structures either way.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, &out, PngWriteToVector, PngFlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 plan.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (plan.colorType == PNG_COLOR_TYPE_PALETTE) {
        SetPalette(png, info, plan.palette);
    }
    // Writes the chunks that come before the image data, so IHDR and the palette have to be set by
    // now.
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // Row 2 of an RGBA image 16 pixels wide starts at 2 * 16 * 4 = 128. The cast comes first
        // so that the product is computed in size_t.
        png_write_row(png, &plan.pixels[static_cast<size_t>(y) * width * plan.channels]);
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

int BitCountOf(DibFormat format) {
    switch (format) {
        case DibFormat::Indexed1:
            return 1;
        case DibFormat::Indexed4:
            return 4;
        case DibFormat::Indexed8:
            return 8;
        case DibFormat::Rgb555:
        case DibFormat::Bitfields565:
            return 16;
        case DibFormat::Rgb24:
            return 24;
        case DibFormat::Argb32:
        case DibFormat::Rgb32ZeroAlpha:
            return 32;
    }
    return 0;
}

// Colours and mask are built as separate bit arrays and joined at the end. For 128 x 128 at 32
// bits this gives 40 bytes of header, 128 * 512 = 65,536 of colours and 128 * 16 = 2,048 of mask,
// 67,624 in all.
Bytes MakeDibBlock(int width, int height, DibFormat format, const PixelFn& pixel,
                   const MaskFn& mask) {
    const int bitCount = BitCountOf(format);
    std::vector<gfx::Argb> palette;
    if (IsIndexed(format)) {
        // The limit is what the index can address: 2, 16 or 256 colours.
        palette = CollectPalette(width, height, pixel, size_t{1} << bitCount);
    }
    const size_t colourRow = RowBytes(width, bitCount);
    const size_t maskRow = RowBytes(width, 1);
    Bytes colourBits(colourRow * height, 0);
    Bytes maskBits(maskRow * height, 0);
    for (int y = 0; y < height; ++y) {
        // With a height of 3, y = 0 goes to stored row 2 and y = 2 to stored row 0.
        const size_t storedRow = static_cast<size_t>(height - 1 - y);  // bottom-up
        Bytes row(colourRow, 0);
        Bytes maskBitsRow(maskRow, 0);
        for (int x = 0; x < width; ++x) {
            PutPixel(row, x, format, pixel(x, y), palette);
            // mask is tested first because calling an empty std::function throws.
            if (mask && mask(x, y)) {
                PutBits(maskBitsRow, x, 1, 1);
            }
        }
        std::copy(row.begin(), row.end(), colourBits.begin() + storedRow * colourRow);
        std::copy(maskBitsRow.begin(), maskBitsRow.end(), maskBits.begin() + storedRow * maskRow);
    }
    Bytes block = DibHeaderBytes(width, height, format, colourBits.size() + maskBits.size());
    // A full colour table with biClrUsed 0, as icon editors write it.
    palette.resize(IsIndexed(format) ? size_t{1} << bitCount : 0, 0);
    // Each table entry is four bytes, blue, green, red and a 0, so an 8-bit image carries 1,024
    // bytes of table even if it uses one colour.
    for (gfx::Argb c : palette) {
        block.insert(block.end(), {Blue(c), Green(c), Red(c), 0});
    }
    AppendBytes(block, colourBits);
    AppendBytes(block, maskBits);
    return block;
}

Bytes MakePngBlock(int width, int height, const PixelFn& pixel, PngFormat format) {
    PngPlan plan = PlanPng(width, height, pixel, format);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    Bytes out;
    bool ok = info != nullptr && WritePng(png, info, width, height, plan, out);
    // Reached on success and on failure, and before the throw below, so the structures are freed
    // in each case; libpng accepts a png pointer that is null here.
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    if (!ok) {
        throw std::runtime_error("libpng could not write the test image");
    }
    return out;
}

void SetPngSize(Bytes& block, uint32_t width, uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height; the
    // CRC covers type and the 13 data bytes.
    constexpr size_t kType = 12, kData = 16, kCrc = 29;
    // PNG integers are big-endian: 1024 is stored as 00 00 04 00. at() throws std::out_of_range
    // when the block is too short for the field.
    auto putBe = [&block](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            block.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
        }
    };
    putBe(kData, width);
    putBe(kData + 4, height);
    // The 17 bytes are the 4 of the type and the 13 of the data. The new size must already be in
    // place, as the checksum covers it.
    uLong crc = crc32(0, &block.at(kType), 17);
    putBe(kCrc, static_cast<uint32_t>(crc));
}

// Tries the block as PNG first, then as a DIB. A block that is neither still gets an entry, with
// size and bit count 0, planes 1 and its true byte count, so damaged images can be put into files
// too.
DirectoryEntry DirectoryEntryFor(std::span<const uint8_t> block) {
    DirectoryEntry entry;
    entry.bytesInRes = static_cast<uint32_t>(block.size());
    int width = 0, height = 0, planes = 1, bitCount = 0;
    if (auto png = gfx::ReadPngHeader(block)) {
        width = static_cast<int>(png->width);
        height = static_cast<int>(png->height);
        bitCount = png->bitsPerPixel;
    } else if (auto header = gfx::ReadDibHeader(block)) {
        width = header->width;
        // The header's height counts colour and mask rows together, so a stored 64 means an image
        // 32 high.
        height = header->height / 2;
        planes = header->planes;
        bitCount = header->bitCount;
    }
    entry.width = static_cast<uint8_t>(width);  // 256 becomes 0
    entry.height = static_cast<uint8_t>(height);
    const int64_t depth = int64_t{planes} * bitCount;
    // Depth 4 gives 16. From 8 bits on the count would not fit the byte and is 0, as it is for
    // depth 0. The product is 64-bit because 65,535 * 65,535 would overflow an int.
    entry.colourCount = depth > 0 && depth < 8 ? static_cast<uint8_t>(1 << depth) : 0;
    entry.planes = static_cast<uint16_t>(planes);
    entry.bitCount = static_cast<uint16_t>(bitCount);
    return entry;
}

// The directory is reserved at its full size first, so the file's length is the offset of the next
// block. With two blocks the first starts at 6 + 2 * 16 = 38 and, if it is 44 bytes long, the
// second at 82. The count field has 16 bits, so it can state at most 65,535 blocks.
Bytes MakeIcoFile(const std::vector<Bytes>& blocks) {
    Bytes file(kIcoHeaderSize + kIcoEntrySize * blocks.size(), 0);
    PutU16(file, 2, 1);
    PutU16(file, 4, static_cast<uint16_t>(blocks.size()));
    for (size_t i = 0; i < blocks.size(); ++i) {
        DirectoryEntry entry = DirectoryEntryFor(blocks[i]);
        const size_t at = kIcoHeaderSize + kIcoEntrySize * i;
        file[at] = entry.width;
        file[at + 1] = entry.height;
        file[at + 2] = entry.colourCount;
        PutU16(file, at + 4, entry.planes);
        PutU16(file, at + 6, entry.bitCount);
        PutU32(file, at + 8, entry.bytesInRes);
        // Must come before the block is appended, while the file's size is still the block's
        // start.
        PutU32(file, at + 12, static_cast<uint32_t>(file.size()));
        AppendBytes(file, blocks[i]);
    }
    return file;
}

Bytes MakeCurFile(const std::vector<CursorBlock>& cursors) {
    Bytes file(kIcoHeaderSize + kIcoEntrySize * cursors.size(), 0);
    // Type 2 marks cursors, where an icon file has 1.
    PutU16(file, 2, 2);
    PutU16(file, 4, static_cast<uint16_t>(cursors.size()));
    for (size_t i = 0; i < cursors.size(); ++i) {
        DirectoryEntry entry = DirectoryEntryFor(cursors[i].block);
        const size_t at = kIcoHeaderSize + kIcoEntrySize * i;
        file[at] = entry.width;
        file[at + 1] = entry.height;
        file[at + 2] = entry.colourCount;
        // The hot spot takes the place of planes and bit count, so a cursor's depth can be learned
        // only from its block.
        PutU16(file, at + 4, cursors[i].hotspotX);
        PutU16(file, at + 6, cursors[i].hotspotY);
        PutU32(file, at + 8, entry.bytesInRes);
        PutU32(file, at + 12, static_cast<uint32_t>(file.size()));
        AppendBytes(file, cursors[i].block);
    }
    return file;
}

namespace {

// Expects an id of four characters. The size field counts the data without the padding byte that
// keeps the next chunk at an even offset: 5 bytes of data state 5 but take 4 + 4 + 5 + 1 = 14.
void AppendChunk(Bytes& out, const char* id, const Bytes& data) {
    out.insert(out.end(), id, id + 4);
    const size_t at = out.size();
    out.resize(at + 4);
    PutU32(out, at, static_cast<uint32_t>(data.size()));
    AppendBytes(out, data);
    if (data.size() % 2 != 0) {
        out.push_back(0);
    }
}

}  // namespace

Bytes MakeAniFile(const std::vector<Bytes>& frames) {
    // anih: size 36, frames, steps, width, height, bit count, planes, rate
    // (in 1/60 s), flags (1: frames are icon or cursor data).
    Bytes header(36, 0);
    PutU32(header, 0, 36);
    // Steps equal frames because no sequence chunk is written: the frames play once each, in their
    // order.
    PutU32(header, 4, static_cast<uint32_t>(frames.size()));
    PutU32(header, 8, static_cast<uint32_t>(frames.size()));
    // 10 units of 1/60 s show each frame for a sixth of a second.
    PutU32(header, 28, 10);
    PutU32(header, 32, 1);
    // The list type is part of the chunk's data and so counts in its size, as "ACON" does below.
    // The file is built from the inside out because AppendChunk needs the complete data to state
    // its length.
    Bytes list = {'f', 'r', 'a', 'm'};
    for (const Bytes& frame : frames) {
        AppendChunk(list, "icon", frame);
    }
    Bytes body = {'A', 'C', 'O', 'N'};
    AppendChunk(body, "anih", header);
    AppendChunk(body, "LIST", list);
    Bytes file;
    AppendChunk(file, "RIFF", body);
    return file;
}

// Takes the facts as the caller gives them and does not check them against an image, so a group
// can name an identifier that has none. Entry i starts at 6 + 14 * i, the third at 34.
Bytes MakeGroupIconDir(const std::vector<GroupEntry>& entries) {
    Bytes dir(kIcoHeaderSize + kGroupEntrySize * entries.size(), 0);
    PutU16(dir, 2, 1);
    PutU16(dir, 4, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const DirectoryEntry& image = entries[i].image;
        const size_t at = kIcoHeaderSize + kGroupEntrySize * i;
        dir[at] = image.width;
        dir[at + 1] = image.height;
        dir[at + 2] = image.colourCount;
        PutU16(dir, at + 4, image.planes);
        PutU16(dir, at + 6, image.bitCount);
        PutU32(dir, at + 8, image.bytesInRes);
        PutU16(dir, at + 12, entries[i].id);
    }
    return dir;
}

}  // namespace pixtest
