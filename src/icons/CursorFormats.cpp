#include "icons/CursorFormats.h"

#include "base/ByteReader.h"
#include "icons/IconFormats.h"
#include "platform/gfx/Gfx.h"
#include "platform/paths/Paths.h"
#include "platform/winres/GroupDirectory.h"

namespace icons {

namespace {

// RIFF: "RIFF", the size of what follows, the form type; then chunks of a
// four-character id, a size and data padded to an even length. A list chunk
// ("LIST") starts its data with its own type.
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kRiffHeaderSize = 12;

bool FourCc(const pix::ByteReader& data, size_t at, const char (&id)[5]) {
    for (size_t i = 0; i < 4; ++i) {
        auto c = data.u8(at + i);
        if (!c || *c != static_cast<uint8_t>(id[i])) {
            return false;
        }
    }
    return true;
}

// Walks the chunks in [begin, end) of data and calls found(id offset, data
// offset, data size) for each until it returns true; the offset of that
// chunk, or nullopt. Every step moves forward by at least a chunk header, so
// damaged sizes end the walk instead of looping.
template <typename Found>
std::optional<size_t> FindChunk(const pix::ByteReader& data, size_t begin, size_t end,
                                Found found) {
    size_t at = begin;
    while (at + kChunkHeaderSize <= end) {
        auto size = data.u32(at + 4);
        if (!size || *size > end - at - kChunkHeaderSize) {
            return std::nullopt;
        }
        if (found(at, at + kChunkHeaderSize, size_t{*size})) {
            return at;
        }
        at += kChunkHeaderSize + *size + (*size & 1);
    }
    return std::nullopt;
}

// The entry of an image whose block lies inside data, or nullopt. An icon's
// entry holds planes and bit count where a cursor's holds the hot spot.
std::optional<CursorEntry> EntryInside(const pix::ByteReader& data, const winres::FileEntry& entry,
                                       bool icon) {
    if (!data.contains(entry.imageOffset, entry.bytesInRes)) {
        return std::nullopt;
    }
    return CursorEntry{entry.imageOffset, entry.bytesInRes, icon ? uint16_t{0} : entry.planes,
                       icon ? uint16_t{0} : entry.bitCount};
}

}  // namespace

std::optional<std::vector<CursorEntry>> ReadCursorDirectory(std::span<const uint8_t> bytes,
                                                            bool acceptIcons) {
    pix::ByteReader data(bytes);
    auto directory = winres::ReadFileDirectory(bytes);
    if (!directory ||
        !(directory->type == kCursorFileType ||
          (acceptIcons && directory->type == kIconFileType)) ||
        !directory->complete()) {
        return std::nullopt;
    }
    std::vector<CursorEntry> entries;
    entries.reserve(directory->entries.size());
    uint64_t totalBytes = 0;
    for (const winres::FileEntry& fileEntry : directory->entries) {
        auto entry = EntryInside(data, fileEntry, directory->type == kIconFileType);
        if (!entry) {
            return std::nullopt;
        }
        totalBytes += entry->size;
        entries.push_back(*entry);
    }
    // Real files store each block once; entries sharing bytes would make the
    // images claim more than the data holds.
    if (totalBytes > data.size()) {
        return std::nullopt;
    }
    return entries;
}

std::optional<ByteRange> FirstAnimationFrame(std::span<const uint8_t> bytes) {
    pix::ByteReader data(bytes);
    auto riffSize = data.u32(4);
    if (!riffSize || !FourCc(data, 0, "RIFF") || !FourCc(data, 8, "ACON")) {
        return std::nullopt;
    }
    // A RIFF size past the end of the file is taken as far as the file goes.
    const size_t end = std::min(data.size(), kChunkHeaderSize + size_t{*riffSize});
    std::optional<ByteRange> frame;
    FindChunk(data, kRiffHeaderSize, end, [&](size_t id, size_t start, size_t size) {
        if (!FourCc(data, id, "LIST") || size < 4 || !FourCc(data, start, "fram")) {
            return false;
        }
        FindChunk(data, start + 4, start + size, [&](size_t inner, size_t at, size_t length) {
            if (!FourCc(data, inner, "icon")) {
                return false;
            }
            frame = ByteRange{at, length};
            return true;
        });
        return true;
    });
    return frame;
}

std::unique_ptr<CursorFileIndex> ReadCursorFileIndex(const std::string& path) {
    auto mapped = pix::MappedFile::openShared(path);
    return mapped ? ReadCursorFileIndex(std::move(mapped)) : nullptr;
}

std::unique_ptr<CursorFileIndex> ReadCursorFileIndex(std::shared_ptr<const pix::MappedFile> file) {
    if (!file || file->size() > gfx::kMaxIconFileSize) {
        return nullptr;
    }
    auto index = std::make_unique<CursorFileIndex>();
    index->file = std::move(file);
    std::span<const uint8_t> bytes = index->file->bytes();
    if (auto frame = FirstAnimationFrame(bytes)) {
        auto entries = ReadCursorDirectory(bytes.subspan(frame->offset, frame->size), true);
        if (!entries) {
            return nullptr;
        }
        for (CursorEntry& entry : *entries) {
            entry.offset += frame->offset;
        }
        index->images = std::move(*entries);
        return index;
    }
    auto entries = ReadCursorDirectory(bytes);
    if (!entries) {
        return nullptr;
    }
    index->images = std::move(*entries);
    return index;
}

bool IsCursorFileName(const std::string& path) {
    return platform::HasExtension(path, ".cur") || platform::HasExtension(path, ".ani");
}

std::optional<CursorImage> CursorImageOf(const TFoundFile& row) {
    std::span<const uint8_t> block = row.Block();
    if (!IsCursorRow(row) || block.empty() || !gfx::CanMakeIcon(block)) {
        return std::nullopt;
    }
    return CursorImage{row.HotspotX, row.HotspotY, block};
}

}  // namespace icons
