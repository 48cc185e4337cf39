/*
 * Turns the resource directory of a mapped module into sorted lookup tables, one per type, and
 * answers name and identifier lookups from them. A lookup passes through typeIndex, which calls
 * the format's readType on the first request and keeps the result, then through a binary search,
 * then through locationOf, which calls locate for an entry not yet located. The location found is
 * turned into bytes by data. These const methods fill caches held in mutable members.
 */
#include "platform/winres/MappedModule.h"

#include <algorithm>

#include "base/Text.h"

namespace winres::detail {

std::optional<ResourceLocation> LocationInside(const pix::ByteReader& data, size_t offset,
                                               size_t size) {
    if (!data.contains(offset, size)) {
        return std::nullopt;
    }
    return ResourceLocation{offset, size};
}

MappedModule::MappedModule(std::shared_ptr<const pix::MappedFile> file, std::string path,
                           ModuleFormat format)
    : file_(std::move(file)), path_(std::move(path)), format_(format) {}

std::vector<ResourceName> MappedModule::enumNames(uint16_t type) const {
    std::vector<ResourceName> names;
    if (const TypeIndex* index = typeIndex(type)) {
        names.reserve(index->entries.size());
        for (const ResourceEntry& entry : index->entries) {
            names.push_back(entry.name);
        }
    }
    return names;
}

std::optional<ResourceLocation> MappedModule::find(uint16_t type, uint16_t id) const {
    const TypeIndex* index = hasResources() ? typeIndex(type) : nullptr;
    if (index == nullptr) {
        return std::nullopt;
    }
    // Stops at the first pair whose identifier is not below id, hence the check for the end or a
    // larger identifier.
    auto it = std::lower_bound(index->byId.begin(), index->byId.end(), id,
                               [](const auto& item, uint16_t key) { return item.first < key; });
    if (it == index->byId.end() || it->first != id) {
        return std::nullopt;
    }
    return locationOf(index->entries[it->second]);
}

std::optional<ResourceLocation> MappedModule::find(uint16_t type, const ResourceName& name) const {
    if (name.isId) {
        return find(type, name.id);
    }
    const TypeIndex* index = hasResources() ? typeIndex(type) : nullptr;
    if (index == nullptr) {
        return std::nullopt;
    }
    // byName holds upper-cased keys, so the search key must go through the same conversion or the
    // binary search would miss.
    const std::string key = pix::UpperAscii(name.name);
    auto it =
        std::lower_bound(index->byName.begin(), index->byName.end(), key,
                         [](const auto& item, const std::string& k) { return item.first < k; });
    if (it == index->byName.end() || it->first != key) {
        return std::nullopt;
    }
    return locationOf(index->entries[it->second]);
}

std::span<const uint8_t> MappedModule::data(const ResourceLocation& location) const {
    auto slice = bytes().slice(location.offset, location.size);
    return slice ? slice->bytes() : std::span<const uint8_t>();
}

const std::optional<ResourceLocation>& MappedModule::locationOf(const ResourceEntry& entry) const {
    if (!entry.located) {
        // A failed locate is remembered too: located becomes true with an empty location, so the
        // walk is not repeated.
        entry.location = locate(entry);
        entry.located = true;
    }
    return entry.location;
}

const MappedModule::TypeIndex* MappedModule::typeIndex(uint16_t type) const {
    auto it = types_.find(type);
    if (it == types_.end()) {
        std::optional<TypeIndex> index;
        if (hasResources()) {
            if (auto entries = readType(type)) {
                index = makeIndex(std::move(*entries));
            }
        }
        // An empty result is stored as well, so a lacking type is read once. Pointers into the map
        // stay valid as more types are added, since unordered_map does not move its elements on a
        // rehash.
        it = types_.emplace(type, std::move(index)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Pairs keep the position in entries, so sorting leaves the enumeration order alone. Identifiers
// 5, 3, 5 give (5,0), (3,1), (5,2), sorted to (3,1), (5,0), (5,2); a lookup of 5 then returns
// entry 0.
MappedModule::TypeIndex MappedModule::makeIndex(TypeEntries entries) {
    TypeIndex index;
    index.entries = std::move(entries);
    index.byId.reserve(index.entries.size());
    for (size_t i = 0; i < index.entries.size(); ++i) {
        const ResourceName& name = index.entries[i].name;
        if (name.isId) {
            index.byId.emplace_back(name.id, static_cast<uint32_t>(i));
        } else {
            index.byName.emplace_back(pix::UpperAscii(name.name), static_cast<uint32_t>(i));
        }
    }
    // The first in directory order wins among names that differ only in case.
    std::stable_sort(index.byName.begin(), index.byName.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // PE directories are sorted already; NE tables usually are.
    auto byIdentifier = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(index.byId.begin(), index.byId.end(), byIdentifier)) {
        std::stable_sort(index.byId.begin(), index.byId.end(), byIdentifier);
    }
    return index;
}

}  // namespace winres::detail
