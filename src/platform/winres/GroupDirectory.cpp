#include "platform/winres/GroupDirectory.h"

#include <algorithm>

#include "base/ByteReader.h"

namespace winres {

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;

GroupEntry ReadEntry(const pix::ByteReader& entry, uint16_t type) {
    GroupEntry e;
    if (type == kIconGroupType) {
        e.width = *entry.u8(0);
        e.height = *entry.u8(1);
        e.colourCount = *entry.u8(2);
        e.reserved = *entry.u8(3);
    } else {
        e.width = *entry.u16(0);
        e.height = *entry.u16(2);
    }
    e.planes = *entry.u16(4);
    e.bitCount = *entry.u16(6);
    e.bytesInRes = *entry.u32(8);
    e.id = *entry.u16(12);
    return e;
}

FileEntry ReadFileEntry(const pix::ByteReader& entry) {
    return {*entry.u8(0),  *entry.u8(1),  *entry.u8(2),  *entry.u8(3),
            *entry.u16(4), *entry.u16(6), *entry.u32(8), *entry.u32(12)};
}

// The header shared by group and file directories: type and count; nullopt
// when it is short, its reserved field is not 0 or the type is neither of the
// two.
struct Header {
    uint16_t type = 0;
    uint16_t count = 0;
};

std::optional<Header> ReadHeader(const pix::ByteReader& reader) {
    auto reserved = reader.u16(0);
    auto type = reader.u16(2);
    auto count = reader.u16(4);
    if (!reserved || !type || !count || *reserved != 0 ||
        (*type != kIconGroupType && *type != kCursorGroupType)) {
        return std::nullopt;
    }
    return Header{*type, *count};
}

// Calls read(entry) for each of count entries of entrySize bytes after the
// header, up to the first that runs past the data.
template <typename Read>
void ForEachEntry(const pix::ByteReader& reader, size_t count, size_t entrySize, Read read) {
    for (size_t i = 0; i < count; ++i) {
        auto entry = reader.slice(kHeaderSize + i * entrySize, entrySize);
        if (!entry) {
            break;
        }
        read(*entry);
    }
}

}  // namespace

std::optional<GroupDirectory> ReadGroupDirectory(std::span<const uint8_t> data) {
    pix::ByteReader reader(data);
    auto header = ReadHeader(reader);
    if (!header) {
        return std::nullopt;
    }
    GroupDirectory directory{header->type, header->count, {}};
    ForEachEntry(reader, header->count, kGroupEntrySize, [&](const pix::ByteReader& entry) {
        directory.entries.push_back(ReadEntry(entry, header->type));
    });
    return directory;
}

std::optional<FileDirectory> ReadFileDirectory(std::span<const uint8_t> data) {
    pix::ByteReader reader(data);
    auto header = ReadHeader(reader);
    if (!header) {
        return std::nullopt;
    }
    FileDirectory directory{header->type, header->count, {}};
    directory.entries.reserve(
        std::min<size_t>(header->count, reader.size() / kFileDirectoryEntrySize));
    ForEachEntry(reader, header->count, kFileDirectoryEntrySize, [&](const pix::ByteReader& entry) {
        directory.entries.push_back(ReadFileEntry(entry));
    });
    return directory;
}

}  // namespace winres
