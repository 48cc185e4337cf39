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
#include "platform/winres/Module.h"

namespace gfx {

namespace {

constexpr int kExtractedSize = 32;

// Icon directories: a 6-byte header (reserved 0, type 1, count) and one entry
// per image. Group entries (GRPICONDIR) are 14 bytes and end with the image's
// RT_ICON identifier; .ico entries are 16 bytes and end with the image's size
// and file offset. Both begin with width, height, colour count, reserved,
// planes and bit count.
constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;
constexpr size_t kGroupEntryIdOffset = 12;
constexpr size_t kIcoEntrySize = 16;
constexpr size_t kIcoEntryBytesOffset = 8;
constexpr size_t kIcoEntryOffsetOffset = 12;
constexpr uint16_t kIconType = 1;

// The number of directory entries, or nullopt when the header is not an icon
// directory's.
std::optional<uint16_t> DirectoryCount(const pix::ByteReader& directory) {
    auto reserved = directory.u16(0);
    auto type = directory.u16(2);
    auto count = directory.u16(4);
    if (reserved != 0 || type != kIconType || !count) {
        return std::nullopt;
    }
    return count;
}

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

// The entry whose size lies closest to 32 x 32; among equally close ones the
// highest colour depth, then the first. Entries beyond the data are ignored.
std::optional<size_t> BestEntryOffset(const pix::ByteReader& directory, size_t entrySize) {
    auto count = DirectoryCount(directory);
    if (!count) {
        return std::nullopt;
    }
    std::optional<size_t> best;
    int bestDistance = 0;
    int bestBits = 0;
    for (size_t i = 0; i < *count; ++i) {
        const size_t at = kDirectoryHeaderSize + i * entrySize;
        if (!directory.contains(at, entrySize)) {
            break;
        }
        int width = EntrySide(*directory.u8(at));
        int height = EntrySide(*directory.u8(at + 1));
        int bitCount = *directory.u16(at + 6);
        int bits = bitCount != 0 ? bitCount : BitsFromColourCount(*directory.u8(at + 2));
        int distance = std::abs(width - kExtractedSize) + std::abs(height - kExtractedSize);
        if (!best || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
            best = at;
            bestDistance = distance;
            bestBits = bits;
        }
    }
    return best;
}

// Where the image of one RT_GROUP_ICON resource lies, named by an identifier
// or a string (Delphi programs name their main group "MAINICON").
std::optional<winres::ResourceLocation> ImageOfGroup(const winres::Module& module,
                                                     const winres::ResourceName& group) {
    auto groupLocation = module.find(winres::RT_GROUP_ICON, group);
    if (!groupLocation) {
        return std::nullopt;
    }
    pix::ByteReader directory(module.data(*groupLocation));
    auto entry = BestEntryOffset(directory, kGroupEntrySize);
    if (!entry) {
        return std::nullopt;
    }
    auto imageId = directory.u16(*entry + kGroupEntryIdOffset);
    return imageId ? module.find(winres::RT_ICON, *imageId) : std::nullopt;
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
    pix::ByteReader reader(file.bytes());
    auto entry = BestEntryOffset(reader, kIcoEntrySize);
    if (!entry) {
        return std::nullopt;
    }
    auto size = reader.u32(*entry + kIcoEntryBytesOffset);
    auto offset = reader.u32(*entry + kIcoEntryOffsetOffset);
    if (!size || !offset || !reader.contains(*offset, *size)) {
        return std::nullopt;
    }
    return ExtractedBlock{*offset, *size};
}

IconPtr IconOfIcoFile(const pix::MappedFile& file) {
    auto image = ImageOfIcoFile(file);
    if (!image) {
        return nullptr;
    }
    return CreateIconFromResourceEx(file.bytes().subspan(image->offset, image->size),
                                    kExtractedSize, kExtractedSize);
}

std::optional<pix::MappedFile> OpenIcoFile(const std::string& path) {
    auto file = pix::MappedFile::open(path);
    if (!file || file->size() > kMaxIconFileSize ||
        !DirectoryCount(pix::ByteReader(file->bytes()))) {
        return std::nullopt;
    }
    return file;
}

// A file the extraction understands: a module, or an icon file (recognised by
// its header; a name ending in .ico only decides which is tried first).
struct IconFile {
    std::unique_ptr<winres::Module> module;
    std::optional<pix::MappedFile> ico;
};

IconFile OpenIconFile(const std::string& path) {
    IconFile file;
    const bool namedIco = platform::HasExtension(path, ".ico");
    if (namedIco && (file.ico = OpenIcoFile(path))) {
        return file;
    }
    if ((file.module = winres::Module::open(path))) {
        return file;
    }
    if (!namedIco) {
        file.ico = OpenIcoFile(path);
    }
    return file;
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
    std::vector<IconPtr> icons;
    if (firstIndex < 0 || count <= 0) {
        return icons;
    }
    IconFile file = OpenIconFile(path);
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
    std::vector<ExtractedBlock> blocks;
    IconFile file = OpenIconFile(path);
    if (file.module) {
        // Groups may share their images; each distinct block is checked once.
        std::map<std::pair<size_t, size_t>, bool> usable;
        const std::vector<winres::ResourceName> groups =
            file.module->enumNames(winres::RT_GROUP_ICON);
        for (size_t group = 0; group < groups.size(); ++group) {
            auto location = ImageOfGroup(*file.module, groups[group]);
            if (!location) {
                continue;
            }
            auto [it, added] = usable.try_emplace({location->offset, location->size}, false);
            if (added) {
                it->second = CanMakeIcon(file.module->data(*location));
            }
            if (it->second) {
                blocks.push_back({location->offset, location->size, group});
            }
        }
    } else if (file.ico) {
        auto image = ImageOfIcoFile(*file.ico);
        if (image && CanMakeIcon(file.ico->bytes().subspan(image->offset, image->size))) {
            blocks.push_back(*image);
        }
    }
    return blocks;
}

IconPtr ExtractIcon(const std::string& path, int index) {
    auto icons = ExtractIcons(path, index, 1);
    return icons.empty() ? nullptr : std::move(icons.front());
}

}  // namespace gfx
