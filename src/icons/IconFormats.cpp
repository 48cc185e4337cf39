#include "icons/IconFormats.h"

#include <cstdint>
#include <new>

#include "base/AtomicFile.h"
#include "base/MappedFile.h"
#include "platform/paths/Paths.h"

namespace icons {

namespace {

constexpr size_t kSizeImageField = 20;  // biSizeImage inside a BITMAPINFOHEADER

// Beyond this many decoded pixels per icon file the remaining images get no
// icon: a file of many small, highly compressed PNG images could otherwise
// decode to far more memory than it occupies.
constexpr uint64_t kMaxDecodedPixelsPerSet = 16u << 20;

// Colours of the colour table: biClrUsed's low 16 bits when set, else the
// full table of a palette depth, else none.
int64_t ColoursUsed(const gfx::DibHeader& h) {
    if (h.clrUsed != 0) {
        return h.clrUsed & 0xFFFF;
    }
    switch (h.bitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

// The bytes all entries of the directory claim together.
uint64_t ClaimedBytes(const winres::FileDirectory& directory) {
    uint64_t total = 0;
    for (const winres::FileEntry& entry : directory.entries) {
        total += entry.bytesInRes;
    }
    return total;
}

// The image block of a directory entry, copied; nullopt when the entry points
// outside the file, so a damaged directory never makes us allocate more than
// the file holds.
std::optional<std::vector<uint8_t>> ReadImageBlock(const pix::ByteReader& file,
                                                   const winres::FileEntry& entry) {
    auto block = file.slice(entry.imageOffset, entry.bytesInRes);
    if (!block) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(block->bytes().begin(), block->bytes().end());
}

enum class IconMaking { WithIcons, WithoutIcons };

// The icon file held in bytes; path names it in the set.
std::unique_ptr<IconSet> ReadIconSet(std::span<const uint8_t> bytes, const std::string& path,
                                     IconMaking making) {
    if (bytes.size() > gfx::kMaxIconFileSize) {
        return nullptr;
    }
    pix::ByteReader reader(bytes);
    auto directory = ReadIconDirectory(bytes);
    // Real icon files store each block once; entries that share or overlap
    // blocks would make us copy the same bytes many times over.
    if (!directory || ClaimedBytes(*directory) > reader.size()) {
        return nullptr;
    }
    const std::vector<winres::FileEntry>& entries = directory->entries;
    auto set = std::make_unique<IconSet>();
    set->fileName = path;
    set->images.resize(entries.size());
    uint64_t decodedPixels = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto block = ReadImageBlock(reader, entries[i]);
        if (!block) {
            return nullptr;
        }
        IconImage& image = set->images[i];
        image.bits = std::move(*block);
        image.byteCount = static_cast<uint32_t>(image.bits.size());
        AdjustImagePointers(&image);
        if (making == IconMaking::WithIcons && decodedPixels < kMaxDecodedPixelsPerSet) {
            image.icon = MakeIconFromImage(&image);
            if (image.icon) {
                decodedPixels += uint64_t(image.icon->width()) * uint64_t(image.icon->height());
            }
        }
    }
    return set;
}

std::unique_ptr<IconSet> ReadIconSet(const std::string& path, IconMaking making) {
    auto file = pix::MappedFile::open(path);
    return file ? ReadIconSet(file->bytes(), path, making) : nullptr;
}

// The directory entry of an image block of byteCount bytes whose sides are
// width and height, at offset in the file.
void AppendDirectoryEntry(pix::ByteWriter& out, std::span<const uint8_t> block, uint32_t width,
                          uint32_t height, uint32_t byteCount, uint32_t offset) {
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    if (auto dib = gfx::ReadDibHeader(block)) {
        planes = dib->planes;
        bitCount = dib->bitCount;
    } else if (auto png = gfx::ReadPngHeader(block)) {
        bitCount = static_cast<uint16_t>(png->bitsPerPixel);
    }
    uint32_t depth = static_cast<uint32_t>(planes) * bitCount;
    out.u8(static_cast<uint8_t>(width));
    out.u8(static_cast<uint8_t>(height));
    out.u8(depth < 8 ? static_cast<uint8_t>(1u << depth) : 0);
    out.u8(0);
    out.u16(planes);
    out.u16(bitCount);
    out.u32(byteCount);
    out.u32(offset);
}

void AppendDirectoryEntry(pix::ByteWriter& out, const IconImage& image, uint32_t offset) {
    AppendDirectoryEntry(out, image.bits, image.width, image.height, image.byteCount, offset);
}

// The block as written: biSizeImage reads 0. PNG blocks are written unchanged,
// since their bytes at that place are the image height.
void AppendImageBlock(pix::ByteWriter& out, const IconImage& image) {
    size_t start = out.size();
    out.append(image.bits);
    if (gfx::ReadDibHeader(image.bits)) {
        out.patchU32(start + kSizeImageField, 0);
    }
}

}  // namespace

ImageFacts DescribeImageBlock(std::span<const uint8_t> block) {
    if (auto png = gfx::ReadPngHeader(block)) {
        return {png->bitsPerPixel, static_cast<int>(png->width), static_cast<int>(png->height),
                /*png=*/true};
    }
    if (auto dib = gfx::ReadDibHeader(block)) {
        return {dib->bitCount, dib->width, dib->height / 2};
    }
    return {};
}

std::optional<winres::FileDirectory> ReadIconDirectory(std::span<const uint8_t> data) {
    auto directory = winres::ReadFileDirectory(data);
    if (!directory || directory->type != kIconFileType || !directory->complete()) {
        return std::nullopt;
    }
    return directory;
}

pix::Checked<std::unique_ptr<IconFileIndex>> ReadIconFileIndex(const std::string& path) {
    auto mapped = pix::MappedFile::openShared(path);
    if (!mapped) {
        return pix::ReadError::notRecognised("cannot be mapped");
    }
    return ReadIconFileIndex(std::move(mapped));
}

pix::Checked<std::unique_ptr<IconFileIndex>> ReadIconFileIndex(
    std::shared_ptr<const pix::MappedFile> file) {
    auto index = std::make_unique<IconFileIndex>();
    index->file = std::move(file);
    pix::ByteReader reader(index->file->bytes());
    auto directory = winres::ReadFileDirectory(reader.bytes());
    if (!directory || directory->type != kIconFileType) {
        return pix::ReadError::notRecognised();
    }
    if (reader.size() > gfx::kMaxIconFileSize) {
        return pix::ReadError::beyondLimits(std::string("icon file larger than ") +
                                            gfx::kMaxIconFileSizeText);
    }
    if (!directory->complete()) {
        return pix::ReadError::damaged(
            reader.size(),
            "file ends inside the directory of " + std::to_string(directory->count) + " images");
    }
    index->images.reserve(directory->entries.size());
    for (size_t i = 0; i < directory->entries.size(); ++i) {
        const winres::FileEntry& entry = directory->entries[i];
        if (!reader.contains(entry.imageOffset, entry.bytesInRes)) {
            return pix::ReadError::damaged(
                kIconDirectoryHeaderSize + i * kIconDirectoryEntrySize + 8,
                "image " + std::to_string(i) + " lies past the end of the file");
        }
        index->images.push_back({entry.imageOffset, entry.bytesInRes, false});
    }
    // The same refusal and the same decoding budget as ReadIconSet, so that
    // the images with an icon are exactly those ReadIconFile gives one.
    if (ClaimedBytes(*directory) > reader.size()) {
        return pix::ReadError::damaged(kIconDirectoryHeaderSize,
                                       "the images claim more bytes than the file holds");
    }
    uint64_t decodedPixels = 0;
    for (size_t i = 0; i < index->images.size(); ++i) {
        if (decodedPixels >= kMaxDecodedPixelsPerSet) {
            break;
        }
        std::span<const uint8_t> block = index->block(i);
        if (!gfx::CanMakeIcon(block)) {
            continue;
        }
        index->images[i].hasIcon = true;
        ImageFacts facts = DescribeImageBlock(block);
        decodedPixels += uint64_t(facts.width) * uint64_t(facts.height);
    }
    return index;
}

std::unique_ptr<IconSet> ReadIconFile(const std::string& path) {
    try {
        return ReadIconSet(path, IconMaking::WithIcons);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool IconFileBeyondLimits(const std::string& path, const pix::MappedFile& file) {
    const std::span<const uint8_t> bytes = file.bytes();
    // Modules are read as modules whatever their name says.
    return platform::HasExtension(path, ".ico") && bytes.size() > gfx::kMaxIconFileSize &&
           !(bytes[0] == 'M' && bytes[1] == 'Z');
}

bool IconFileBeyondLimits(const std::string& path) {
    if (!platform::HasExtension(path, ".ico")) {
        return false;
    }
    auto file = pix::MappedFile::open(path);
    return file && IconFileBeyondLimits(path, *file);
}

std::unique_ptr<IconSet> ReadIconFileForSave(const std::string& path) {
    try {
        return ReadIconSet(path, IconMaking::WithoutIcons);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<IconSet> ReadIconFileForSave(std::span<const uint8_t> file,
                                             const std::string& path) {
    try {
        return ReadIconSet(file, path, IconMaking::WithoutIcons);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<IconSet> ReadModuleIcon(const std::string& modulePath, uint16_t id) {
    auto module = winres::LoadDataModule(modulePath);
    if (!module) {
        return nullptr;
    }
    return ReadModuleIcon(*module, id);
}

std::unique_ptr<IconSet> ReadModuleIcon(const winres::Module& module, uint16_t id) {
    auto location = module.find(winres::RT_ICON, id);
    if (!location) {
        return nullptr;
    }
    return IconSetOfBlock(module.data(*location), module.path());
}

std::unique_ptr<IconSet> IconSetOfBlock(std::span<const uint8_t> block,
                                        const std::string& moduleName) {
    if (block.empty()) {
        return nullptr;
    }
    try {
        auto set = std::make_unique<IconSet>();
        set->moduleName = moduleName;
        IconImage& image = set->images.emplace_back();
        image.bits.assign(block.begin(), block.end());
        image.byteCount = static_cast<uint32_t>(image.bits.size());
        AdjustImagePointers(&image);
        return set;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

gfx::IconPtr MakeIconFromImage(const IconImage* image) {
    if (image == nullptr || image->bits.empty()) {
        return nullptr;
    }
    return gfx::CreateIconFromResourceEx(image->bits, 0, 0);
}

namespace {

// Width, height (the icon's: half the bitmap's) and planes times bits of an
// image block as its header states them; zeros for a block of neither kind.
struct BlockSides {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t colours = 0;
};

BlockSides SidesOfBlock(std::span<const uint8_t> block) {
    if (auto png = gfx::ReadPngHeader(block)) {
        return {png->width, png->height, static_cast<uint32_t>(png->bitsPerPixel)};
    }
    if (auto dib = gfx::ReadDibHeader(block)) {
        return {static_cast<uint32_t>(dib->width), static_cast<uint32_t>(dib->height / 2),
                static_cast<uint32_t>(dib->planes) * dib->bitCount};
    }
    return {};
}

}  // namespace

int AdjustImagePointers(IconImage* image) {
    if (image == nullptr) {
        return 0;
    }
    image->colourBitsOffset = 0;
    image->maskBitsOffset = 0;
    const BlockSides sides = SidesOfBlock(image->bits);
    image->width = sides.width;
    image->height = sides.height;
    image->colours = sides.colours;
    auto dib = gfx::ReadDibHeader(image->bits);
    if (!dib) {
        return 1;
    }
    // Beyond the decoder's limits the bitmaps have no place in the block; -1
    // says so, and keeps the arithmetic below far from overflowing.
    const int32_t iconHeight = dib->height / 2;
    if (dib->width < 0 || dib->width > gfx::kMaxImageDimension || iconHeight < 0 ||
        iconHeight > gfx::kMaxImageDimension) {
        image->colourBitsOffset = image->maskBitsOffset = -1;
        return 1;
    }
    // The colour bitmap's size as the decoder works it out; planes times bits
    // stays below 2^32, far from overflowing in 64 bits.
    const int64_t bitsPerPixel = int64_t{dib->planes} * dib->bitCount;
    auto colourBytes =
        bitsPerPixel <= INT32_MAX
            ? gfx::DibImageBytes(dib->width, iconHeight, static_cast<int>(bitsPerPixel))
            : std::nullopt;
    if (!colourBytes || *colourBytes > static_cast<size_t>(INT64_MAX / 2)) {
        image->colourBitsOffset = image->maskBitsOffset = -1;
        return 1;
    }
    image->colourBitsOffset = int64_t{dib->size} + ColoursUsed(*dib) * 4;
    image->maskBitsOffset = image->colourBitsOffset + static_cast<int64_t>(*colourBytes);
    return 1;
}

void WriteIconHeader(pix::ByteWriter& out, uint16_t count) {
    out.u16(0);
    out.u16(1);
    out.u16(count);
}

uint32_t ImageOffset(const IconSet& set, size_t index) {
    uint32_t offset = static_cast<uint32_t>(kIconDirectoryHeaderSize +
                                            kIconDirectoryEntrySize * set.imageCount());
    for (size_t i = 0; i < index && i < set.images.size(); ++i) {
        offset += set.images[i].byteCount;
    }
    return offset;
}

std::vector<uint8_t> BuildIconFile(const IconSet& set) {
    pix::ByteWriter out;
    WriteIconHeader(out, static_cast<uint16_t>(set.imageCount()));
    // The offsets of ImageOffset, summed as we go rather than from the start
    // for each image.
    uint32_t offset = ImageOffset(set, 0);
    for (const IconImage& image : set.images) {
        AppendDirectoryEntry(out, image, offset);
        offset += image.byteCount;
    }
    for (const IconImage& image : set.images) {
        AppendImageBlock(out, image);
    }
    return out.take();
}

pix::WriteResult WriteIconFileOfBlock(pix::WriteSession& session, std::span<const uint8_t> block,
                                      const std::string& path) {
    if (block.empty() ||
        block.size() > UINT32_MAX - kIconDirectoryHeaderSize - kIconDirectoryEntrySize) {
        return pix::WriteResult::failed(path, EFBIG);
    }
    const BlockSides sides = SidesOfBlock(block);
    pix::ByteWriter head;
    WriteIconHeader(head, 1);
    AppendDirectoryEntry(head, block, sides.width, sides.height,
                         static_cast<uint32_t>(block.size()),
                         static_cast<uint32_t>(kIconDirectoryHeaderSize + kIconDirectoryEntrySize));
    // The block's head up to biSizeImage goes with the directory, the field
    // as 0, and the rest straight from where the block lies.
    size_t copied = 0;
    if (gfx::ReadDibHeader(block)) {
        head.append(block.first(kSizeImageField));
        head.u32(0);
        copied = kSizeImageField + 4;
    }
    const std::span<const uint8_t> pieces[] = {head.bytes(), block.subspan(copied)};
    return pix::WriteFileAtomically(session, path, pieces);
}

pix::WriteResult WriteIconFile(pix::WriteSession& session, const IconSet& set,
                               const std::string& path) {
    if (set.images.size() > 0xFFFF) {
        return pix::WriteResult::failed(path, EFBIG);
    }
    return pix::WriteFileAtomically(session, path, BuildIconFile(set));
}

}  // namespace icons
