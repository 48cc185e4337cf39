#include "platform/winres/PeModule.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <vector>

#include "platform/winres/MappedModule.h"
#include "platform/winres/NameText.h"

namespace winres::detail {

namespace {

// File header (COFF) after the 4-byte signature.
constexpr size_t kSignatureSize = 4;
constexpr size_t kCoffNumberOfSections = 2;
constexpr size_t kCoffSizeOfOptionalHeader = 16;
constexpr size_t kCoffHeaderSize = 20;

// Optional header.
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr size_t kPe32RvaCount = 92;
constexpr size_t kPe32DataDirectories = 96;
constexpr size_t kPe32PlusRvaCount = 108;
constexpr size_t kPe32PlusDataDirectories = 112;
constexpr size_t kDataDirectorySize = 8;
constexpr uint32_t kResourceDirectoryIndex = 2;  // IMAGE_DIRECTORY_ENTRY_RESOURCE

// Section header.
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSectionVirtualSize = 8;
constexpr size_t kSectionVirtualAddress = 12;
constexpr size_t kSectionSizeOfRawData = 16;
constexpr size_t kSectionPointerToRawData = 20;

// Resource tree: a directory is a 16-byte header holding the counts of named
// and of numbered entries, followed by 8-byte entries (name, target). Both
// counts are 16-bit, so a directory never has more than kMaxDirectoryEntries;
// the entries must also fit in the section before any of them is read.
constexpr size_t kRootDirectory = 0;
constexpr size_t kDirectoryNamedCount = 12;
constexpr size_t kDirectoryIdCount = 14;
constexpr size_t kDirectoryHeaderSize = 16;
constexpr size_t kDirectoryEntrySize = 8;
constexpr size_t kMaxDirectoryEntries = 2 * 0xFFFF;
constexpr size_t kDataEntrySize = 16;
constexpr uint32_t kNameIsString = 0x80000000;
constexpr uint32_t kTargetIsDirectory = 0x80000000;
constexpr uint32_t kOffsetMask = 0x7FFFFFFF;

struct Section {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawOffset = 0;
    uint32_t rawSize = 0;
};

struct FileRange {
    size_t offset = 0;
    size_t size = 0;
};

struct Directory {
    size_t firstEntry = 0;
    size_t count = 0;
};

struct DirectoryEntry {
    uint32_t name = 0;
    uint32_t target = 0;
};

std::optional<Directory> ReadDirectory(const pix::ByteReader& tree, size_t offset) {
    auto named = tree.u16(offset + kDirectoryNamedCount);
    auto ids = tree.u16(offset + kDirectoryIdCount);
    if (!named || !ids) {
        return std::nullopt;
    }
    const size_t count = size_t{*named} + *ids;
    static_assert(kMaxDirectoryEntries <= SIZE_MAX / kDirectoryEntrySize);
    const size_t first = offset + kDirectoryHeaderSize;
    if (!tree.contains(first, count * kDirectoryEntrySize)) {
        return std::nullopt;
    }
    return Directory{first, count};
}

DirectoryEntry EntryAt(const pix::ByteReader& tree, const Directory& directory, size_t i) {
    const size_t offset = directory.firstEntry + i * kDirectoryEntrySize;
    return {tree.u32(offset).value_or(0), tree.u32(offset + 4).value_or(0)};
}

// A name field: a 16-bit identifier, or (high bit set) the offset of a string
// in the tree, stored as a 16-bit count of UTF-16LE units and the units.
std::optional<ResourceName> ReadName(const pix::ByteReader& tree, uint32_t field) {
    if ((field & kNameIsString) == 0) {
        if (field > 0xFFFF) {
            return std::nullopt;
        }
        return ResourceName{true, static_cast<uint16_t>(field), {}};
    }
    const size_t offset = field & kOffsetMask;
    auto length = tree.u16(offset);
    if (!length) {
        return std::nullopt;
    }
    auto units = tree.slice(offset + 2, size_t{*length} * 2);
    if (!units) {
        return std::nullopt;
    }
    return ResourceName{false, 0, Utf16LeToUtf8(*units)};
}

std::optional<std::vector<Section>> ReadSections(const pix::ByteReader& image, size_t offset,
                                                 uint16_t count) {
    if (!image.contains(offset, size_t{count} * kSectionHeaderSize)) {
        return std::nullopt;
    }
    std::vector<Section> sections(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t header = offset + i * kSectionHeaderSize;
        sections[i].virtualSize = image.u32(header + kSectionVirtualSize).value_or(0);
        sections[i].virtualAddress = image.u32(header + kSectionVirtualAddress).value_or(0);
        sections[i].rawSize = image.u32(header + kSectionSizeOfRawData).value_or(0);
        sections[i].rawOffset = image.u32(header + kSectionPointerToRawData).value_or(0);
    }
    return sections;
}

// The resource directory's RVA from the data directory, 0 when the optional
// header has no such entry.
uint32_t ReadResourceRva(const pix::ByteReader& image, size_t optionalHeader, uint16_t optionalSize,
                         ModuleFormat format) {
    const bool plus = format == ModuleFormat::PE32Plus;
    const size_t countField = plus ? kPe32PlusRvaCount : kPe32RvaCount;
    const size_t entry = (plus ? kPe32PlusDataDirectories : kPe32DataDirectories) +
                         kResourceDirectoryIndex * kDataDirectorySize;
    const uint32_t directoryCount = image.u32(optionalHeader + countField).value_or(0);
    if (directoryCount <= kResourceDirectoryIndex || entry + kDataDirectorySize > optionalSize) {
        return 0;
    }
    return image.u32(optionalHeader + entry).value_or(0);
}

class PeModule : public MappedModule {
public:
    PeModule(std::shared_ptr<const pix::MappedFile> file, std::string path, ModuleFormat format,
             std::vector<Section> sections, uint32_t resourceRva)
        : MappedModule(std::move(file), std::move(path), format),
          sections_(std::move(sections)),
          spans_(IndexSections(sections_)) {
        auto range = resourceRva != 0 ? fileRangeOf(resourceRva) : std::nullopt;
        if (range) {
            tree_ = bytes().slice(range->offset, range->size).value_or(pix::ByteReader());
        }
        if (resourceRva != 0 && !ReadDirectory(tree_, kRootDirectory)) {
            resourceDamage_ =
                pix::ReadError::damaged(range ? range->offset : bytes().size(),
                                        "resource directory lies past the end of the file");
        }
    }

