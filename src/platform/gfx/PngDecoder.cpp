// Decoding of PNG icon images with libpng, from memory, into 8-bit RGBA. The
// block is outside data: sizes are limited before anything is allocated, every
// read stays inside the block, the compressed data may not inflate to more than
// the image holds, and libpng's errors come back as a null icon.

#define ZLIB_CONST
#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <string>

#include "base/ByteReader.h"
#include "platform/gfx/ImageDecoders.h"

namespace gfx::detail {

namespace {

// The largest non-image chunk libpng may hold in memory. Icons need only PLTE
// and tRNS (at most 768 bytes); the bound still lets through the odd file with
// sizeable metadata, which is skipped unread.
constexpr png_alloc_size_t kMaxPngChunkBytes = 1 << 20;
constexpr int kRgbaBytes = 4;

constexpr size_t kSignatureBytes = 8;
constexpr size_t kChunkHeaderBytes = 8;  // length, type
constexpr size_t kChunkCrcBytes = 4;
constexpr size_t kInterlaceOffset = 28;  // in IHDR, after signature and chunk header
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
constexpr uint32_t kIdat = 0x49444154;
constexpr uint32_t kIend = 0x49454E44;

// Bytes of the filtered (uncompressed) image data: each row of a pass is one
// filter byte plus its pixels.
uint64_t FilteredBytes(uint32_t width, uint32_t height, int bitsPerPixel) {
    if (width == 0 || height == 0) {
        return 0;
    }
    uint64_t rowBytes = (uint64_t{width} * static_cast<uint64_t>(bitsPerPixel) + 7) / 8;
    return uint64_t{height} * (1 + rowBytes);
}

// Adam7 stores seven reduced images, each with its own rows.
uint64_t InterlacedBytes(const PngHeader& header) {
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    constexpr std::array<Pass, 7> kPasses = {{{0, 0, 8, 8},
                                              {4, 0, 8, 8},
                                              {0, 4, 4, 8},
                                              {2, 0, 4, 4},
                                              {0, 2, 2, 4},
                                              {1, 0, 2, 2},
                                              {0, 1, 1, 2}}};
    uint64_t total = 0;
    for (const Pass& pass : kPasses) {
        uint32_t width =
            header.width > pass.x0 ? (header.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
        uint32_t height =
            header.height > pass.y0 ? (header.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
        total += FilteredBytes(width, height, header.bitsPerPixel);
    }
    return total;
}

class Inflater {
public:
    // The checksum is libpng's to verify; this pass only measures.
    Inflater() { ready_ = inflateInit(&stream_) == Z_OK && inflateValidate(&stream_, 0) == Z_OK; }
    ~Inflater() {
        if (ready_) {
            inflateEnd(&stream_);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    enum class Result { NeedMore, Ended, Failed };

    // Inflates data into a scratch buffer, counting what comes out; fails as
    // soon as the output passes limit.
    Result feed(std::span<const uint8_t> data, uint64_t limit) {
        if (!ready_) {
            return Result::Failed;
        }
        stream_.next_in = data.data();
        stream_.avail_in = static_cast<uInt>(data.size());
        while (stream_.avail_in > 0) {
            stream_.next_out = scratch_.data();
            stream_.avail_out = static_cast<uInt>(scratch_.size());
            int status = inflate(&stream_, Z_NO_FLUSH);
            if (stream_.total_out > limit) {
                return Result::Failed;
            }
            if (status == Z_STREAM_END) {
                return Result::Ended;
            }
            if (status != Z_OK) {
                return Result::Failed;
            }
        }
        return Result::NeedMore;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
    std::array<uint8_t, 16384> scratch_{};
};

// libpng inflates compressed data to its end even past the last row, so a small
// image followed by a huge run of compressed zeros would cost unbounded time.
// Walks the chunks and inflates the image data once, refusing a stream that
// gives more than the image holds or that does not end.
bool ImageDataFitsImage(const pix::ByteReader& block, const PngHeader& header) {
    auto interlace = block.u8(kInterlaceOffset);
    if (!interlace) {
        return false;
    }
    const uint64_t limit = *interlace != 0
                               ? InterlacedBytes(header)
                               : FilteredBytes(header.width, header.height, header.bitsPerPixel);
    Inflater inflater;
    size_t offset = kSignatureBytes;
    for (;;) {
        auto length = block.u32be(offset);
        auto type = block.u32be(offset + 4);
        if (!length || !type || *length > kMaxChunkLength || *type == kIend) {
            return false;
        }
        auto data = block.slice(offset + kChunkHeaderBytes, *length);
        if (!data) {
            return false;
        }
        if (*type == kIdat) {
            auto result = inflater.feed(data->bytes(), limit);
            if (result != Inflater::Result::NeedMore) {
                return result == Inflater::Result::Ended;
            }
        }
        offset += kChunkHeaderBytes + *length + kChunkCrcBytes;
    }
}

struct PngSource {
    pix::ByteReader reader;
    size_t position = 0;
};

void ReadFromBlock(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    auto piece = source->reader.slice(source->position, count);
    if (!piece) {
        png_error(png, "PNG image block is truncated");
    }
    std::memcpy(out, piece->bytes().data(), count);
    source->position += count;
}

[[noreturn]] void FailDecode(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Owns libpng's read and info structures.
class PngReader {
public:
    PngReader() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailDecode, IgnoreWarning);
        if (png_ != nullptr) {
            info_ = png_create_info_struct(png_);
        }
    }
    ~PngReader() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool valid() const { return png_ != nullptr && info_ != nullptr; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// The decoded picture; kept outside the function that calls setjmp so that a
// longjmp out of libpng skips no destructor.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    std::vector<png_bytep> rows;
};

void LimitResources(png_structp png) {
    png_set_user_limits(png, kMaxImageDimension, kMaxImageDimension);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    // Only IHDR, PLTE, tRNS, IDAT and IEND matter; every other chunk is skipped.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
}

// Whatever the stored format, rows come out as 8-bit R, G, B, A.
void RequestRgba(png_structp png) {
    png_set_expand(png);  // palette and small gray to 8 bits, tRNS to alpha
    // 16-bit samples round to the nearest 8-bit value (v / 257), as every
    // other reader shows them; dropping the low byte would darken them.
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
}

bool ReadImage(png_structp png, png_infop info, RgbaImage& image) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    RequestRgba(png);
    png_read_update_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    // The user limits above already refuse larger images; checked again because
    // the buffer below is sized from these values.
    if (width == 0 || height == 0 || width > kMaxImageDimension || height > kMaxImageDimension ||
        png_get_rowbytes(png, info) != size_t{width} * kRgbaBytes) {
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.bytes.resize(size_t{width} * height * kRgbaBytes);
    image.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        image.rows[y] = &image.bytes[size_t{y} * width * kRgbaBytes];
    }
    png_read_image(png, image.rows.data());
    // The chunks after the image must be there up to IEND: a truncated block
    // is refused as a whole.
    png_read_end(png, nullptr);
    return true;
}

std::vector<Argb> ToArgb(const RgbaImage& image) {
    std::vector<Argb> colour(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < colour.size(); ++i) {
        const uint8_t* p = &image.bytes[i * kRgbaBytes];
        colour[i] = (Argb{p[3]} << 24) | (Argb{p[0]} << 16) | (Argb{p[1]} << 8) | p[2];
    }
    return colour;
}

// The chunk at offset: its type and where the next one starts; nullopt when
// its header, data or checksum lies past the end of the block.
struct ChunkAt {
    uint32_t type = 0;
    size_t next = 0;
};

std::optional<ChunkAt> ReadChunkAt(const pix::ByteReader& block, size_t offset) {
    auto length = block.u32be(offset);
    auto type = block.u32be(offset + 4);
    if (!length || !type || *length > kMaxChunkLength ||
        !block.contains(offset + kChunkHeaderBytes, size_t{*length} + kChunkCrcBytes)) {
        return std::nullopt;
    }
    return ChunkAt{*type, offset + kChunkHeaderBytes + *length + kChunkCrcBytes};
}

}  // namespace

std::optional<size_t> PngBlockLength(std::span<const uint8_t> data) {
    if (!IsPngBlock(data)) {
        return std::nullopt;
    }
    pix::ByteReader block(data);
    size_t offset = kSignatureBytes;
    for (;;) {
        auto chunk = ReadChunkAt(block, offset);
        if (!chunk) {
            return std::nullopt;
        }
        offset = chunk->next;
        if (chunk->type == kIend) {
            return offset;
        }
    }
}

std::optional<pix::ReadError> CheckPngImage(std::span<const uint8_t> data) {
    auto header = ReadPngHeader(data);
    if (!header) {
        return pix::ReadError::damaged(kSignatureBytes, "PNG header");
    }
    if (header->width > kMaxImageDimension || header->height > kMaxImageDimension) {
        return pix::ReadError::beyondLimits(
            "image of " + std::to_string(header->width) + " x " + std::to_string(header->height) +
            " pixels, larger than " + std::to_string(kMaxImageDimension));
    }
    // The chunks must lie inside the block up to IEND, with image data before
    // it and, for a palette image, the palette before the image data.
    constexpr uint32_t kPlte = 0x504C5445;
    constexpr int kPaletteColourType = 3;
    pix::ByteReader block(data);
    bool palette = false;
    bool imageData = false;
    size_t offset = kSignatureBytes;
    for (;;) {
        auto chunk = ReadChunkAt(block, offset);
        if (!chunk) {
            return pix::ReadError::damaged(offset, "PNG chunk ends past the image block");
        }
        if (chunk->type == kIend) {
            if (!imageData) {
                return pix::ReadError::damaged(offset, "PNG image without image data");
            }
            return std::nullopt;
        }
        if (chunk->type == kPlte) {
            palette = true;
        } else if (chunk->type == kIdat) {
            if (header->colorType == kPaletteColourType && !palette) {
                return pix::ReadError::damaged(offset, "PNG image data before its palette");
            }
            imageData = true;
        }
        offset = chunk->next;
    }
}

IconPtr DecodePngImage(std::span<const uint8_t> block) {
    auto header = ReadPngHeader(block);
    if (!header || header->width > kMaxImageDimension || header->height > kMaxImageDimension ||
        !ImageDataFitsImage(pix::ByteReader(block), *header)) {
        return nullptr;
    }
    PngReader reader;
    if (!reader.valid()) {
        return nullptr;
    }
    PngSource source{pix::ByteReader(block), 0};
    png_set_read_fn(reader.png(), &source, ReadFromBlock);
    LimitResources(reader.png());
    RgbaImage image;
    if (!ReadImage(reader.png(), reader.info(), image)) {
        return nullptr;
    }
    std::vector<Argb> colour = ToArgb(image);
    std::vector<uint8_t> mask = MaskFromAlpha(colour);
    return std::make_unique<Icon>(image.width, image.height, std::move(colour), std::move(mask),
                                  /*hasAlpha=*/true, /*monochrome=*/false);
}

}  // namespace gfx::detail
