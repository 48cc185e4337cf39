#pragma once

// The icon and cursor groups of a module (RT_GROUP_ICON, RT_GROUP_CURSOR): the
// directories that make single images into the icons and cursors Windows
// shows, several sizes and depths each. A group is saved as one .ico or .cur
// file holding its images in the directory's order, the bytes of each image
// exactly as the module stores them. Groups can share directories and name
// one image many times, so every distinct directory and image is read once
// and a group's file is written straight from the module's bytes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/AtomicFile.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/GroupDirectory.h"
#include "platform/winres/Module.h"

namespace icons {

enum class GroupKind { Icon, Cursor };

// One entry of a group directory, as winres reads it.
using GroupMember = winres::GroupEntry;

// The entries of a group directory: a 6-byte header (reserved 0, type 1 for
// icons or 2 for cursors, count), then count entries of 14 bytes. Nullopt
// when the header is not of that kind or the entries run past the data.
std::optional<std::vector<GroupMember>> ParseGroupDirectory(std::span<const uint8_t> data,
                                                            GroupKind kind);

// A group's name as file names and the properties show it: the identifier in
// decimal, or the string name.
std::string GroupLabel(const winres::ResourceName& name);

// One image of a group's file: the first eight bytes of its directory entry
// (width, height, colour count, reserved, then planes and bit count for an
// icon or the hot spot for a cursor) and its block as stored.
struct GroupFileImage {
    std::array<uint8_t, 8> fields{};
    std::span<const uint8_t> block;
};

// What the file of a group directory holds. Made once per distinct directory
// and shared by every group name that uses it, so that names sharing one
// directory cost a pointer each.
struct GroupContent {
    GroupKind kind = GroupKind::Icon;
    std::vector<GroupFileImage> images;  // in directory order
    std::vector<uint16_t> missing;       // each identifier once, in order of first mention
    std::vector<uint16_t> ids;           // the identifiers named, sorted, each once
    uint64_t size = 0;                   // bytes of the file; 0 without an image
};

// A group as an .ico (icon group) or .cur (cursor group) file: header, one
// 16-byte directory entry per image, the blocks back to back. Only the
// directory is built in memory when it is written: the blocks go from the
// mapping of their source, which the file keeps alive. A file larger than its limit (the 64 MB
// of icon files this program reads, and twice the size of its source, which a
// group naming each image once never reaches) is refused.
class GroupFile {
public:
    GroupFile() = default;
    // sourceSize: the bytes of the file the group comes from.
    GroupFile(std::shared_ptr<const void> source, std::shared_ptr<const GroupContent> content,
              uint64_t limit, uint64_t sourceSize);

    int imageCount() const;
    // The images the group names that its source lacks, or whose data cannot
    // be read: left out of the file.
    const std::vector<uint16_t>& missing() const;
    uint64_t size() const;
    uint64_t limit() const { return limit_; }
    uint64_t sourceSize() const { return sourceSize_; }
    bool beyondLimits() const { return imageCount() > 0 && size() > limit_; }
    // Holds an image and lies within the limit.
    bool writable() const { return imageCount() > 0 && !beyondLimits(); }
    // Why a file that holds images is not written ("would be 135 MB, beyond
    // this program's limit of 64 MB"); empty when it is writable.
    std::string refusal(bool german = false) const;

    // The whole file in memory; empty when it is not writable.
    std::vector<uint8_t> bytes() const;
    // Writes the file to path through an atomic write, streaming from the
    // source; a file that is not writable fails with EFBIG.
    pix::WriteResult write(pix::WriteSession& session, const std::string& path) const;

private:
    // The header and the directory entries (16 bytes an image).
    std::vector<uint8_t> directory() const;

    std::shared_ptr<const void> source_;
    std::shared_ptr<const GroupContent> content_;
    uint64_t limit_ = 0;
    uint64_t sourceSize_ = 0;
};

// The limit of a group's file made from a source of that many bytes.
uint64_t GroupFileLimit(uint64_t sourceSize);

// The identifiers in a message, each once: the first few, then how many more
// ("3, 4, 5, ... and 65,530 more", German "... und 65.530 weitere").
std::string IdentifierList(const std::vector<uint16_t>& ids, bool german = false);

// "... and 65,530 more" / "... und 65.530 weitere": the end of a list cut short.
std::string MoreText(size_t more, bool german);

// One group of a module: its name and the content of its directory.
struct IconGroup {
    GroupKind kind = GroupKind::Icon;
    winres::ResourceName name;
    size_t nameIndex = 0;  // its position among the module's names of its type
    std::shared_ptr<const GroupContent> content;
};

// The groups of a module, each distinct directory read once. The module is
// held for the files' blocks.
class ModuleGroups {
public:
    explicit ModuleGroups(std::shared_ptr<const winres::Module> module);