    std::optional<pix::ReadError> resourceDamage() const override { return resourceDamage_; }

protected:
    bool hasResources() const override { return ReadDirectory(tree_, kRootDirectory).has_value(); }

    std::optional<TypeEntries> readType(uint16_t type) const override {
        auto root = ReadDirectory(tree_, kRootDirectory);
        if (!root) {
            return std::nullopt;
        }
        for (size_t i = 0; i < root->count; ++i) {
            const DirectoryEntry entry = EntryAt(tree_, *root, i);
            if ((entry.name & kNameIsString) != 0 || entry.name != type) {
                continue;
            }
            const size_t typeDirectory = entry.target & kOffsetMask;
            if ((entry.target & kTargetIsDirectory) == 0 || typeDirectory == kRootDirectory) {
                return std::nullopt;
            }
            return readNames(typeDirectory);
        }
        return std::nullopt;
    }

private:
    // Where an RVA's bytes lie in the file, and how many of its section's bytes
    // follow in the file: the first section whose memory range holds the RVA,
    // as the loader maps it. An RVA in the zero-filled tail of a section has no
    // bytes in the file.
    std::optional<FileRange> fileRangeOf(uint32_t rva) const {
        const Section* holding = sectionHolding(rva);
        if (holding == nullptr) {
            return std::nullopt;
        }
        const Section& section = *holding;
        const uint32_t delta = rva - section.virtualAddress;
        const size_t fileSize = bytes().size();
        if (section.rawOffset > fileSize) {
            return std::nullopt;
        }
        const size_t inFile = std::min<size_t>(section.rawSize, fileSize - section.rawOffset);
        if (delta >= inFile) {
            return std::nullopt;
        }
        return FileRange{section.rawOffset + size_t{delta}, inFile - delta};
    }

    // The first section in table order whose memory range holds the RVA.
    const Section* sectionHolding(uint32_t rva) const {
        // The spans are sorted and do not overlap: the last one starting at or
        // before the RVA is the only one that can hold it.
        auto after =
            std::upper_bound(spans_.begin(), spans_.end(), uint64_t{rva},
                             [](uint64_t value, const Span& span) { return value < span.start; });
        if (after == spans_.begin()) {
            return nullptr;
        }
        const Span& span = *(after - 1);
        return rva < span.end ? &sections_[span.section] : nullptr;
    }

    // A stretch of memory addresses and the first section in table order that
    // covers all of it.
    struct Span {
        uint64_t start = 0;
        uint64_t end = 0;
        uint32_t section = 0;
    };

