/*
 * Turns the icon and cursor groups of a module, or one whole icon or cursor file, into complete
 * .ico and .cur files, and finds the groups that hold a given image. FileGroups::open decides
 * between the two sources; for a module, ModuleGroups parses the directories on first request, an
 * ImageCache resolves their entries to blocks, and GroupFile lays out the result. Blocks stay
 * spans into their source, so a GroupFile made from a module or file shares ownership of it. The
 * address of a GroupContent identifies a distinct directory, which lets the searches treat names
 * that share one alike.
 */
#include "icons/IconGroups.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "base/Text.h"
#include "icons/CursorFormats.h"
#include "icons/FoundIcon.h"
#include "icons/IconFormats.h"
#include "platform/gfx/Gfx.h"

namespace icons {

namespace {

// The identifiers a message names before it counts the rest.
constexpr size_t kIdentifiersShown = 10;

// The type number inside a directory's own header, as opposed to the resource types below, under
// which the module files its images and directories.
uint16_t DirectoryType(GroupKind kind) {
    return kind == GroupKind::Icon ? winres::kIconGroupType : winres::kCursorGroupType;
}

uint16_t ImageType(GroupKind kind) {
    return kind == GroupKind::Icon ? winres::RT_ICON : winres::RT_CURSOR;
}

uint16_t GroupType(GroupKind kind) {
    return kind == GroupKind::Icon ? winres::RT_GROUP_ICON : winres::RT_GROUP_CURSOR;
}

// Slot of the kind in the two-element caches groups_ and naming_ of ModuleGroups.
size_t KindIndex(GroupKind kind) {
    return kind == GroupKind::Icon ? 0 : 1;
}

// The colour count byte of a file's directory entry: 2 to the power of the
// depth below 8 bits per pixel, else 0.
uint8_t ColourCountOf(uint32_t planes, uint32_t bitCount) {
    // One plane of 4 bits gives 1 << 4 = 16 colours. At depth 8 the count of 256 no longer fits
    // the byte, so 0 is written from there on.
    const uint32_t depth = planes * bitCount;
    return depth < 8 ? static_cast<uint8_t>(1u << depth) : 0;
}

// The colour count byte for an image, from its own header.
uint8_t ImageColourCount(std::span<const uint8_t> block) {
    const ImageFacts facts = DescribeImageBlock(block);
    // A header that yields no positive bit count is treated as 8 bits, which gives 0. Passing 0 on
    // would give 1 << 0, a claim of one colour.
    return ColourCountOf(1, facts.bitCount > 0 ? static_cast<uint32_t>(facts.bitCount) : 8);
}

// Low byte first, the order of these file formats whatever the host's: 0x0120 at position 4 puts
// 0x20 in fields[4] and 0x01 in fields[5].
void PutU16(std::array<uint8_t, 8>& fields, size_t at, uint16_t value) {
    fields[at] = static_cast<uint8_t>(value);
    fields[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A directory entry's width or height byte: 0 stands for 256 and more.
uint8_t DirectorySide(int side) {
    // 48 stays 48 and 256 becomes 0. Zero or a negative side becomes 0 too, so the cast never
    // wraps a value such as 300 to 44.
    return side > 0 && side < 256 ? static_cast<uint8_t>(side) : 0;
}

// The eight leading bytes of a cursor file's entry, from the image's own
// header and its hot spot.
std::array<uint8_t, 8> CursorFields(std::span<const uint8_t> block, uint16_t hotspotX,
                                    uint16_t hotspotY) {
    const ImageFacts facts = DescribeImageBlock(block);
    // Byte 3, the reserved one, keeps the zero of this initialisation.
    std::array<uint8_t, 8> fields{};
    fields[0] = DirectorySide(facts.width);
    fields[1] = DirectorySide(facts.height);
    fields[2] = ImageColourCount(block);
    PutU16(fields, 4, hotspotX);
    PutU16(fields, 6, hotspotY);
    return fields;
}

// The eight leading bytes of an icon file's entry, from the image's own
// header: planes 1 and its bit count.
std::array<uint8_t, 8> ImageFields(std::span<const uint8_t> block) {
    const ImageFacts facts = DescribeImageBlock(block);
    std::array<uint8_t, 8> fields{};
    fields[0] = DirectorySide(facts.width);
    fields[1] = DirectorySide(facts.height);
    fields[2] = ImageColourCount(block);
    PutU16(fields, 4, 1);
    PutU16(fields, 6, static_cast<uint16_t>(facts.bitCount));
    return fields;
}

// An icon's entry repeats what the group directory states, without looking at the image header as
// CursorFields and ImageFields do. Width and height keep their low byte, so 256 would be written
// as 0.
std::array<uint8_t, 8> IconFields(const GroupMember& member) {
    std::array<uint8_t, 8> fields{};
    fields[0] = static_cast<uint8_t>(member.width);
    fields[1] = static_cast<uint8_t>(member.height);
    fields[2] = member.colourCount;
    fields[3] = member.reserved;
    PutU16(fields, 4, member.planes);
    PutU16(fields, 6, member.bitCount);
    return fields;
}

// The bytes of an image resource of a 16-bit module, whose length counts whole
// alignment units: the size the group's entry states when it fits inside the
// resource, else the image's own size, else the whole resource.
std::span<const uint8_t> WithoutAlignment(std::span<const uint8_t> resource, uint32_t stated,
                                          GroupKind kind) {
    // With 744 stated and a resource padded to 752 bytes, the first 744 are kept. A stated size of
    // 0, or one above 752, says nothing usable, and the image is measured instead.
    if (stated > 0 && stated <= resource.size()) {
        return resource.first(stated);
    }
    // A cursor resource begins with its hot spot, which is not part of the image. It is skipped
    // for the measuring and added back to the length that is kept, because the result must still
    // start with the hot spot.
    const size_t before = kind == GroupKind::Cursor ? kCursorHotspotSize : 0;
    if (resource.size() > before) {
        // The image's own length: a bitmap's parts, or PNG chunks up to IEND.
        auto own = gfx::ImageBlockLength(resource.subspan(before));
        // A measured length is taken only if the resource really has that many bytes; a larger one
        // would make first() reach past the span.
        if (own && *own <= resource.size() - before) {
            return resource.first(before + *own);
        }
    }
    return resource;
}

// An image as a group's file holds it, made once per image whatever the
// number of entries that name it.
struct MemberImage {
    // A view into the module's data, without the hot spot for a cursor. It is valid only while the
    // module lives.
    std::span<const uint8_t> block;
    std::array<uint8_t, 8> cursorFields{};  // for a cursor, from its header and hot spot
};

// Resolves directory entries to images for one kind of one module. It lives only during
// ModuleGroups::groups, so the reference to the module needs no ownership.
class ImageCache {
public:
    ImageCache(const winres::Module& module, GroupKind kind)
        : module_(module), kind_(kind), padded_(module.format() == winres::ModuleFormat::NE) {}

    const std::optional<MemberImage>& find(const GroupMember& member) {
        // The stated size matters only where it trims the alignment.
        const uint64_t key = uint64_t{member.id} << 32 | (padded_ ? member.bytesInRes : 0);
        // A new key starts as nullopt and is then filled by read(). A failed read stays stored as
        // nullopt, so an absent image named by many entries is also looked up once. In a 16-bit
        // module, identifier 5 with stated sizes 744 and 1000 makes two keys; elsewhere both share
        // one.
        auto [it, fresh] = images_.try_emplace(key);
        if (fresh) {
            it->second = read(member);
        }
        // The reference stays good while further images are added, since an unordered_map does not
        // move its elements when it grows.
        return it->second;
    }

private:
    std::optional<MemberImage> read(const GroupMember& member) const {
        auto location = module_.find(ImageType(kind_), member.id);
        if (!location) {
            return std::nullopt;
        }
        std::span<const uint8_t> resource = module_.data(*location);
        // Only 16-bit modules (NE) need this trimming; other formats give the resource at its
        // exact length.
        if (padded_) {
            resource = WithoutAlignment(resource, member.bytesInRes, kind_);
        }
        pix::ByteReader data(resource);
        // An empty resource counts as missing, so a file never gets an entry with no bytes behind
        // it.
        if (data.empty()) {
            return std::nullopt;
        }
        if (kind_ == GroupKind::Icon) {
            return MemberImage{data.bytes(), {}};
        }
        // What follows the hot spot is the block that a .cur file stores. The hot spot itself, x
        // at byte 0 and y at byte 2, moves into the directory entry. A resource with nothing after
        // it counts as missing.
        auto image = data.from(kCursorHotspotSize);
        if (!image || image->empty()) {
            return std::nullopt;
        }
        return MemberImage{image->bytes(),
                           CursorFields(image->bytes(), *data.u16(0), *data.u16(2))};
    }

    const winres::Module& module_;
    GroupKind kind_;
    bool padded_;
    std::unordered_map<uint64_t, std::optional<MemberImage>> images_;
};

// Sorting comes first because std::unique drops only neighbouring duplicates: 3, 1, 3 becomes 1,
// 3, 3 and then 1, 3.
void SortUnique(std::vector<uint16_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

uint64_t FileSizeOf(const std::vector<GroupFileImage>& images) {
    if (images.empty()) {
        return 0;
    }
    // Must agree with the layout that GroupFile::directory writes. Two blocks of 744 and 296 bytes
    // give 6 + 2 * 16 + 744 + 296 = 1078.
    uint64_t size = kIconDirectoryHeaderSize + kIconDirectoryEntrySize * images.size();
    for (const GroupFileImage& image : images) {
        size += image.block.size();
    }
    return size;
}

// Resolves the entries of one directory in their order. An entry whose image cannot be read is
// dropped from images but keeps its identifier in ids, so a search for that identifier still finds
// the group. An image named twice appears twice in images and counts twice in the size.
std::shared_ptr<const GroupContent> MakeContent(GroupKind kind,
                                                const std::vector<GroupMember>& members,
                                                ImageCache& cache) {
    auto content = std::make_shared<GroupContent>();
    content->kind = kind;
    std::unordered_set<uint16_t> missingSeen;
    for (const GroupMember& member : members) {
        content->ids.push_back(member.id);
        const std::optional<MemberImage>& image = cache.find(member);
        if (!image) {
            // The set keeps missing free of repeats without sorting it, which preserves the order
            // of first mention.
            if (missingSeen.insert(member.id).second) {
                content->missing.push_back(member.id);
            }
            continue;
        }
        // Cursor groups do not hold the colour count, and linkers fill their
        // planes and bit count unreliably: a cursor's entry is made from the
        // image's own header and hot spot.
        content->images.push_back(
            {kind == GroupKind::Icon ? IconFields(member) : image->cursorFields, image->block});
    }
    SortUnique(content->ids);
    content->size = FileSizeOf(content->images);
    return content;
}

// Counterpart of MakeContent for images that are already at hand. There are no resource
// identifiers here, so ids and missing stay empty.
std::shared_ptr<const GroupContent> ContentOfBlocks(GroupKind kind,
                                                    std::vector<GroupFileImage> images) {
    auto content = std::make_shared<GroupContent>();
    content->kind = kind;
    content->images = std::move(images);
    content->size = FileSizeOf(content->images);
    return content;
}

// A size that cannot be read becomes 0. The limit derived from it is then 0 as well, and any group
// file that holds an image counts as beyond it.
uint64_t SourceSize(const std::string& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

std::optional<std::vector<GroupMember>> ParseGroupDirectory(std::span<const uint8_t> data,
                                                            GroupKind kind) {
    // The entry count is compared with the header's own count, so a directory cut short is
    // rejected whole and not used in part.
    auto directory = winres::ReadGroupDirectory(data);
    if (!directory || directory->type != DirectoryType(kind) ||
        directory->entries.size() != directory->count) {
        return std::nullopt;
    }
    // The entries are a member of a local object, which return would copy without the explicit
    // move.
    return std::move(directory->entries);
}

std::string GroupLabel(const winres::ResourceName& name) {
    return name.isId ? std::to_string(name.id) : name.name;
}

uint64_t GroupFileLimit(uint64_t sourceSize) {
    // A source of 100,000 bytes allows 200,000; a source of more than half the fixed maximum gets
    // just that maximum.
    return std::min<uint64_t>(gfx::kMaxIconFileSize, 2 * sourceSize);
}

std::string IdentifierList(const std::vector<uint16_t>& ids, bool german) {
    std::string text;
    for (size_t i = 0; i < ids.size() && i < kIdentifiersShown; ++i) {
        text += (i == 0 ? "" : ", ") + std::to_string(ids[i]);
    }
    // With 12 identifiers, ten are listed and MoreText adds "... and 2 more"; with exactly ten
    // nothing is added.
    if (ids.size() > kIdentifiersShown) {
        text += ", " + MoreText(ids.size() - kIdentifiersShown, german);
    }
    return text;
}

std::string MoreText(size_t more, bool german) {
    return german ? "... und " + pix::GroupedNumber(more, '.') + " weitere"
                  : "... and " + pix::GroupedNumber(more, ',') + " more";
}

// --- GroupFile ---------------------------------------------------------------

GroupFile::GroupFile(std::shared_ptr<const void> source,
                     std::shared_ptr<const GroupContent> content, uint64_t limit,
                     uint64_t sourceSize)
    : source_(std::move(source)),
      content_(std::move(content)),
      limit_(limit),
      sourceSize_(sourceSize) {}

// A default-constructed GroupFile has no content. This method, missing() and size() allow for
// that, and beyondLimits() and writable() rest on them.
int GroupFile::imageCount() const {
    return content_ ? static_cast<int>(content_->images.size()) : 0;
}

const std::vector<uint16_t>& GroupFile::missing() const {
    static const std::vector<uint16_t> kNone;
    return content_ ? content_->missing : kNone;
}

uint64_t GroupFile::size() const {
    return content_ ? content_->size : 0;
}

std::string GroupFile::refusal(bool german) const {
    // A file without images also gets the empty text although it is not writable, so an empty
    // refusal alone does not mean that bytes() or write() will produce anything.
    if (!beyondLimits()) {
        return {};
    }
    const char separator = german ? '.' : ',';
    const std::string size = pix::GroupedNumber(this->size(), separator);
    const std::string limit = pix::GroupedNumber(limit_, separator);
    if (german) {
        return "wäre " + size + " Bytes groß, mehr als die Grenze dieses Programms von " + limit +
               " Bytes (höchstens " + gfx::kMaxIconFileSizeText +
               " und doppelt so groß wie die Datei, aus der die Gruppe stammt)";
    }
    return "would be " + size + " bytes, beyond this program's limit of " + limit +
           " bytes (at most " + gfx::kMaxIconFileSizeText +
           " and twice the size of the file the group comes from)";
}

// Needs content_, so bytes() and write() call it only after writable() has confirmed at least one
// image. The order of the loop here must match the order in which those two append the blocks.
std::vector<uint8_t> GroupFile::directory() const {
    const std::vector<GroupFileImage>& images = content_->images;
    pix::ByteWriter head;
    head.u16(0);
    head.u16(content_->kind == GroupKind::Icon ? kIconFileType : kCursorFileType);
    head.u16(static_cast<uint16_t>(images.size()));
    // The first block starts right after the last entry. With two images that is 6 + 2 * 16 = 38,
    // and if the first block has 744 bytes the second starts at 782.
    uint64_t offset = kIconDirectoryHeaderSize + kIconDirectoryEntrySize * images.size();
    for (const GroupFileImage& image : images) {
        head.append(image.fields);
        head.u32(static_cast<uint32_t>(image.block.size()));
        // Offset and length fit 32 bits because writable() holds the total within the limit, and
        // BuildFileOfBlocks, which sets its own limit, turns away totals above UINT32_MAX.
        head.u32(static_cast<uint32_t>(offset));
        offset += image.block.size();
    }
    return head.take();
}

std::vector<uint8_t> GroupFile::bytes() const {
    if (!writable()) {
        return {};
    }
    std::vector<uint8_t> out = directory();
    // Makes room for the whole file at once, so appending the blocks does not reallocate.
    out.reserve(size());
    for (const GroupFileImage& image : content_->images) {
        out.insert(out.end(), image.block.begin(), image.block.end());
    }
    return out;
}

pix::WriteResult GroupFile::write(pix::WriteSession& session, const std::string& path) const {
    // EFBIG is also the answer for a file without images, not just for one that is too large.
    if (!writable()) {
        return pix::WriteResult::failed(path, EFBIG);
    }
    // The first piece is a view of this vector, so it has to stay alive until WriteFileAtomically
    // returns.
    const std::vector<uint8_t> head = directory();
    std::vector<std::span<const uint8_t>> pieces;
    pieces.reserve(content_->images.size() + 1);
    pieces.emplace_back(head);
    for (const GroupFileImage& image : content_->images) {
        pieces.push_back(image.block);
    }
    return pix::WriteFileAtomically(session, path, pieces);
}

// --- ModuleGroups ------------------------------------------------------------

ModuleGroups::ModuleGroups(std::shared_ptr<const winres::Module> module)
    : module_(std::move(module)),
      sourceSize_(SourceSize(module_->path())),
      limit_(GroupFileLimit(sourceSize_)) {}

// Builds the list for a kind once and returns the stored one afterwards. Callers may keep
// references to it and pointers to its contents for as long as this object lives, because the
// filled slot is never changed.
const std::vector<IconGroup>& ModuleGroups::groups(GroupKind kind) const {
    std::optional<std::vector<IconGroup>>& slot = groups_[KindIndex(kind)];
    if (slot) {
        return *slot;
    }
    slot.emplace();
    ImageCache images(*module_, kind);
    // Directories by where they lie: names that share one share its content.
    std::map<std::pair<size_t, size_t>, std::shared_ptr<const GroupContent>> read;
    size_t entriesRead = 0;
    const std::vector<winres::ResourceName> names = module_->enumNames(GroupType(kind));
    for (size_t index = 0; index < names.size(); ++index) {
        const winres::ResourceName& name = names[index];
        auto location = module_->find(GroupType(kind), name);
        if (!location) {
            continue;
        }
        // Offset and size together identify a directory. Two names pointing at the same bytes get
        // the same GroupContent, and only the first of them counts towards the entry limit.
        const std::pair<size_t, size_t> where{location->offset, location->size};
        auto known = read.find(where);
        if (known == read.end()) {
            auto members = ParseGroupDirectory(module_->data(*location), kind);
            // entriesRead never exceeds the maximum, so the subtraction cannot wrap. A directory
            // that is too large is skipped and the loop goes on: with 576 entries left, one of
            // 1,000 is left out and a later one of 500 is still taken.
            if (!members || members->size() > kMaxGroupEntriesRead - entriesRead) {
                continue;
            }
            entriesRead += members->size();
            known = read.emplace(where, MakeContent(kind, *members, images)).first;
        }
        // The index is the position among all names, including those skipped, so nameIndex rises
        // through the list but may have gaps. FileGroups::extractedPlace relies on that order.
        slot->push_back({kind, name, index, known->second});
    }
    return *slot;
}

const std::vector<const GroupContent*>& ModuleGroups::contentsNaming(GroupKind kind,
                                                                     uint16_t imageId) const {
    auto& naming = naming_[KindIndex(kind)];
    if (!naming) {
        naming.emplace();
        std::unordered_map<const GroupContent*, bool> seen;
        for (const IconGroup& group : groups(kind)) {
            // Groups that share a content are indexed once. As ids has no repeats either, no list
            // under an identifier holds the same content twice.
            if (seen.emplace(group.content.get(), true).second) {
                // These raw pointers stay valid because the cached groups own their contents.
                for (uint16_t id : group.content->ids) {
                    (*naming)[id].push_back(group.content.get());
                }
            }
        }
    }
    static const std::vector<const GroupContent*> kNone;
    auto it = naming->find(imageId);
    return it != naming->end() ? it->second : kNone;
}

// Goes from the contents back to the groups, so every name that shares a matching directory is
// reported, in ascending position.
std::vector<size_t> ModuleGroups::holding(GroupKind kind, uint16_t imageId) const {
    std::vector<size_t> positions;
    const std::vector<const GroupContent*>& naming = contentsNaming(kind, imageId);
    if (naming.empty()) {
        return positions;
    }
    const std::unordered_set<const GroupContent*> named(naming.begin(), naming.end());
    const std::vector<IconGroup>& all = groups(kind);
    for (size_t i = 0; i < all.size(); ++i) {
        if (named.contains(all[i].content.get())) {
            positions.push_back(i);
        }
    }
    return positions;
}

GroupFile ModuleGroups::file(const IconGroup& group) const {
    // Handing over module_ as the source keeps the blocks readable even after this ModuleGroups is
    // gone.
    return GroupFile(module_, group.content, limit_, sourceSize_);
}

// --- Cursor files --------------------------------------------------------------

std::vector<uint8_t> BuildFileOfBlocks(uint16_t type, const std::vector<CursorFileImage>& images) {
    // The count field of the file header has 16 bits, so 65,535 images is the most it can state.
    if (images.empty() || images.size() > 0xFFFF) {
        return {};
    }
    // Any type other than the cursor type is built as an icon file.
    const bool cursor = type == kCursorFileType;
    std::vector<GroupFileImage> blocks;
    blocks.reserve(images.size());
    for (const CursorFileImage& image : images) {
        blocks.push_back({cursor ? CursorFields(image.block, image.hotspotX, image.hotspotY)
                                 : ImageFields(image.block),
                          image.block});
    }
    auto content = ContentOfBlocks(cursor ? GroupKind::Cursor : GroupKind::Icon, std::move(blocks));
    if (content->size > UINT32_MAX) {
        return {};
    }
    // No source has to be kept, since bytes() copies the caller's blocks before this statement
    // ends. The limit equals the file's own size, so the check in writable() passes.
    return GroupFile(nullptr, content, content->size, content->size).bytes();
}

std::vector<uint8_t> BuildCursorFile(const std::vector<CursorFileImage>& images) {
    return BuildFileOfBlocks(kCursorFileType, images);
}

// --- Groups of a file ----------------------------------------------------------

namespace {

std::optional<SourceGroup> IconFileGroup(const std::string& path) {
    auto read = ReadIconFileIndex(path);
    if (!read || read.value()->images.empty() || read.value()->images.size() > 0xFFFF) {
        return std::nullopt;
    }
    const std::unique_ptr<IconFileIndex>& index = read.value();
    // The directory entries' first eight bytes as they stand, the blocks
    // exactly as stored.
    pix::ByteReader source(index->file->bytes());
    std::vector<GroupFileImage> images;
    images.reserve(index->images.size());
    for (size_t i = 0; i < index->images.size(); ++i) {
        // Entry i starts after the header and i entries of 16 bytes, so the third one is at 6 + 32
        // = 38. Only its first eight bytes are taken: the length and offset that follow are
        // written anew, because the blocks are laid back to back.
        auto fields = source.slice(kIconDirectoryHeaderSize + i * kIconDirectoryEntrySize, 8);
        if (!fields) {
            return std::nullopt;
        }
        GroupFileImage image;
        std::copy(fields->bytes().begin(), fields->bytes().end(), image.fields.begin());
        image.block = index->block(i);
        images.push_back(image);
    }
    const uint64_t size = index->file->size();
    // The GroupFile shares ownership of the opened file, which outlives the index that is
    // discarded on return. Entries pointing at one block each get a copy of it, so the result can
    // outgrow its source and is held to the same limit as a module's group.
    return SourceGroup{GroupKind::Icon,
                       {},
                       GroupFile(index->file, ContentOfBlocks(GroupKind::Icon, std::move(images)),
                                 GroupFileLimit(size), size)};
}

// Unlike IconFileGroup, this makes the entry fields anew from each image's header and the hot spot
// in the index, and does not copy the stored ones.
std::optional<SourceGroup> CursorFileGroup(const std::string& path) {
    auto index = ReadCursorFileIndex(path);
    if (!index || index->images.empty() || index->images.size() > 0xFFFF) {
        return std::nullopt;
    }
    std::vector<GroupFileImage> images;
    images.reserve(index->images.size());
    for (size_t i = 0; i < index->images.size(); ++i) {
        images.push_back(
            {CursorFields(index->block(i), index->images[i].hotspotX, index->images[i].hotspotY),
             index->block(i)});
    }
    const uint64_t size = index->file->size();
    return SourceGroup{GroupKind::Cursor,
                       {},
                       GroupFile(index->file, ContentOfBlocks(GroupKind::Cursor, std::move(images)),
                                 GroupFileLimit(size), size)};
}

}  // namespace

// The file is tried as a module first, and cursorFile matters only if that fails. An object
// returned from here has either module_ or whole_ set, never both; the other methods depend on it
// when they test one and then use the other.
std::unique_ptr<FileGroups> FileGroups::open(const std::string& path, bool cursorFile) {
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<FileGroups> groups(new FileGroups());
    groups->path_ = path;
    if (auto module = winres::Module::open(path)) {
        groups->module_ = std::make_unique<ModuleGroups>(std::move(module.value()));
        return groups;
    }
    groups->whole_ = cursorFile ? CursorFileGroup(path) : IconFileGroup(path);
    if (!groups->whole_) {
        return nullptr;
    }
    return groups;
}

// Translates an icon number of the shell's extraction into a position in groups(Icon). Nullopt for
// a whole file, for a number out of range and for a group that was left out of the list.
std::optional<FileGroups::Place> FileGroups::extractedPlace(int number) const {
    if (!module_) {
        return std::nullopt;
    }
    if (!extracted_) {
        extracted_ = gfx::ExtractIconBlocks(module_->module());
    }
    if (number < 0 || static_cast<size_t>(number) >= extracted_->size()) {
        return std::nullopt;
    }
    // The group whose image the shell's extraction made its icon number from,
    // by its position among the module's RT_GROUP_ICON names; the groups keep
    // that order.
    const size_t nameIndex = (*extracted_)[static_cast<size_t>(number)].groupIndex;
    const std::vector<IconGroup>& icons = module_->groups(GroupKind::Icon);
    // The list is sorted by nameIndex, but positions and name indices differ once a group was
    // skipped. With name indices 0 and 2 left, a search for 1 stops at 2, and the comparison below
    // rejects it.
    auto it = std::lower_bound(
        icons.begin(), icons.end(), nameIndex,
        [](const IconGroup& group, size_t index) { return group.nameIndex < index; });
    if (it == icons.end() || it->nameIndex != nameIndex) {
        return std::nullopt;
    }
    return Place{GroupKind::Icon, static_cast<size_t>(it - icons.begin())};
}

std::vector<FileGroups::Place> FileGroups::placesOfEntry(int number, int kind) const {
    std::vector<Place> places;
    for (const EntryPlace& found : placesOfEntries({{number, kind}})) {
        places.push_back(found.place);
    }
    return places;
}

std::vector<FileGroups::EntryPlace> FileGroups::placesOfEntries(
    const std::vector<std::pair<int, int>>& entries) const {
    std::vector<EntryPlace> found;
    if (entries.empty()) {
        return found;
    }
    if (whole_) {
        // A whole file has a single group that holds all its images, so the first entry stands for
        // them all, whatever the numbers and kinds say.
        found.push_back({0, Place{whole_->kind, 0}});
        return found;
    }
    // The first entry that names each distinct directory, found through the
    // images' index, so that many entries and many groups cost their sum.
    std::unordered_map<const GroupContent*, size_t> firstEntry;
    // Kept by place and not by content: the extraction chose one particular group, and other names
    // sharing its directory must not be reported for it.
    std::map<Place, size_t> extracted;
    for (size_t e = 0; e < entries.size(); ++e) {
        const auto [number, kind] = entries[e];
        if (kind == kShellExtractionKind) {
            if (auto place = extractedPlace(number)) {
                // Entries are visited in ascending order and try_emplace keeps what is there, so
                // the earliest entry wins. The same holds for firstEntry below.
                extracted.try_emplace(*place, e);
            }
            continue;
        }
        // Every kind besides the cursor image and the shell extraction is looked up among the icon
        // groups.
        const GroupKind groupKind = kind == kCursorImageKind ? GroupKind::Cursor : GroupKind::Icon;
        for (const GroupContent* content :
             module_->contentsNaming(groupKind, static_cast<uint16_t>(number))) {
            firstEntry.try_emplace(content, e);
        }
    }
    for (GroupKind kind : {GroupKind::Icon, GroupKind::Cursor}) {
        const std::vector<IconGroup>& groups = module_->groups(kind);
        for (size_t i = 0; i < groups.size(); ++i) {
            auto it = firstEntry.find(groups[i].content.get());
            std::optional<size_t> first;
            if (it != firstEntry.end() && it->second < entries.size()) {
                first = it->second;
            }
            if (auto shell = extracted.find(Place{kind, i}); shell != extracted.end()) {
                // A group can be reached both by an image it names and by an extracted icon. If
                // entry 4 names its image and entry 2 is the icon made from it, it is listed under
                // 2.
                first = std::min(first.value_or(shell->second), shell->second);
            }
            if (first) {
                found.push_back({*first, Place{kind, i}});
            }
        }
    }
    // Groups were collected icons first and in module order, and a stable sort keeps that order
    // among groups with the same entry. If entry 0 leads to group 2 and entry 1 to group 0, group
    // 2 comes first.
    std::stable_sort(found.begin(), found.end(),
                     [](const EntryPlace& a, const EntryPlace& b) { return a.entry < b.entry; });
    return found;
}

// The place must come from this object, as the position is not checked against the list. For a
// whole file the place is ignored.
SourceGroup FileGroups::group(const Place& place) const {
    if (whole_) {
        return *whole_;
    }
    const IconGroup& group = module_->groups(place.kind)[place.position];
    return SourceGroup{place.kind, GroupLabel(group.name), module_->file(group)};
}

std::vector<SourceGroup> FileGroups::ofEntry(int number, int kind) const {
    std::vector<SourceGroup> groups;
    for (const Place& place : placesOfEntry(number, kind)) {
        groups.push_back(group(place));
    }
    return groups;
}

std::vector<SourceGroup> FileGroups::all() const {
    std::vector<SourceGroup> groups;
    if (whole_) {
        groups.push_back(*whole_);
        return groups;
    }
    for (GroupKind kind : {GroupKind::Icon, GroupKind::Cursor}) {
        for (size_t i = 0; i < module_->groups(kind).size(); ++i) {
            groups.push_back(group(Place{kind, i}));
        }
    }
    return groups;
}

std::vector<SourceGroup> GroupsOfEntry(const std::string& path, int number, int kind,
                                       bool /*withFiles*/) {
    // The FileGroups is destroyed on return, but the results stay usable because each GroupFile
    // shares ownership of its source and content.
    auto groups = FileGroups::open(path, kind == kCursorImageKind);
    return groups ? groups->ofEntry(number, kind) : std::vector<SourceGroup>{};
}

std::vector<SourceGroup> GroupsOfFile(const std::string& path) {
    // Without an entry to tell the kind, the file name decides whether a file that is not a module
    // is read as a cursor file.
    auto groups = FileGroups::open(path, IsCursorFileName(path));
    return groups ? groups->all() : std::vector<SourceGroup>{};
}

}  // namespace icons
