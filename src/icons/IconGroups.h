#pragma once

// The icon and cursor groups of a module (RT_GROUP_ICON, RT_GROUP_CURSOR): the
// directories that make single images into the icons and cursors Windows
// shows, several sizes and depths each. A group is saved as one .ico or .cur
// file holding its images in the directory's order, the bytes of each image
// exactly as the module stores them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/winres/GroupDirectory.h"
#include "platform/winres/Module.h"

namespace icons {

enum class GroupKind { Icon, Cursor };

// One entry of a group directory, as winres reads it.
using GroupMember = winres::GroupEntry;

struct IconGroup {
    GroupKind kind = GroupKind::Icon;
    winres::ResourceName name;
    std::vector<GroupMember> members;  // in directory order
};

// The entries of a group directory: a 6-byte header (reserved 0, type 1 for
// icons or 2 for cursors, count), then count entries of 14 bytes. Nullopt
// when the header is not of that kind or the entries run past the data.
std::optional<std::vector<GroupMember>> ParseGroupDirectory(std::span<const uint8_t> data,
                                                            GroupKind kind);

// The groups of the kind in directory order; a group whose directory cannot be
// read is left out.
std::vector<IconGroup> ReadModuleGroups(const winres::Module& module, GroupKind kind);

// The groups of the kind that name the image with that identifier.
std::vector<IconGroup> GroupsHoldingImage(const winres::Module& module, GroupKind kind,
                                          uint16_t imageId);

// A group's name as file names and the properties show it: the identifier in
// decimal, or the string name.
std::string GroupLabel(const winres::ResourceName& name);

// A group as the bytes of an .ico (icon group) or .cur (cursor group) file.
// The directory entry of each image takes width, height, colour count, planes
// and bit count from the group's entry (a cursor's height halved, its hot spot
// from the image's resource); its byte count and offset are those of the image
// as stored. Images that the module lacks, or whose data cannot be read, are
// left out and their identifiers listed in missing.
struct GroupFile {
    std::vector<uint8_t> bytes;
    int imageCount = 0;
    std::vector<uint16_t> missing;
};
GroupFile BuildGroupFile(const winres::Module& module, const IconGroup& group);

// One image of an icon or cursor file written from stored blocks: the image
// block and, for a cursor file, its hot spot.
struct CursorFileImage {
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
    std::span<const uint8_t> block;
};

// An icon file (type kIconFileType) or cursor file (kCursorFileType) of the
// images: header (0, type, count), one 16-byte entry each (width, height,
// colour count, reserved, then planes 1 and the bit count for an icon or the
// hot spot for a cursor, byte count, offset) with width, height, colour count
// and bit count read from the image's header (a side of 256 or more written
// as 0), then the blocks unchanged, back to back. Empty for more than 65,535
// images or a file past 4 GB.
std::vector<uint8_t> BuildFileOfBlocks(uint16_t type, const std::vector<CursorFileImage>& images);

// BuildFileOfBlocks of a .cur file.
std::vector<uint8_t> BuildCursorFile(const std::vector<CursorFileImage>& images);

// A group as a pane entry or a file holds it: a group of a module, or a
// whole icon or cursor file (its label then empty). file is filled only when
// asked for.
struct SourceGroup {
    GroupKind kind = GroupKind::Icon;
    std::string label;
    GroupFile file;
};

// The groups that hold the image of an entry (path, number and kind as the
// entry line has them): for a module's image the groups that name it, for an
// icon of the shell's extraction the group it was chosen from, for an image
// of an .ico, .cur or .ani file that file. Empty when there is none.
std::vector<SourceGroup> GroupsOfEntry(const std::string& path, int number, int kind,
                                       bool withFiles);

// Every group of a file: a module's icon groups and then its cursor groups,
// or the one group of an icon or cursor file, each with its file.
std::vector<SourceGroup> GroupsOfFile(const std::string& path);

// An icon file over again as one group: its directory entries' first eight
// bytes as they stand, the blocks exactly as stored, back to back.
struct IconFileIndex;
GroupFile BuildIconFileGroup(const IconFileIndex& index);

}  // namespace icons
