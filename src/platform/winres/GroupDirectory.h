#pragma once

// The directory of an icon or cursor group resource (RT_GROUP_ICON,
// RT_GROUP_CURSOR): the list that makes single RT_ICON or RT_CURSOR images into
// one icon or cursor of several sizes and depths; and the directory of icon
// and cursor files (.ico, .cur), which lists the images in the file itself.
// The shell's extraction, the icon groups, the icon and cursor file readers
// and the thumbnailer all read them here.

#include <cstddef>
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

// An icon or cursor file's directory shares the group's 6-byte header and type
// values; its entries are 16 bytes.
inline constexpr size_t kFileDirectoryHeaderSize = 6;
inline constexpr size_t kFileDirectoryEntrySize = 16;

// One entry of an icon or cursor file's directory: width, height, colour count
// and reserved as bytes, then planes and bit count (a cursor file's hot spot),
// the image's byte count and its offset in the file.
struct FileEntry {
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colourCount = 0;
    uint8_t reserved = 0;
    uint16_t planes = 0;    // a cursor file's hot spot x
    uint16_t bitCount = 0;  // a cursor file's hot spot y
    uint32_t bytesInRes = 0;
    uint32_t imageOffset = 0;
};

// An icon or cursor file's directory.
struct FileDirectory {
    uint16_t type = 0;
    uint16_t count = 0;              // as the header says
    std::vector<FileEntry> entries;  // those of the count that lie inside the data

    // True when every entry the header counts lies inside the data.
    bool complete() const { return entries.size() == count; }
};

// The directory at the start of an icon or cursor file; nullopt as for
// ReadGroupDirectory. Entries that run past the data are left out. The image
// blocks are not looked at: their offsets and sizes are as the entries say.
std::optional<FileDirectory> ReadFileDirectory(std::span<const uint8_t> data);

}  // namespace winres
