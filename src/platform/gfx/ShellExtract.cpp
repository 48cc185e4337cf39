// The shell's icon extraction: the large icon of each icon group of a module
// (PE32, PE32+, NE, NE icon libraries), or the icon of an .ico file. Each icon
// is the group's image that fits 32 x 32 best, made into a 32 x 32 icon.

#include <cstdlib>
#include <map>
#include <utility>

#include "base/ByteReader.h"
#include "base/MappedFile.h"
#include "platform/gfx/Gfx.h"
#include "platform/paths/Paths.h"
#include "platform/winres/GroupDirectory.h"
#include "platform/winres/Module.h"

namespace gfx {

namespace {

constexpr int kExtractedSize = 32;

// The directory of an icon file (type 1), or nullopt.
std::optional<winres::FileDirectory> IcoDirectory(std::span<const uint8_t> file) {
    auto directory = winres::ReadFileDirectory(file);
    if (!directory || directory->type != winres::kIconGroupType) {
        return std::nullopt;
    }
    return directory;
}

// What the choice of an image looks at in a directory entry.
struct EntrySize {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// A width or height byte of a directory entry: 0 stands for 256.
int EntrySide(uint8_t value) {
    return value == 0 ? 256 : value;
}

// Bits per pixel for an entry that leaves its bit count 0: from the colour
// count, where 0 means 256 colours or more.
int BitsFromColourCount(uint8_t colours) {
    if (colours == 0) {
        return 8;
    }
    int bits = 0;
    while ((1 << bits) < colours) {
        ++bits;
    }
    return bits;
}

EntrySize SizeOfEntry(uint8_t width, uint8_t height, uint8_t colours, uint16_t bitCount) {
    return {EntrySide(width), EntrySide(height),
            bitCount != 0 ? bitCount : BitsFromColourCount(colours)};
}

// The entry whose size lies closest to 32 x 32; among equally close ones the
// highest colour depth, then the first.
std::optional<size_t> BestEntry(const std::vector<EntrySize>& entries) {
    std::optional<size_t> best;
    int bestDistance = 0;
    int bestBits = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntrySize& e = entries[i];
        int distance = std::abs(e.width - kExtractedSize) + std::abs(e.height - kExtractedSize);
        if (!best || distance < bestDistance || (distance == bestDistance && e.bits > bestBits)) {
            best = i;
            bestDistance = distance;
            bestBits = e.bits;
        }
    }
    return best;
}

// Where the image of one RT_GROUP_ICON resource lies, named by an identifier
// or a string (Delphi programs name their main group "MAINICON").
std::optional<winres::ResourceLocation> ImageOfDirectory(
    const winres::Module& module, const winres::ResourceLocation& groupLocation) {
    // Entries beyond the data are ignored.
    auto directory = winres::ReadGroupDirectory(module.data(groupLocation));
    if (!directory || directory->type != winres::kIconGroupType) {
        return std::nullopt;
    }
    std::vector<EntrySize> sizes;
    for (const winres::GroupEntry& entry : directory->entries) {
        sizes.push_back(SizeOfEntry(static_cast<uint8_t>(entry.width),
                                    static_cast<uint8_t>(entry.height), entry.colourCount,
                                    entry.bitCount));
    }
    auto best = BestEntry(sizes);
    return best ? module.find(winres::RT_ICON, directory->entries[*best].id) : std::nullopt;
}

std::optional<winres::ResourceLocation> ImageOfGroup(const winres::Module& module,
                                                     const winres::ResourceName& group) {
    auto groupLocation = module.find(winres::RT_GROUP_ICON, group);
    return groupLocation ? ImageOfDirectory(module, *groupLocation) : std::nullopt;
}

IconPtr IconOfGroup(const winres::Module& module, const winres::ResourceName& group) {
    auto imageLocation = ImageOfGroup(module, group);
    if (!imageLocation) {
        return nullptr;
    }
    return CreateIconFromResourceEx(module.data(*imageLocation), kExtractedSize, kExtractedSize);
}

// Where the chosen image of an icon file lies.
std::optional<ExtractedBlock> ImageOfIcoFile(const pix::MappedFile& file) {
    auto directory = IcoDirectory(file.bytes());
    if (!directory) {
        return std::nullopt;
    }
    // Entries beyond the data are ignored.
    std::vector<EntrySize> sizes;
    for (const winres::FileEntry& entry : directory->entries) {
        sizes.push_back(SizeOfEntry(entry.width, entry.height, entry.colourCount, entry.bitCount));
    }
    auto best = BestEntry(sizes);
    if (!best) {
        return std::nullopt;
    }
    const winres::FileEntry& entry = directory->entries[*best];
    if (!pix::ByteReader(file.bytes()).contains(entry.imageOffset, entry.bytesInRes)) {
        return std::nullopt;
    }
    return ExtractedBlock{entry.imageOffset, entry.bytesInRes};
}

IconPtr IconOfIcoFile(const pix::MappedFile& file) {
    auto image = ImageOfIcoFile(file);
    if (!image) {
        return nullptr;
    }
    return CreateIconFromResourceEx(file.bytes().subspan(image->offset, image->size),
                                    kExtractedSize, kExtractedSize);
}

bool IsIcoFile(const pix::MappedFile& file) {
    return file.size() <= kMaxIconFileSize && IcoDirectory(file.bytes()).has_value();
}

// A file the extraction understands: a module, or an icon file (recognised by
// its header; a name ending in .ico only decides which is tried first).
struct IconFile {
    std::unique_ptr<winres::Module> module;
    std::shared_ptr<const pix::MappedFile> ico;
};

IconFile OpenIconFile(const std::string& path, std::shared_ptr<const pix::MappedFile> mapped) {
    IconFile file;
    if (!mapped) {
        return file;
    }
    const bool namedIco = platform::HasExtension(path, ".ico");
    if (namedIco && IsIcoFile(*mapped)) {
        file.ico = std::move(mapped);
        return file;
    }
    if (auto module = winres::Module::open(mapped, path)) {
        file.module = std::move(module.value());
        return file;
    }
    if (!namedIco && IsIcoFile(*mapped)) {
        file.ico = std::move(mapped);
    }
    return file;
}

IconFile OpenIconFile(const std::string& path) {
    return OpenIconFile(path, pix::MappedFile::openShared(path));
}

}  // namespace

int ExtractIconCount(const std::string& path) {
    IconFile file = OpenIconFile(path);
    if (file.module) {
        return static_cast<int>(file.module->enumNames(winres::RT_GROUP_ICON).size());
    }
    return file.ico ? 1 : 0;
}

std::vector<IconPtr> ExtractIcons(const std::string& path, int firstIndex, int count) {
    if (firstIndex < 0 || count <= 0) {
        return {};
    }
    return ExtractIcons(path, pix::MappedFile::openShared(path), firstIndex, count);
}

std::vector<IconPtr> ExtractIcons(const std::string& path,
                                  std::shared_ptr<const pix::MappedFile> mapped, int firstIndex,
                                  int count) {
    std::vector<IconPtr> icons;
    if (firstIndex < 0 || count <= 0) {
        return icons;
    }
    IconFile file = OpenIconFile(path, std::move(mapped));
    if (file.module) {
        auto groups = file.module->enumNames(winres::RT_GROUP_ICON);
        const size_t first = static_cast<size_t>(firstIndex);
        for (size_t i = first; i < groups.size() && i - first < static_cast<size_t>(count); ++i) {
            if (auto icon = IconOfGroup(*file.module, groups[i])) {
                icons.push_back(std::move(icon));
            }
        }
    } else if (file.ico && firstIndex == 0) {
        if (auto icon = IconOfIcoFile(*file.ico)) {
            icons.push_back(std::move(icon));
        }
    }
    return icons;
}

std::vector<ExtractedBlock> ExtractIconBlocks(const std::string& path) {
    return ExtractIconBlocks(path, pix::MappedFile::openShared(path));
}

std::vector<ExtractedBlock> ExtractIconBlocks(const std::string& path,
                                              std::shared_ptr<const pix::MappedFile> mapped) {
    IconFile file = OpenIconFile(path, std::move(mapped));
    if (file.module) {
        return ExtractIconBlocks(*file.module);
    }
    std::vector<ExtractedBlock> blocks;
    if (file.ico) {
        auto image = ImageOfIcoFile(*file.ico);
        if (image && CanMakeIcon(file.ico->bytes().subspan(image->offset, image->size))) {
            blocks.push_back(*image);
        }
    }
    return blocks;
}

std::vector<ExtractedBlock> ExtractIconBlocks(const winres::Module& module) {
    std::vector<ExtractedBlock> blocks;
    // Groups may share their images; each distinct block is checked once.
    std::map<std::pair<size_t, size_t>, bool> usable;
    const std::vector<winres::ResourceName> groups = module.enumNames(winres::RT_GROUP_ICON);
    // Groups may share their directories too (thousands of names, one
    // directory of thousands of entries): each is read once.
    std::map<std::pair<size_t, size_t>, std::optional<winres::ResourceLocation>> chosen;
    for (size_t group = 0; group < groups.size(); ++group) {
        auto groupLocation = module.find(winres::RT_GROUP_ICON, groups[group]);
        if (!groupLocation) {
            continue;
        }
        auto [known, fresh] =
            chosen.try_emplace({groupLocation->offset, groupLocation->size}, std::nullopt);
        if (fresh) {
            known->second = ImageOfDirectory(module, *groupLocation);
        }
        const std::optional<winres::ResourceLocation>& location = known->second;
        if (!location) {
            continue;
        }
        auto [it, added] = usable.try_emplace({location->offset, location->size}, false);
        if (added) {
            it->second = CanMakeIcon(module.data(*location));
        }
        if (it->second) {
            blocks.push_back({location->offset, location->size, group});
        }
    }
    return blocks;
}

IconPtr ExtractIcon(const std::string& path, int index) {
    auto icons = ExtractIcons(path, index, 1);
    return icons.empty() ? nullptr : std::move(icons.front());
}

IconPtr ExtractIcon(const std::string& path, std::shared_ptr<const pix::MappedFile> file,
                    int index) {
    auto icons = ExtractIcons(path, std::move(file), index, 1);
    return icons.empty() ? nullptr : std::move(icons.front());
}

}  // namespace gfx
