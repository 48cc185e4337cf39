#pragma once

// Writes a resource-only PE32+ module byte by byte, for tests and benchmarks
// that need what a linker never makes: many directory entries sharing one
// language directory, and so one resource's bytes, as a hostile file does.
//
//   PeBuilder b;
//   size_t image = b.addData(imageBytes);
//   b.addIds(winres::RT_ICON, 1, 60000, image);   // ids 1..60000, one image
//   b.addNames(winres::RT_GROUP_ICON, {"A", "B"}, group);
//   std::vector<uint8_t> file = b.build();

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixtest {

class PeBuilder {
public:
    // Bytes stored once in the resource section; the result names them.
    size_t addData(std::vector<uint8_t> bytes);

    // Resources of the type with the identifiers first, first + 1, ... (count
    // of them, at most up to 65535), all pointing at the data.
    void addIds(uint16_t type, uint16_t first, uint32_t count, size_t data);

    // Resources of the type named by the strings, all pointing at the data;
    // each byte becomes one UTF-16 unit (so a string of Latin-1). The names
    // must be distinct.
    void addNames(uint16_t type, const std::vector<std::string>& names, size_t data);

    // Empty sections (no bytes in memory or in the file) listed before the
    // resource section, at most 65,534: a loader walks past each to reach it.
    void setLeadingSections(uint16_t count) { leadingSections_ = count; }

    std::vector<uint8_t> build() const;

private:
    struct Entry {
        bool named = false;
        uint16_t id = 0;
        std::string name;
        size_t data = 0;
    };
    struct Type {
        uint16_t type = 0;
        std::vector<Entry> entries;
    };

    Type& typeOf(uint16_t type);

    std::vector<std::vector<uint8_t>> data_;
    std::vector<Type> types_;
    uint16_t leadingSections_ = 0;
};

}  // namespace pixtest