    // The groups of the kind in directory order; a group whose directory cannot
    // be read, or whose directory would take the module past this program's
    // limit of entries read, is left out.
    const std::vector<IconGroup>& groups(GroupKind kind) const;

    // The positions in groups(kind) of the groups that name the image.
    std::vector<size_t> holding(GroupKind kind, uint16_t imageId) const;

    // The distinct directories' contents that name the image.
    const std::vector<const GroupContent*>& contentsNaming(GroupKind kind, uint16_t imageId) const;

    GroupFile file(const IconGroup& group) const;
    const winres::Module& module() const { return *module_; }

private:
    std::shared_ptr<const winres::Module> module_;
    uint64_t sourceSize_ = 0;
    uint64_t limit_ = 0;
    mutable std::optional<std::vector<IconGroup>> groups_[2];
    // Per kind: image identifier to the contents that name it, made on first use.
    mutable std::optional<std::unordered_map<uint16_t, std::vector<const GroupContent*>>>
        naming_[2];
};

// The most directory entries read from one module, over its distinct
// directories: far beyond any real module, it bounds what directories that
// overlap in the file can claim.
inline constexpr size_t kMaxGroupEntriesRead = size_t{1} << 20;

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
// as 0), then the blocks unchanged, back to back. Empty without images, for
// more than 65,535 images or a file past 4 GB.
std::vector<uint8_t> BuildFileOfBlocks(uint16_t type, const std::vector<CursorFileImage>& images);

// BuildFileOfBlocks of a .cur file.
std::vector<uint8_t> BuildCursorFile(const std::vector<CursorFileImage>& images);

// A group as a pane entry or a file holds it: a group of a module, or a
// whole icon or cursor file (its label then empty).
struct SourceGroup {
    GroupKind kind = GroupKind::Icon;
    std::string label;
    GroupFile file;
};

// The groups of one file, read once, for the many entries of that file: a
// module's groups, or the one group of an icon or cursor file.
class FileGroups {
public:
    // Null when the file is neither a module nor an icon or cursor file (a
    // cursor file when its name says so or the entry is a cursor's).
    static std::unique_ptr<FileGroups> open(const std::string& path, bool cursorFile);

    // The groups that hold the image of an entry (number and kind as the entry
    // line has them): for a module's image the groups that name it, for an
    // icon of the shell's extraction the group it was chosen from, for an
    // image of an .ico, .cur or .ani file that file. Empty when there is none.
    std::vector<SourceGroup> ofEntry(int number, int kind) const;

    // Every group: a module's icon groups and then its cursor groups, or the
    // whole file.
    std::vector<SourceGroup> all() const;

    // A group by its place: its kind and its position among the module's
    // groups of the kind; a whole file is (its kind, 0).
    struct Place {
        GroupKind kind = GroupKind::Icon;
        size_t position = 0;
        auto operator<=>(const Place&) const = default;
    };
    std::vector<Place> placesOfEntry(int number, int kind) const;
    SourceGroup group(const Place& place) const;

    // The groups of many entries (number, kind) each once, with the first
    // entry that holds each, ordered by that entry and then by the module's
    // order: what placesOfEntry gives entry by entry, at the cost of one pass.
    struct EntryPlace {
        size_t entry = 0;
        Place place;
    };
    std::vector<EntryPlace> placesOfEntries(const std::vector<std::pair<int, int>>& entries) const;

private:
    FileGroups() = default;
    // The group of the shell's extraction's icon number, when there is one.
    std::optional<Place> extractedPlace(int number) const;

    std::string path_;
    // The shell's extraction's blocks, read on first use.
    mutable std::optional<std::vector<gfx::ExtractedBlock>> extracted_;
    std::unique_ptr<ModuleGroups> module_;
    std::optional<SourceGroup> whole_;  // an icon or cursor file
};

// FileGroups::open(path, ...)->ofEntry(number, kind); withFiles is kept for
// the callers that want no file, whose files cost nothing now.
std::vector<SourceGroup> GroupsOfEntry(const std::string& path, int number, int kind,
                                       bool withFiles);

// Every group of a file.
std::vector<SourceGroup> GroupsOfFile(const std::string& path);

}  // namespace icons
