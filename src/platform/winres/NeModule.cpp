#include "platform/winres/NeModule.h"

#include <algorithm>
#include <string>

#include "platform/winres/MappedModule.h"
#include "platform/winres/NameText.h"

namespace winres::detail {

namespace {

// NE header fields, relative to the header.
constexpr size_t kNeHeaderSize = 0x40;
constexpr size_t kNeResourceTable = 0x24;
constexpr size_t kNeResidentNameTable = 0x26;

// Resource table, relative to its start: the alignment shift, then one block
// per type (type id, count, 4 reserved bytes, count name entries of 12 bytes:
// offset, length, flags, id, 4 reserved bytes), ended by a type id of 0.
// Offsets and lengths count alignment units of 1 << shift bytes. An id with
// the high bit set is a number; otherwise it is the offset of a name (a length
// byte and the characters) from the table's start.
constexpr size_t kFirstTypeBlock = 2;
constexpr size_t kTypeBlockHeaderSize = 8;
constexpr size_t kNameEntrySize = 12;
constexpr size_t kNameEntryLength = 2;
constexpr size_t kNameEntryId = 6;
constexpr uint16_t kIntegerId = 0x8000;
// Real files use shifts of 4 to 9; a shift this large already spans 2 GiB.
constexpr uint16_t kMaxAlignShift = 15;

class NeModule : public MappedModule {
public:
    // table: the resource table's file offset, nullopt when there is none.
    NeModule(std::shared_ptr<const pix::MappedFile> file, std::string path,
             std::optional<size_t> table, uint16_t shift,
             std::optional<pix::ReadError> damage = std::nullopt)
        : MappedModule(std::move(file), std::move(path), ModuleFormat::NE),
          shift_(shift),
          damage_(std::move(damage)) {
        if (table) {
            table_ = bytes().from(*table).value_or(pix::ByteReader());
        }
    }

    std::optional<pix::ReadError> resourceDamage() const override { return damage_; }

protected:
    bool hasResources() const override { return !table_.empty(); }

    // NE entries are located as they are read.
    std::optional<ResourceLocation> locate(const ResourceEntry& entry) const override {
        return entry.location;
    }

    std::optional<TypeEntries> readType(uint16_t type) const override {
        if (type >= kIntegerId) {
            return std::nullopt;
        }
        const uint16_t stored = kIntegerId | type;
        size_t block = kFirstTypeBlock;
        // Every block moves on by at least its header, so the walk ends at the
        // table's terminator or at the end of the file.
        while (true) {
            auto typeId = table_.u16(block);
            auto count = table_.u16(block + 2);
            if (!typeId || *typeId == 0 || !count) {
                return std::nullopt;
            }
            const size_t names = block + kTypeBlockHeaderSize;
            if (!table_.contains(names, size_t{*count} * kNameEntrySize)) {
                return std::nullopt;
            }
            if (*typeId == stored) {
                return readNames(names, *count);
            }
            block = names + size_t{*count} * kNameEntrySize;
        }
    }

private:
    // Named resources first in stored order, then numbered ones ascending, as
    // the system enumerates them.
    TypeEntries readNames(size_t first, uint16_t count) const {
        TypeEntries entries;
        entries.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = first + i * kNameEntrySize;
            auto name = readName(table_.u16(entry + kNameEntryId).value_or(0));
            if (!name) {
                continue;
            }
            entries.push_back(
                {std::move(*name), location(table_.u16(entry).value_or(0),
                                            table_.u16(entry + kNameEntryLength).value_or(0))});
        }
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            if (a.name.isId != b.name.isId) {
                return !a.name.isId;
            }
            return a.name.isId && a.name.id < b.name.id;
        });
        return entries;
    }

    std::optional<ResourceName> readName(uint16_t id) const {
        if ((id & kIntegerId) != 0) {
            return ResourceName{true, static_cast<uint16_t>(id & ~kIntegerId), {}};
        }
        auto length = table_.u8(id);
        auto chars = length ? table_.slice(size_t{id} + 1, *length) : std::nullopt;
        if (!chars) {
            return std::nullopt;
        }
        return ResourceName{false, 0, Cp1252ToUtf8(*chars)};
    }

    // The length counts whole alignment units, so the last resource of a file
    // whose tail padding was cut off reaches up to one unit past the end; such
    // a resource keeps the bytes that are there.
    std::optional<ResourceLocation> location(uint16_t offsetUnits, uint16_t lengthUnits) const {
        const size_t offset = size_t{offsetUnits} << shift_;
        size_t size = size_t{lengthUnits} << shift_;
        const size_t fileSize = bytes().size();
        const size_t unit = size_t{1} << shift_;
        if (offset < fileSize && size > fileSize - offset && size - (fileSize - offset) < unit) {
            size = fileSize - offset;
        }
        return LocationInside(bytes(), offset, size);
    }

    pix::ByteReader table_;  // empty when the module has no resource table
    uint16_t shift_;
    std::optional<pix::ReadError> damage_;  // why a table the header names cannot be read
};

}  // namespace

pix::Checked<std::unique_ptr<Module>> OpenNeModule(std::shared_ptr<const pix::MappedFile> file,
                                                   std::string path, size_t neOffset) {
    const pix::ByteReader image(file->bytes());
    if (!image.contains(neOffset, kNeHeaderSize)) {
        return pix::ReadError::damaged(neOffset, "NE header ends past the end of the file");
    }
    const uint16_t tableField = image.u16(neOffset + kNeResourceTable).value_or(0);
    const uint16_t residentNames = image.u16(neOffset + kNeResidentNameTable).value_or(0);
    // A module without resources has an empty resource table: the next table
    // (resident names) starts where it would.
    const size_t table = neOffset + tableField;
    auto shift = image.u16(table);
    if (tableField == residentNames || !shift || *shift > kMaxAlignShift) {
        std::optional<pix::ReadError> damage;
        if (tableField != residentNames && !shift) {
            damage = pix::ReadError::damaged(image.size(),
                                             "resource table lies past the end of the file");
        } else if (tableField != residentNames) {
            damage = pix::ReadError::damaged(table, "alignment shift " + std::to_string(*shift));
        }
        return std::unique_ptr<Module>(std::make_unique<NeModule>(
            std::move(file), std::move(path), std::nullopt, 0, std::move(damage)));
    }
    return std::unique_ptr<Module>(
        std::make_unique<NeModule>(std::move(file), std::move(path), table, *shift));
}

}  // namespace winres::detail
