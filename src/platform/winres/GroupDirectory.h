#pragma once

// The directory of an icon or cursor group resource (RT_GROUP_ICON,
// RT_GROUP_CURSOR): the list that makes single RT_ICON or RT_CURSOR images into
// one icon or cursor of several sizes and depths. The shell's extraction, the
// icon groups and the thumbnailer all read it here.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace winres {

// The directory's header type for icon groups and for cursor groups.
inline constexpr uint16_t kIconGroupType = 1;
inline constexpr uint16_t kCursorGroupType = 2;

// One entry of a group directory. An icon group entry (14 bytes) holds width,
// height, colour count and reserved as bytes; a cursor group entry (also 14
// bytes) holds width and the doubled height as 16-bit values and no colour
// count. Both go on with planes, bit count, the image's byte count and the
// identifier of its RT_ICON or RT_CURSOR resource.
struct GroupEntry {
    uint16_t width = 0;
    uint16_t height = 0;  // a cursor group's is twice the cursor's height
    uint8_t colourCount = 0;
    uint8_t reserved = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t bytesInRes = 0;
    uint16_t id = 0;
};

// A group directory: a 6-byte header (reserved 0, type, count), then count
// entries of 14 bytes laid out as the type says.
struct GroupDirectory {
    uint16_t type = 0;
    uint16_t count = 0;               // as the header says
    std::vector<GroupEntry> entries;  // those of the count that lie inside the data
};

// The directory in data; nullopt when the header is short, its reserved field
// is not 0 or its type is neither of the two. Entries that run past the data
// are left out, so callers that want the whole directory compare the number of
// entries with count.
std::optional<GroupDirectory> ReadGroupDirectory(std::span<const uint8_t> data);

}  // namespace winres
