#pragma once

// What every module format shares: the read-only mapping, and one lookup table
// per resource type, built the first time that type is asked for. Opening a
// module reads only its headers, so a quick look at one type of a module with
// thousands of resources stays cheap.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ByteReader.h"
#include "base/MappedFile.h"
#include "platform/winres/Module.h"

namespace winres::detail {

// One resource of a type as its directory lists it. location is empty when the
// directory names the resource but its bytes cannot be reached. Formats whose
// locations cost a walk through further directories leave located false and
// keep in ref where to start; the location is then worked out on first lookup,
// so that listing a type of thousands of resources stays cheap.
struct ResourceEntry {
    ResourceName name;
    mutable std::optional<ResourceLocation> location;
    mutable bool located = true;
    size_t ref = 0;
};

// The resources of one type in enumeration order.
using TypeEntries = std::vector<ResourceEntry>;

// The bytes [offset, offset + size) as a location, when they lie in the data.
std::optional<ResourceLocation> LocationInside(const pix::ByteReader& data, size_t offset,
                                               size_t size);

class MappedModule : public Module {
public:
    MappedModule(std::shared_ptr<const pix::MappedFile> file, std::string path,
                 ModuleFormat format);

    ModuleFormat format() const override { return format_; }
    const std::string& path() const override { return path_; }
    const std::string& resourceFile() const override {
        return resourceFile_.empty() ? path_ : resourceFile_;
    }
    // Marks the module as read from file in place of its own path.
    void setResourceFile(std::string file) { resourceFile_ = std::move(file); }
    std::shared_ptr<const pix::MappedFile> mapping() const override { return file_; }
    std::vector<ResourceName> enumNames(uint16_t type) const override;
    std::optional<ResourceLocation> find(uint16_t type, uint16_t id) const override;
    std::optional<ResourceLocation> find(uint16_t type, const ResourceName& name) const override;
    std::span<const uint8_t> data(const ResourceLocation& location) const override;

protected:
    pix::ByteReader bytes() const { return pix::ByteReader(file_->bytes()); }

    // False when the module has no readable resource table at all; every
    // lookup then finds nothing.
    virtual bool hasResources() const = 0;

    // Reads the resources of one type, or nullopt when the module has no such
    // type (or its branch of the directory is damaged).
    virtual std::optional<TypeEntries> readType(uint16_t type) const = 0;

    // Works out the location of an entry that readType left unlocated.
    virtual std::optional<ResourceLocation> locate(const ResourceEntry& entry) const = 0;

private:
    struct TypeIndex {
        TypeEntries entries;
        // (identifier, position in entries), sorted by identifier; among equal
        // identifiers the first in directory order comes first and wins.
        std::vector<std::pair<uint16_t, uint32_t>> byId;
        // (upper-cased string name, position in entries), sorted the same way,
        // so that a module of many named resources is not searched name by
        // name for each lookup.
        std::vector<std::pair<std::string, uint32_t>> byName;
    };

    const TypeIndex* typeIndex(uint16_t type) const;
    const std::optional<ResourceLocation>& locationOf(const ResourceEntry& entry) const;
    static TypeIndex makeIndex(TypeEntries entries);

    std::shared_ptr<const pix::MappedFile> file_;
    std::string path_;
    std::string resourceFile_;  // empty: the module's own path
    ModuleFormat format_;
    // Types looked up so far; nullopt records a type the module lacks.
    mutable std::unordered_map<uint16_t, std::optional<TypeIndex>> types_;
};

}  // namespace winres::detail
