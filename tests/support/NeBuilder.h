#pragma once

// Writes a 16-bit NE module byte by byte, for tests: a DOS header, the NE
// header of a resource-only library, its resource table, resident and
// non-resident name tables, and the resources, each starting on an alignment
// boundary of 1 << shift bytes and padded to whole units. Icon libraries
// (.icl) are such files holding RT_GROUP_ICON and RT_ICON resources.
//
//   NeBuilder b;
//   b.setAlignShift(4);
//   b.addResource(winres::RT_ICON, 1, imageBytes);
//   b.addNamedResource(winres::RT_GROUP_ICON, "MAIN", groupBytes);
//   std::vector<uint8_t> file = b.build();

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixtest {

class NeBuilder {
public:
    // Fixed layout, so that tests can damage chosen fields of a built file.
    static constexpr size_t kNeHeaderOffset = 0x40;  // e_lfanew
    static constexpr size_t kNeHeaderSize = 0x40;
    // The resource table's file offset; its first u16 is the alignment shift.
    static constexpr size_t kResourceTableOffset = kNeHeaderOffset + kNeHeaderSize;
    // Fields of the NE header, relative to it.
    static constexpr size_t kResourceTableField = 0x24;
    static constexpr size_t kResidentNameTableField = 0x26;

    // Alignment of the resources (and unit of their offsets and lengths); 4 by
    // default. At most 15.
    void setAlignShift(uint16_t shift);

    // A resource with a plain Win32 type (RT_ICON = 3, RT_GROUP_ICON = 14) and a
    // numeric id below 0x8000; the file stores both with the high bit set.
    // Resources of a type are stored in the order they were added, types in
    // the order of their first resource.
    void addResource(uint16_t type, uint16_t id, std::vector<uint8_t> bytes);

    // A resource named by a string (bytes of the ANSI code page, at most 255).
    void addNamedResource(uint16_t type, std::string name, std::vector<uint8_t> bytes);

    // The whole file. Throws std::length_error when a resource lies beyond what
    // 16-bit offsets and lengths in alignment units can reach.
    std::vector<uint8_t> build() const;

private:
    struct Resource {
        uint16_t type = 0;
        uint16_t id = 0;
        std::string name;  // used when named
        bool named = false;
        std::vector<uint8_t> bytes;
    };

    std::vector<uint8_t> resourceTable(const std::vector<size_t>& dataOffsets) const;
    std::vector<uint16_t> typesInOrder() const;

    uint16_t shift_ = 4;
    std::vector<Resource> resources_;
};

}  // namespace pixtest
