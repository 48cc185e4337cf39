/*
 * Collects resource bytes and directory entries, then lays them out as a PE32+ image whose last
 * section holds the resource tree. Data goes in first, because the index addData returns is what
 * addIds and addNames store in their entries. build works on a sorted copy, so it can be called
 * again after more additions. It first computes the offset of each part, then writes the parts in
 * that same order; the two passes must agree, since the directories written early already point at
 * what comes later.
 */
#include "support/PeBuilder.h"

#include <algorithm>

#include "base/ByteWriter.h"

namespace pixtest {

namespace {

constexpr uint32_t kNewHeaderOffset = 0x40;
constexpr uint32_t kFileAlignment = 0x200;
constexpr uint32_t kSectionAlignment = 0x1000;
constexpr uint32_t kSectionRva = 0x1000;
constexpr uint16_t kOptionalHeaderSize = 240;  // PE32+ with 16 data directories
constexpr uint32_t kDirectoryHeaderSize = 16;
constexpr uint32_t kDirectoryEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;
constexpr uint32_t kSubdirectory = 0x80000000;
constexpr uint32_t kStringName = 0x80000000;
constexpr uint16_t kLanguage = 0x409;

// Rounds up by integer division: 513 with alignment 512 gives 1024 / 512 * 512 = 1024, while 512
// stays 512.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// The twelve zero bytes are the characteristics, time stamp and version; the two counts tell a
// reader how many named entries come before those with identifiers.
void DirectoryHeader(pix::ByteWriter& out, size_t named, size_t ids) {
    out.zeros(12);
    out.u16(static_cast<uint16_t>(named));
    out.u16(static_cast<uint16_t>(ids));
}

}  // namespace

size_t PeBuilder::addData(std::vector<uint8_t> bytes) {
    data_.push_back(std::move(bytes));
    return data_.size() - 1;
}

// Keeps one Type per identifier, so each gets a single directory however many calls add to it. The
// reference holds only until the next new type, which may move the vector's elements.
PeBuilder::Type& PeBuilder::typeOf(uint16_t type) {
    for (Type& t : types_) {
        if (t.type == type) {
            return t;
        }
    }
    types_.push_back({type, {}});
    return types_.back();
}

void PeBuilder::addIds(uint16_t type, uint16_t first, uint32_t count, size_t data) {
    Type& t = typeOf(type);
    // The sum is computed in 32 bits, so it passes 0xFFFF instead of wrapping to 0: first 65534
    // with count 5 adds 65534 and 65535, then stops.
    for (uint32_t i = 0; i < count && first + i <= 0xFFFF; ++i) {
        t.entries.push_back({false, static_cast<uint16_t>(first + i), {}, data});
    }
}

void PeBuilder::addNames(uint16_t type, const std::vector<std::string>& names, size_t data) {
    Type& t = typeOf(type);
    for (const std::string& name : names) {
        t.entries.push_back({true, 0, name, data});
    }
}

std::vector<uint8_t> PeBuilder::build() const {
    // The tree as the format orders it: types by identifier; in each type the
    // named entries first (sorted by name), then the identifiers ascending.
    std::vector<Type> types = types_;
    std::sort(types.begin(), types.end(),
              [](const Type& a, const Type& b) { return a.type < b.type; });
    for (Type& t : types) {
        // Entries with equal keys keep the order in which they were added.
        std::stable_sort(t.entries.begin(), t.entries.end(), [](const Entry& a, const Entry& b) {
            if (a.named != b.named) {
                return a.named;
            }
            return a.named ? a.name < b.name : a.id < b.id;
        });
    }
    // Layout of the section: root, type directories, one language directory
    // per piece of data, the data entries, the name strings, the data.
    uint32_t offset = kDirectoryHeaderSize + kDirectoryEntrySize * types.size();
    std::vector<uint32_t> typeDirectories;
    for (const Type& t : types) {
        typeDirectories.push_back(offset);
        offset += kDirectoryHeaderSize + kDirectoryEntrySize * t.entries.size();
    }
    const uint32_t languageDirectories = offset;
    offset += (kDirectoryHeaderSize + kDirectoryEntrySize) * data_.size();
    const uint32_t dataEntries = offset;
    offset += kDataEntrySize * data_.size();
    std::vector<uint32_t> nameOffsets;
    for (const Type& t : types) {
        for (const Entry& e : t.entries) {
            if (e.named) {
                nameOffsets.push_back(offset);
                // A string is a 16-bit length followed by two bytes per character, without a
                // terminator: "MAIN" takes 10 bytes.
                offset += 2 + 2 * e.name.size();
            }
        }
    }
    offset = AlignUp(offset, 4);
    std::vector<uint32_t> dataOffsets;
    for (const auto& d : data_) {
        dataOffsets.push_back(offset);
        offset = AlignUp(offset + static_cast<uint32_t>(d.size()), 4);
    }
    const uint32_t sectionSize = offset;

    pix::ByteWriter rsrc;
    DirectoryHeader(rsrc, 0, types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        rsrc.u32(types[i].type);
        rsrc.u32(kSubdirectory | typeDirectories[i]);
    }
    size_t name = 0;
    for (const Type& t : types) {
        size_t named = std::count_if(t.entries.begin(), t.entries.end(),
                                     [](const Entry& e) { return e.named; });
        DirectoryHeader(rsrc, named, t.entries.size() - named);
        for (const Entry& e : t.entries) {
            // The high bit marks the value as a string's offset rather than an identifier. Offsets
            // are used up in the order they were computed, so this loop must visit the entries as
            // the layout loop did.
            rsrc.u32(e.named ? kStringName | nameOffsets[name++] : e.id);
            // Entries with the same data index get the same offset here, which is how many of them
            // share one language directory. The index must come from addData, or the offset lands
            // past these directories.
            rsrc.u32(kSubdirectory |
                     (languageDirectories + static_cast<uint32_t>(e.data) *
                                                (kDirectoryHeaderSize + kDirectoryEntrySize)));
        }
    }
    for (size_t d = 0; d < data_.size(); ++d) {
        DirectoryHeader(rsrc, 0, 1);
        rsrc.u32(kLanguage);
        // Without the high bit the offset means a data entry, which ends the descent through the
        // tree.
        rsrc.u32(dataEntries + static_cast<uint32_t>(d) * kDataEntrySize);
    }
    for (size_t d = 0; d < data_.size(); ++d) {
        // Unlike the directory offsets, this is an address in the loaded image, so the section's
        // own address is added: data at offset 88 is recorded as 0x1058.
        rsrc.u32(kSectionRva + dataOffsets[d]);
        rsrc.u32(static_cast<uint32_t>(data_[d].size()));
        rsrc.u32(0);
        rsrc.u32(0);
    }
    for (const Type& t : types) {
        for (const Entry& e : t.entries) {
            if (e.named) {
                rsrc.u16(static_cast<uint16_t>(e.name.size()));
                for (char c : e.name) {
                    // Going through uint8_t keeps bytes from 0x80 up from being sign-extended:
                    // 0xE9 becomes 0x00E9, not 0xFFE9.
                    rsrc.u16(static_cast<uint8_t>(c));
                }
            }
        }
    }
    for (size_t d = 0; d < data_.size(); ++d) {
        // Fills the alignment gap before each piece. The subtraction is unsigned, so what has been
        // written must never exceed the planned offset.
        rsrc.zeros(dataOffsets[d] - rsrc.size());
        rsrc.append(data_[d]);
    }
    rsrc.zeros(sectionSize - rsrc.size());
    const uint32_t rawSize = AlignUp(sectionSize, kFileAlignment);
    const uint32_t sectionTable = kNewHeaderOffset + 4 + 20 + kOptionalHeaderSize;
    constexpr uint32_t kSectionHeaderSize = 40;
    // The section table starts at 64 + 4 + 20 + 240 = 328. One section header ends at 368, giving
    // 512 bytes of headers; five end at 528, giving 1024.
    const uint32_t headersSize =
        AlignUp(sectionTable + (leadingSections_ + 1u) * kSectionHeaderSize, kFileAlignment);

    pix::ByteWriter out;
    out.u16(0x5A4D);  // "MZ"
    // Leaves the writer at 0x3C, where the DOS header keeps the offset of the PE signature.
    out.zeros(0x3C - 2);
    out.u32(kNewHeaderOffset);
    out.u32(0x00004550);  // "PE\0\0"
    out.u16(0x8664);      // x86-64
    out.u16(static_cast<uint16_t>(leadingSections_ + 1));
    out.zeros(12);
    out.u16(kOptionalHeaderSize);
    out.u16(0x2022);  // executable, large addresses, DLL
    const size_t optional = out.size();
    out.u16(0x20B);  // PE32+
    out.zeros(kOptionalHeaderSize - 2);
    // The optional header is written as zeros and its needed fields are patched in afterwards, at
    // offsets counted from its first byte.
    auto put32 = [&out](size_t at, uint32_t v) { out.patchU32(at, v); };
    put32(optional + 32, kSectionAlignment);
    put32(optional + 36, kFileAlignment);
    put32(optional + 56, kSectionRva + AlignUp(sectionSize, kSectionAlignment));  // SizeOfImage
    put32(optional + 60, headersSize);                                            // SizeOfHeaders
    put32(optional + 108, 16);                                                    // directories
    // The directories start at 112 and take 8 bytes each; resources have index 2, so their address
    // is at 128 and their size at 132.
    put32(optional + 112 + 2 * 8, kSectionRva);                                   // resources
    put32(optional + 112 + 2 * 8 + 4, sectionSize);
    for (uint32_t i = 0; i < leadingSections_; ++i) {
        const char emptyName[8] = {'.', 'e', 'm', 'p', 't', 'y', 0, 0};
        for (char c : emptyName) {
            out.u8(static_cast<uint8_t>(c));
        }
        // Address, sizes and file position all stay zero, so these sections add headers but no
        // contents.
        out.zeros(kSectionHeaderSize - 8);
    }
    const char sectionName[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (char c : sectionName) {
        out.u8(static_cast<uint8_t>(c));
    }
    // The header gives the size in memory unpadded and the size in the file padded to 512, so both
    // sizes are needed.
    out.u32(sectionSize);
    out.u32(kSectionRva);
    out.u32(rawSize);
    // The section's bytes come straight after the padded headers, so the header size is also their
    // file position.
    out.u32(headersSize);
    out.zeros(12);
    out.u32(0x40000040);  // initialised data, readable
    out.zeros(headersSize - out.size());
    out.append(rsrc.bytes());
    out.zeros(headersSize + rawSize - out.size());
    return out.take();
}

}  // namespace pixtest
