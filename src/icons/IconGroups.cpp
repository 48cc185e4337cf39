#include "icons/IconGroups.h"

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconSources.h"
#include "platform/gfx/Gfx.h"
#include "platform/paths/Paths.h"

namespace icons {

namespace {

uint16_t DirectoryType(GroupKind kind) {
    return kind == GroupKind::Icon ? winres::kIconGroupType : winres::kCursorGroupType;
}

uint16_t ImageType(GroupKind kind) {
    return kind == GroupKind::Icon ? winres::RT_ICON : winres::RT_CURSOR;
}

uint16_t GroupType(GroupKind kind) {
    return kind == GroupKind::Icon ? winres::RT_GROUP_ICON : winres::RT_GROUP_CURSOR;
}

// The colour count byte of a file's directory entry: 2 to the power of the
// depth below 8 bits per pixel, else 0.
uint8_t ColourCountOf(uint32_t planes, uint32_t bitCount) {
    const uint32_t depth = planes * bitCount;
    return depth < 8 ? static_cast<uint8_t>(1u << depth) : 0;
}

// The colour count byte for an image, from its own header.
uint8_t ImageColourCount(std::span<const uint8_t> block) {
    const ImageFacts facts = DescribeImageBlock(block);
    return ColourCountOf(1, facts.bitCount > 0 ? static_cast<uint32_t>(facts.bitCount) : 8);
}

// A directory entry's width or height byte: 0 stands for 256 and more.
uint8_t DirectorySide(int side) {
    return side > 0 && side < 256 ? static_cast<uint8_t>(side) : 0;
}

// The image a group entry names, as it will be written: the block and, for a
// cursor, the hot spot in front of it.
struct MemberImage {
    std::span<const uint8_t> block;
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
};

std::optional<MemberImage> ImageOfMember(const winres::Module& module, GroupKind kind,
                                         uint16_t id) {
    auto location = module.find(ImageType(kind), id);
    if (!location) {
        return std::nullopt;
    }
    pix::ByteReader data(module.data(*location));
    if (data.empty()) {
        return std::nullopt;
    }
    if (kind == GroupKind::Icon) {
        return MemberImage{data.bytes(), 0, 0};
    }
    auto image = data.from(kCursorHotspotSize);
    if (!image || image->empty()) {
        return std::nullopt;
    }
    return MemberImage{image->bytes(), *data.u16(0), *data.u16(2)};
}

}  // namespace

std::optional<std::vector<GroupMember>> ParseGroupDirectory(std::span<const uint8_t> data,
                                                            GroupKind kind) {
    auto directory = winres::ReadGroupDirectory(data);
    if (!directory || directory->type != DirectoryType(kind) ||
        directory->entries.size() != directory->count) {
        return std::nullopt;
    }
    return std::move(directory->entries);
}

std::vector<IconGroup> ReadModuleGroups(const winres::Module& module, GroupKind kind) {
    std::vector<IconGroup> groups;
    for (const winres::ResourceName& name : module.enumNames(GroupType(kind))) {
        auto location = module.find(GroupType(kind), name);
        if (!location) {
            continue;
        }
        auto members = ParseGroupDirectory(module.data(*location), kind);
        if (!members) {
            continue;
        }
        groups.push_back({kind, name, std::move(*members)});
    }
    return groups;
}

std::vector<IconGroup> GroupsHoldingImage(const winres::Module& module, GroupKind kind,
                                          uint16_t imageId) {
    std::vector<IconGroup> holding;
    for (IconGroup& group : ReadModuleGroups(module, kind)) {
        for (const GroupMember& member : group.members) {
            if (member.id == imageId) {
                holding.push_back(std::move(group));
                break;
            }
        }
    }
    return holding;
}

std::string GroupLabel(const winres::ResourceName& name) {
    return name.isId ? std::to_string(name.id) : name.name;
}

GroupFile BuildGroupFile(const winres::Module& module, const IconGroup& group) {
    GroupFile file;
    std::vector<std::pair<const GroupMember*, MemberImage>> present;
    for (const GroupMember& member : group.members) {
        if (auto image = ImageOfMember(module, group.kind, member.id)) {
            present.emplace_back(&member, *image);
        } else {
            file.missing.push_back(member.id);
        }
    }
    if (present.empty() || present.size() > 0xFFFF) {
        return file;
    }
    if (group.kind == GroupKind::Cursor) {
        // Cursor groups do not hold the colour count, and linkers fill their
        // planes and bit count unreliably: the cursor file is made from the
        // images' own headers and hot spots.
        std::vector<CursorFileImage> images;
        for (const auto& [member, image] : present) {
            images.push_back({image.hotspotX, image.hotspotY, image.block});
        }
        file.bytes = BuildCursorFile(images);
        file.imageCount = file.bytes.empty() ? 0 : static_cast<int>(present.size());
        return file;
    }
    pix::ByteWriter out;
    out.u16(0);
    out.u16(kIconFileType);
    out.u16(static_cast<uint16_t>(present.size()));
    uint64_t offset = kIconDirectoryHeaderSize + kIconDirectoryEntrySize * present.size();
    for (const auto& [member, image] : present) {
        if (offset + image.block.size() > UINT32_MAX) {
            return GroupFile{{}, 0, file.missing};
        }
        out.u8(static_cast<uint8_t>(member->width));
        out.u8(static_cast<uint8_t>(member->height));
        out.u8(member->colourCount);
        out.u8(member->reserved);
        out.u16(member->planes);
        out.u16(member->bitCount);
        out.u32(static_cast<uint32_t>(image.block.size()));
        out.u32(static_cast<uint32_t>(offset));
        offset += image.block.size();
    }
    for (const auto& [member, image] : present) {
        out.append(image.block);
    }
    file.bytes = out.take();
    file.imageCount = static_cast<int>(present.size());
    return file;
}

std::vector<uint8_t> BuildFileOfBlocks(uint16_t type, const std::vector<CursorFileImage>& images) {
    if (images.size() > 0xFFFF) {
        return {};
    }
    pix::ByteWriter out;
    out.u16(0);
    out.u16(type);
    out.u16(static_cast<uint16_t>(images.size()));
    uint64_t offset = kIconDirectoryHeaderSize + kIconDirectoryEntrySize * images.size();
    for (const CursorFileImage& image : images) {
        if (offset + image.block.size() > UINT32_MAX) {
            return {};
        }
        const ImageFacts facts = DescribeImageBlock(image.block);
        out.u8(DirectorySide(facts.width));
        out.u8(DirectorySide(facts.height));
        out.u8(ImageColourCount(image.block));
        out.u8(0);
        if (type == kCursorFileType) {
            out.u16(image.hotspotX);
            out.u16(image.hotspotY);
        } else {
            out.u16(1);
            out.u16(static_cast<uint16_t>(facts.bitCount));
        }
        out.u32(static_cast<uint32_t>(image.block.size()));
        out.u32(static_cast<uint32_t>(offset));
        offset += image.block.size();
    }
    for (const CursorFileImage& image : images) {
        out.append(image.block);
    }
    return out.take();
}

std::vector<uint8_t> BuildCursorFile(const std::vector<CursorFileImage>& images) {
    return BuildFileOfBlocks(kCursorFileType, images);
}

GroupFile BuildIconFileGroup(const IconFileIndex& index) {
    GroupFile file;
    if (index.images.empty() || index.images.size() > 0xFFFF) {
        return file;
    }
    pix::ByteReader source(index.file->bytes());
    pix::ByteWriter out;
    out.u16(0);
    out.u16(kIconFileType);
    out.u16(static_cast<uint16_t>(index.images.size()));
    uint64_t offset = kIconDirectoryHeaderSize + kIconDirectoryEntrySize * index.images.size();
    for (size_t i = 0; i < index.images.size(); ++i) {
        auto fields = source.slice(kIconDirectoryHeaderSize + i * kIconDirectoryEntrySize, 8);
        if (!fields || offset + index.images[i].size > UINT32_MAX) {
            return file;
        }
        out.append(fields->bytes());
        out.u32(static_cast<uint32_t>(index.images[i].size));
        out.u32(static_cast<uint32_t>(offset));
        offset += index.images[i].size;
    }
    for (size_t i = 0; i < index.images.size(); ++i) {
        out.append(index.block(i));
    }
    file.bytes = out.take();
    file.imageCount = static_cast<int>(index.images.size());
    return file;
}

namespace {

std::optional<SourceGroup> IconFileGroup(const std::string& path, bool withFile) {
    auto index = ReadIconFileIndex(path);
    if (!index) {
        return std::nullopt;
    }
    SourceGroup group{GroupKind::Icon, {}, {}};
    if (withFile) {
        group.file = BuildIconFileGroup(*index);
    }
    return group;
}

std::optional<SourceGroup> CursorFileGroup(const std::string& path, bool withFile) {
    auto index = ReadCursorFileIndex(path);
    if (!index) {
        return std::nullopt;
    }
    SourceGroup group{GroupKind::Cursor, {}, {}};
    if (withFile) {
        std::vector<CursorFileImage> images;
        for (size_t i = 0; i < index->images.size(); ++i) {
            images.push_back(
                {index->images[i].hotspotX, index->images[i].hotspotY, index->block(i)});
        }
        group.file.bytes = BuildCursorFile(images);
        group.file.imageCount = group.file.bytes.empty() ? 0 : static_cast<int>(images.size());
    }
    return group;
}

SourceGroup ModuleGroup(const winres::Module& module, const IconGroup& group, bool withFile) {
    SourceGroup source{group.kind, GroupLabel(group.name), {}};
    if (withFile) {
        source.file = BuildGroupFile(module, group);
    }
    return source;
}

// The group whose image the shell's extraction made its icon number from.
std::vector<SourceGroup> ExtractedIconGroup(const winres::Module& module, int number,
                                            bool withFiles) {
    std::vector<gfx::ExtractedBlock> blocks = gfx::ExtractIconBlocks(module);
    if (number < 0 || static_cast<size_t>(number) >= blocks.size()) {
        return {};
    }
    std::vector<winres::ResourceName> names = module.enumNames(winres::RT_GROUP_ICON);
    const size_t groupIndex = blocks[static_cast<size_t>(number)].groupIndex;
    if (groupIndex >= names.size()) {
        return {};
    }
    auto location = module.find(winres::RT_GROUP_ICON, names[groupIndex]);
    auto members =
        location ? ParseGroupDirectory(module.data(*location), GroupKind::Icon) : std::nullopt;
    if (!members) {
        return {};
    }
    return {
        ModuleGroup(module, {GroupKind::Icon, names[groupIndex], std::move(*members)}, withFiles)};
}

}  // namespace

std::vector<SourceGroup> GroupsOfEntry(const std::string& path, int number, int kind,
                                       bool withFiles) {
    std::vector<SourceGroup> groups;
    auto module = winres::Module::open(path);
    if (!module) {
        std::optional<SourceGroup> whole;
        if (kind == kCursorImageKind) {
            whole = CursorFileGroup(path, withFiles);
        } else {
            whole = IconFileGroup(path, withFiles);
        }
        if (whole) {
            groups.push_back(std::move(*whole));
        }
        return groups;
    }
    if (kind == kShellExtractionKind) {
        return ExtractedIconGroup(*module, number, withFiles);
    }
    const GroupKind groupKind = kind == kCursorImageKind ? GroupKind::Cursor : GroupKind::Icon;
    for (const IconGroup& group :
         GroupsHoldingImage(*module, groupKind, static_cast<uint16_t>(number))) {
        groups.push_back(ModuleGroup(*module, group, withFiles));
    }
    return groups;
}

std::vector<SourceGroup> GroupsOfFile(const std::string& path) {
    std::vector<SourceGroup> groups;
    if (auto module = winres::Module::open(path)) {
        for (GroupKind kind : {GroupKind::Icon, GroupKind::Cursor}) {
            for (const IconGroup& group : ReadModuleGroups(*module, kind)) {
                groups.push_back(ModuleGroup(*module, group, true));
            }
        }
        return groups;
    }
    auto whole = IsCursorFileName(path) ? CursorFileGroup(path, true) : IconFileGroup(path, true);
    if (whole) {
        groups.push_back(std::move(*whole));
    }
    return groups;
}

}  // namespace icons
