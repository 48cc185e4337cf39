#include "platform/winres/GroupDirectory.h"

#include "base/ByteReader.h"

namespace winres {

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kEntrySize = 14;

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

}  // namespace

std::optional<GroupDirectory> ReadGroupDirectory(std::span<const uint8_t> data) {
    pix::ByteReader reader(data);
    auto reserved = reader.u16(0);
    auto type = reader.u16(2);
    auto count = reader.u16(4);
    if (!reserved || !type || !count || *reserved != 0 ||
        (*type != kIconGroupType && *type != kCursorGroupType)) {
        return std::nullopt;
    }
    GroupDirectory directory{*type, *count, {}};
    for (size_t i = 0; i < *count; ++i) {
        auto entry = reader.slice(kHeaderSize + i * kEntrySize, kEntrySize);
        if (!entry) {
            break;
        }
        directory.entries.push_back(ReadEntry(*entry, *type));
    }
    return directory;
}

}  // namespace winres
