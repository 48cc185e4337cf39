/*
 * Lays out a 16-bit NE library module that holds resources but no segments. The add methods check
 * and store resources, and build() computes where each part goes, then fills a buffer of the final
 * size. It calls resourceTable() twice, once to learn the table's length and once with the real
 * data offsets. The alignment shift is read only while building, so it may be set before or after
 * resources are added. build() changes no member, so it can be called again after more resources
 * are added.
 */
#include "support/NeBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace pixtest {

namespace {

// In the resource table a type or id with this bit is a number; an id without it is the offset of
// a name. Numbers given to the builder must therefore stay below it.
constexpr uint16_t kIntegerId = 0x8000;
constexpr uint16_t kMaxShift = 15;
constexpr const char* kModuleName = "TESTLIB";

// Grows the buffer with zeros when the offset lies beyond its end, so a write at out.size()
// appends. The wider writers build on this, low byte first.
void PutU8(std::vector<uint8_t>& out, size_t offset, uint8_t value) {
    if (out.size() < offset + 1) {
        out.resize(offset + 1);
    }
    out[offset] = value;
}

void PutU16(std::vector<uint8_t>& out, size_t offset, uint16_t value) {
    PutU8(out, offset, static_cast<uint8_t>(value));
    PutU8(out, offset + 1, static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, size_t offset, uint32_t value) {
    PutU16(out, offset, static_cast<uint16_t>(value));
    PutU16(out, offset + 2, static_cast<uint16_t>(value >> 16));
}

void AppendU16(std::vector<uint8_t>& out, uint16_t value) {
    PutU16(out, out.size(), value);
}

// The length is a single byte, so text must not exceed 255 characters; addNamedResource() checks
// this for resource names.
void AppendPascal(std::vector<uint8_t>& out, const std::string& text) {
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// A name table: one length-prefixed name with ordinal 0, then the end byte.
std::vector<uint8_t> NameTable(const std::string& name) {
    // "TESTLIB" takes 1 + 7 bytes, 2 for the ordinal and 1 for the end, 11 in all.
    std::vector<uint8_t> table;
    AppendPascal(table, name);
    AppendU16(table, 0);
    table.push_back(0);
    return table;
}

// Rounds down, so callers pass values that are already aligned. With shift 4, 0x120 bytes are 0x12
// units and the largest value is 65,535 * 16 = 1,048,560 bytes; beyond that it throws instead of
// storing a truncated offset.
uint16_t ToUnits(size_t bytes, uint16_t shift) {
    const size_t units = bytes >> shift;
    if (units > 0xFFFF) {
        throw std::length_error("NE resource beyond 16-bit alignment units");
    }
    return static_cast<uint16_t>(units);
}

// With shift 4, 33 becomes 48, while 48 and 0 stay as they are.
size_t AlignUp(size_t value, uint16_t shift) {
    const size_t unit = size_t{1} << shift;
    return (value + unit - 1) / unit * unit;
}

}  // namespace

void NeBuilder::setAlignShift(uint16_t shift) {
    if (shift > kMaxShift) {
        throw std::invalid_argument("NE alignment shift above 15");
    }
    shift_ = shift;
}

void NeBuilder::addResource(uint16_t type, uint16_t id, std::vector<uint8_t> bytes) {
    if (type >= kIntegerId || id >= kIntegerId) {
        throw std::invalid_argument("NE resource type and id must be below 0x8000");
    }
    resources_.push_back({type, id, {}, false, std::move(bytes)});
}

void NeBuilder::addNamedResource(uint16_t type, std::string name, std::vector<uint8_t> bytes) {
    if (type >= kIntegerId || name.size() > 0xFF) {
        throw std::invalid_argument("NE resource type above 0x7FFF or name longer than 255");
    }
    // The id 0 is a placeholder: for a named resource the table gets the offset of its name
    // instead.
    resources_.push_back({type, 0, std::move(name), true, std::move(bytes)});
}

// Types come in order of first appearance, which sets the order of the table's blocks: adding
// types 3, 14, 3 gives 3, 14, with both resources of type 3 in one block.
std::vector<uint16_t> NeBuilder::typesInOrder() const {
    std::vector<uint16_t> types;
    for (const Resource& resource : resources_) {
        if (std::find(types.begin(), types.end(), resource.type) == types.end()) {
            types.push_back(resource.type);
        }
    }
    return types;
}

// The alignment shift, one block per type, the terminating 0, then the
// resource names and a closing zero-length name.
std::vector<uint8_t> NeBuilder::resourceTable(const std::vector<size_t>& dataOffsets) const {
    const std::vector<uint16_t> types = typesInOrder();
    // The names follow all blocks, but entries refer to them by offset, so their start is computed
    // before anything is written. A block takes 8 bytes plus 12 per resource: one type with two
    // resources gives 4 + 8 + 24 = 36.
    size_t namesStart = 2 + 2;  // shift and terminator
    for (uint16_t type : types) {
        namesStart += 8 + 12 * static_cast<size_t>(std::count_if(
                                   resources_.begin(), resources_.end(),
                                   [type](const Resource& r) { return r.type == type; }));
    }
    std::vector<uint8_t> table;
    std::vector<uint8_t> names;
    AppendU16(table, shift_);
    for (uint16_t type : types) {
        AppendU16(table, kIntegerId | type);
        // Remembers where the count belongs; it is filled in once the type's resources have been
        // written.
        const size_t countField = table.size();
        AppendU16(table, 0);
        PutU32(table, table.size(), 0);
        uint16_t count = 0;
        for (size_t i = 0; i < resources_.size(); ++i) {
            const Resource& resource = resources_[i];
            if (resource.type != type) {
                continue;
            }
            uint16_t id = kIntegerId | resource.id;
            if (resource.named) {
                // The offset is counted from the start of the table, and must be taken before the
                // name is appended.
                id = static_cast<uint16_t>(namesStart + names.size());
                AppendPascal(names, resource.name);
            }
            AppendU16(table, ToUnits(dataOffsets[i], shift_));
            // The length is stated in units, rounded up: 44 bytes with shift 4 become 48, stored
            // as 3, so a reader sees the padding as part of the resource.
            AppendU16(table, ToUnits(AlignUp(resource.bytes.size(), shift_), shift_));
            AppendU16(table, 0x0030);  // moveable, shareable
            AppendU16(table, id);
            PutU32(table, table.size(), 0);
            ++count;
        }
        PutU16(table, countField, count);
    }
    AppendU16(table, 0);
    names.push_back(0);
    table.insert(table.end(), names.begin(), names.end());
    return table;
}

std::vector<uint8_t> NeBuilder::build() const {
    const std::vector<uint8_t> residentNames = NameTable(kModuleName);
    const std::vector<uint8_t> nonResidentNames = NameTable("Test icon library");

    // The resource table's length does not depend on the data offsets, so a
    // first pass with zero offsets gives where the data can start.
    std::vector<size_t> dataOffsets(resources_.size(), 0);
    // Without resources no table is written, and the resident names start at the offset given for
    // it, which in an NE header means there are no resources.
    const size_t tableSize = resources_.empty() ? 0 : resourceTable(dataOffsets).size();
    const size_t residentNamesAt = kResourceTableOffset + tableSize;
    const size_t moduleRefsAt = residentNamesAt + residentNames.size();
    const size_t importedNamesAt = moduleRefsAt;  // no module references
    // The imported name table is one zero byte and the entry table two, all supplied by the
    // zero-filled buffer.
    const size_t entryTableAt = importedNamesAt + 1;
    const size_t nonResidentAt = entryTableAt + 2;
    size_t next = AlignUp(nonResidentAt + nonResidentNames.size(), shift_);
    for (size_t i = 0; i < resources_.size(); ++i) {
        dataOffsets[i] = next;
        // An empty resource still advances by one unit, so no two resources share an offset.
        // Aligning the end as well leaves room for the padding of the last one.
        next = AlignUp(next + std::max<size_t>(resources_[i].bytes.size(), 1), shift_);
    }

    std::vector<uint8_t> out(next, 0);
    // DOS header: signature, a minimal header size, and e_lfarlc 0x40 and
    // e_lfanew marking a new-style executable.
    out[0] = 'M';
    out[1] = 'Z';
    PutU16(out, 0x08, 4);
    PutU16(out, 0x18, 0x40);
    PutU32(out, 0x3C, kNeHeaderOffset);

    const size_t ne = kNeHeaderOffset;
    out[ne] = 'N';
    out[ne + 1] = 'E';
    PutU8(out, ne + 0x02, 5);  // linker version
    PutU8(out, ne + 0x03, 10);
    // Offsets in the NE header count from that header, hence the subtraction of ne.
    PutU16(out, ne + 0x04, static_cast<uint16_t>(entryTableAt - ne));
    PutU16(out, ne + 0x06, 2);
    PutU16(out, ne + 0x0C, 0x8000);  // library module
    PutU16(out, ne + 0x20, static_cast<uint16_t>(nonResidentNames.size()));
    PutU16(out, ne + 0x22, static_cast<uint16_t>(kResourceTableOffset - ne));  // no segments
    PutU16(out, ne + kResourceTableField, static_cast<uint16_t>(kResourceTableOffset - ne));
    PutU16(out, ne + kResidentNameTableField, static_cast<uint16_t>(residentNamesAt - ne));
    PutU16(out, ne + 0x28, static_cast<uint16_t>(moduleRefsAt - ne));
    PutU16(out, ne + 0x2A, static_cast<uint16_t>(importedNamesAt - ne));
    // Unlike its neighbours, this offset counts from the start of the file, so ne is not
    // subtracted.
    PutU32(out, ne + 0x2C, static_cast<uint32_t>(nonResidentAt));
    PutU16(out, ne + 0x32, shift_);  // segment alignment
    PutU16(out, ne + 0x34, static_cast<uint16_t>(resources_.size()));
    PutU8(out, ne + 0x36, 2);        // Windows
    PutU16(out, ne + 0x3E, 0x030A);  // expects Windows 3.10

    if (!resources_.empty()) {
        // Second pass, now with the real offsets. It has the length measured before, so it ends
        // just where the resident names begin. An offset too large for 16-bit units makes it
        // throw.
        const std::vector<uint8_t> table = resourceTable(dataOffsets);
        std::copy(table.begin(), table.end(), out.begin() + kResourceTableOffset);
    }
    std::copy(residentNames.begin(), residentNames.end(), out.begin() + residentNamesAt);
    std::copy(nonResidentNames.begin(), nonResidentNames.end(), out.begin() + nonResidentAt);
    // Only the resource's own bytes are copied; the gap up to the next aligned offset keeps its
    // zeros.
    for (size_t i = 0; i < resources_.size(); ++i) {
        std::copy(resources_[i].bytes.begin(), resources_[i].bytes.end(),
                  out.begin() + dataOffsets[i]);
    }
    return out;
}

}  // namespace pixtest