    // Cuts the address space at every section's start and end, and gives each
    // piece the first section covering it: one sort and one sweep, so that a
    // module of 65,535 sections costs no more per lookup than one of five.
    static std::vector<Span> IndexSections(const std::vector<Section>& sections) {
        struct Edge {
            uint64_t at = 0;
            bool opens = false;
            uint32_t section = 0;
        };
        std::vector<Edge> edges;
        edges.reserve(sections.size() * 2);
        for (uint32_t i = 0; i < sections.size(); ++i) {
            const uint64_t start = sections[i].virtualAddress;
            const uint64_t end = start + std::max(sections[i].virtualSize, sections[i].rawSize);
            if (end > start) {
                edges.push_back({start, true, i});
                edges.push_back({end, false, i});
            }
        }
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& a, const Edge& b) { return a.at < b.at; });
        // The sections covering the current address, first in table order on
        // top; one that has ended is dropped when it comes to the top.
        std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<>> open;
        std::vector<bool> ended(sections.size(), false);
        std::vector<Span> spans;
        for (size_t e = 0; e < edges.size();) {
            const uint64_t at = edges[e].at;
            for (; e < edges.size() && edges[e].at == at; ++e) {
                if (edges[e].opens) {
                    open.push(edges[e].section);
                } else {
                    ended[edges[e].section] = true;
                }
            }
            while (!open.empty() && ended[open.top()]) {
                open.pop();
            }
            if (open.empty() || e == edges.size()) {
                continue;
            }
            const uint32_t first = open.top();
            if (!spans.empty() && spans.back().end == at && spans.back().section == first) {
                spans.back().end = edges[e].at;
            } else {
                spans.push_back({at, edges[e].at, first});
            }
        }
        return spans;
    }

    // The second level: one entry per resource of the type. A resource whose
    // name cannot be read, or whose entry points back up the tree, is left
    // out; the others stay. Their language directories are read on lookup.
    std::optional<TypeEntries> readNames(size_t typeDirectory) const {
        auto names = ReadDirectory(tree_, typeDirectory);
        if (!names) {
            return std::nullopt;
        }
        // The tree has exactly three levels, so the only loops a damaged file
        // can make lead back to one of the two directories above a language
        // directory; a language directory that names a directory itself would
        // be a fourth level and is refused below.
        const std::array<size_t, 2> above = {kRootDirectory, typeDirectory};
        TypeEntries entries;
        entries.reserve(names->count);
        for (size_t i = 0; i < names->count; ++i) {
            const DirectoryEntry entry = EntryAt(tree_, *names, i);
            auto name = ReadName(tree_, entry.name);
            const size_t languageDirectory = entry.target & kOffsetMask;
            if (!name || (entry.target & kTargetIsDirectory) == 0 ||
                std::find(above.begin(), above.end(), languageDirectory) != above.end()) {
                continue;
            }
            entries.push_back({std::move(*name), std::nullopt, false, languageDirectory});
        }
        return entries;
    }

    std::optional<ResourceLocation> locate(const ResourceEntry& entry) const override {
        auto languages = ReadDirectory(tree_, entry.ref);
        return languages ? firstLanguageData(*languages) : std::nullopt;
    }

    // The third level: the data of the first language listed.
    std::optional<ResourceLocation> firstLanguageData(const Directory& languages) const {
        if (languages.count == 0) {
            return std::nullopt;
        }
        const DirectoryEntry entry = EntryAt(tree_, languages, 0);
        if ((entry.target & kTargetIsDirectory) != 0 ||
            !tree_.contains(entry.target, kDataEntrySize)) {
            return std::nullopt;
        }
        const uint32_t rva = tree_.u32(entry.target).value_or(0);
        const uint32_t size = tree_.u32(entry.target + 4).value_or(0);
        auto range = fileRangeOf(rva);
        if (!range) {
            return std::nullopt;
        }
        return LocationInside(bytes(), range->offset, size);
    }

    std::vector<Section> sections_;
    std::vector<Span> spans_;  // sorted by address
    std::optional<pix::ReadError> resourceDamage_;
    // The resource tree: from its root to the end of its section in the file.
    pix::ByteReader tree_;
};

}  // namespace

pix::Checked<std::unique_ptr<Module>> OpenPeModule(std::shared_ptr<const pix::MappedFile> file,
                                                   std::string path, size_t peOffset) {
    const pix::ByteReader image(file->bytes());
    const size_t coff = peOffset + kSignatureSize;
    const size_t optionalHeader = coff + kCoffHeaderSize;
    auto sectionCount = image.u16(coff + kCoffNumberOfSections);
    auto optionalSize = image.u16(coff + kCoffSizeOfOptionalHeader);
    auto magic = image.u16(optionalHeader);
    if (!sectionCount || !optionalSize || !magic) {
        return pix::ReadError::damaged(coff, "PE headers end past the end of the file");
    }
    ModuleFormat format;
    if (*magic == kPe32Magic) {
        format = ModuleFormat::PE32;
    } else if (*magic == kPe32PlusMagic) {
        format = ModuleFormat::PE32Plus;
    } else {
        return pix::ReadError::damaged(optionalHeader, "optional header is neither PE32 nor PE32+");
    }
    auto sections = ReadSections(image, optionalHeader + *optionalSize, *sectionCount);
    if (!sections) {
        return pix::ReadError::damaged(optionalHeader + *optionalSize,
                                       "section table ends past the end of the file");
    }
    const uint32_t resourceRva = ReadResourceRva(image, optionalHeader, *optionalSize, format);
    return std::unique_ptr<Module>(std::make_unique<PeModule>(
        std::move(file), std::move(path), format, std::move(*sections), resourceRva));
}

}  // namespace winres::detail
