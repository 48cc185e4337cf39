/*
 * Turns item-ID lists into objects of the desktop, Computer or the file system, and file paths
 * back into lists. Resolve serves the queries for binding, names, attributes and paths: it starts
 * at a folder's location and lets StepInto apply one item after another, which gives a location, a
 * folder flag and the last item. Sorting takes another way: CompareIDs and the precomputed keys
 * read the items without any location, and the two must agree on the order. The enumerations
 * encode items in the form StepInto accepts, so a change to what an item stores has to be made on
 * both sides.
 */
#include "platform/shell/Namespace.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <optional>
#include <vector>

#include "base/ErrorText.h"
#include "platform/paths/Paths.h"
#include "platform/shell/Drives.h"
#include "platform/shell/FileSystem.h"
#include "platform/shell/ShellLanguage.h"
#include "platform/shell/UserFolders.h"
#include "platform/ui/QtText.h"

namespace platform {

namespace {

using Items = std::vector<ItemRef>;

bool IsFolderKind(ItemKind kind) {
    return kind == ItemKind::Computer || kind == ItemKind::Drive ||
           kind == ItemKind::DesktopFolder || kind == ItemKind::Folder;
}

// What a list names when read from a folder: the object's location and the
// last item (none when the list is empty and names the folder itself).
struct Resolved {
    ShellLocation location;
    bool isFolder = true;
    std::optional<ItemData> last;
};

// One step down from a folder's location through one item; false when the
// item cannot lie in such a folder.
bool StepInto(ShellLocation& location, const ItemData& item) {
    // The parent's kind decides which items may follow, and location changes only when the step
    // succeeds. From the desktop, Computer, Drive "/mnt/usb" and Folder "docs" lead to Computer,
    // then "/mnt/usb", then "/mnt/usb/docs".
    switch (location.kind) {
        case ShellLocation::Kind::Desktop:
            if (item.kind == ItemKind::Computer) {
                location = {ShellLocation::Kind::Computer, {}};
                return true;
            }
            if ((item.kind == ItemKind::DesktopFolder || item.kind == ItemKind::DesktopFile) &&
                IsFileSystemPath(item.name)) {
                // Desktop items carry a whole path, which becomes the location as it stands; the
                // desktop location has no path to join a bare name to.
                location = {ShellLocation::Kind::FileSystem, std::string(item.name)};
                return true;
            }
            return false;
        case ShellLocation::Kind::Computer:
            if (item.kind == ItemKind::Drive && IsFileSystemPath(item.name)) {
                location = {ShellLocation::Kind::FileSystem, std::string(item.name)};
                return true;
            }
            return false;
        case ShellLocation::Kind::FileSystem:
            // Below this point an item holds a single name. The component test keeps a name such
            // as ".." from moving the location out of its parent.
            if ((item.kind == ItemKind::Folder || item.kind == ItemKind::File) &&
                IsPathComponent(item.name)) {
                location.path = JoinPath(location.path, item.name);
                return true;
            }
            return false;
    }
    return false;
}

// Applies the items in order and gives up at the first that does not fit. With no items the result
// is base itself, marked as a folder and without a last item.
std::optional<Resolved> Resolve(const ShellLocation& base, const Items& items) {
    Resolved resolved{base, true, std::nullopt};
    for (const ItemRef& item : items) {
        // Nothing can lie below a file, so a list of Folder, File, Folder fails at its third item.
        if (!resolved.isFolder || !StepInto(resolved.location, item.data)) {
            return std::nullopt;
        }
        // The flag comes from the kind stored in the item, not from the disk, so it can be out of
        // date; BindToObject checks the disk for that reason.
        resolved.isFolder = IsFolderKind(item.data.kind);
        resolved.last = item.data;
    }
    return resolved;
}

std::optional<Resolved> Resolve(const ShellLocation& base, LPCITEMIDLIST pidl) {
    auto items = ReadItems(pidl);
    if (!items) {
        return std::nullopt;
    }
    return Resolve(base, *items);
}

// The display name of an item, and where it lies in the list when it is
// stored there (the file name part of a stored path).
struct ItemName {
    std::string_view text;
    std::optional<size_t> offset;
};

// For stored names the text is a view into item's name and must not outlive it. A missing offset
// means the text is not in the list, and GetDisplayNameOf then has to copy it.
ItemName DisplayNameOfItem(const ItemData& item) {
    switch (item.kind) {
        case ItemKind::Computer:
            return {kComputerName, std::nullopt};
        case ItemKind::Drive:
        case ItemKind::DesktopFolder:
        case ItemKind::DesktopFile: {
            if (IsRootPath(item.name)) {
                return {RootDriveName(), std::nullopt};
            }
            std::string_view name = FileNameOf(item.name);
            // The file name is the tail of the stored path, so its offset is the path's own plus
            // the length before it: for "/srv/data" that is 9 - 4 = 5 bytes further on.
            return {name, item.nameOffset + (item.name.size() - name.size())};
        }
        case ItemKind::Folder:
        case ItemKind::File:
            return {item.name, item.nameOffset};
    }
    return {};
}

// Used for the empty list, where there is no last item to take a name from.
std::string DisplayNameOfLocation(const ShellLocation& location) {
    switch (location.kind) {
        case ShellLocation::Kind::Desktop:
            return std::string(kDesktopName);
        case ShellLocation::Kind::Computer:
            return std::string(kComputerName);
        case ShellLocation::Kind::FileSystem:
            return IsRootPath(location.path) ? std::string(RootDriveName())
                                             : std::string(FileNameOf(location.path));
    }
    return {};
}

// The desktop is given as a real directory: the user's desktop directory, or the home folder when
// there is none.
std::string ParsingNameOfLocation(const ShellLocation& location) {
    switch (location.kind) {
        case ShellLocation::Kind::Desktop:
            return DesktopDirectory().value_or(HomeFolder());
        case ShellLocation::Kind::Computer:
            return std::string(kComputerName);
        case ShellLocation::Kind::FileSystem:
            return location.path;
    }
    return {};
}

// Clears both text fields, so that a reused record keeps no name from an earlier call.
void SetStrRetOffset(STRRET& name, size_t offset) {
    name.uType = STRRET_OFFSET;
    name.uOffset = static_cast<uint32_t>(offset);
    name.pOleStr.clear();
    name.cStr.fill('\0');
}

// An enumeration over a list made up front (the desktop and Computer are small).
class PreparedEnum final : public EnumIDList {
public:
    explicit PreparedEnum(std::vector<std::vector<uint8_t>> items) : items_(std::move(items)) {}

    // Null means the end to the caller, so an item for which no list can be made is passed over
    // instead of returned. The index moves on before the attempt, which keeps such an item from
    // being tried again.
    LPITEMIDLIST Next() override {
        while (next_ < items_.size()) {
            const auto& item = items_[next_++];
            if (LPITEMIDLIST list = CreateIdList(std::span(&item, 1))) {
                return list;
            }
        }
        return nullptr;
    }

private:
    std::vector<std::vector<uint8_t>> items_;
    size_t next_ = 0;
};

// The hidden test comes first and holds for folders and files alike: ".config" is refused with
// SHCONTF_FOLDERS alone and accepted when SHCONTF_INCLUDEHIDDEN is added.
bool Wanted(uint32_t flags, bool isFolder, std::string_view name) {
    if (IsHiddenName(name) && !(flags & SHCONTF_INCLUDEHIDDEN)) {
        return false;
    }
    return isFolder ? (flags & SHCONTF_FOLDERS) != 0 : (flags & SHCONTF_NONFOLDERS) != 0;
}

// A file-system folder, read one entry at a time as the caller asks.
class FolderEnum final : public EnumIDList {
public:
    FolderEnum(std::unique_ptr<FolderReader> reader, uint32_t flags)
        : reader_(std::move(reader)), flags_(flags) {}

    // One call may use up many entries, because it reads on until one passes the filter and gives
    // a list. Entries passed over are not seen again.
    LPITEMIDLIST Next() override {
        while (auto entry = reader_->next()) {
            if (!Wanted(flags_, entry->isFolder, entry->name)) {
                continue;
            }
            // The bare name is enough, since the list is relative to the folder being read.
            auto item =
                EncodeItem(entry->isFolder ? ItemKind::Folder : ItemKind::File, entry->name);
            if (LPITEMIDLIST list = CreateIdList(std::span(&item, 1))) {
                return list;
            }
        }
        return nullptr;
    }

private:
    std::unique_ptr<FolderReader> reader_;
    uint32_t flags_;
};

std::unique_ptr<EnumIDList> EnumDesktop(uint32_t flags) {
    std::vector<std::vector<uint8_t>> items;
    if (flags & SHCONTF_FOLDERS) {
        // Computer and the home folder do not go through Wanted, so the hidden-name rule does not
        // apply to them. They are added before the directory's entries to keep them at the front.
        items.push_back(EncodeItem(ItemKind::Computer, {}));
        std::string home = HomeFolder();
        if (IsFolderPath(home)) {
            items.push_back(EncodeItem(ItemKind::DesktopFolder, home));
        }
    }
    if (auto desktop = DesktopDirectory()) {
        FolderReader reader(*desktop);
        while (auto entry = reader.next()) {
            if (Wanted(flags, entry->isFolder, entry->name)) {
                auto kind = entry->isFolder ? ItemKind::DesktopFolder : ItemKind::DesktopFile;
                // Stored with its full path, because StepInto takes a desktop item's name as the
                // complete location.
                items.push_back(EncodeItem(kind, JoinPath(*desktop, entry->name)));
            }
        }
    }
    return std::make_unique<PreparedEnum>(std::move(items));
}

std::unique_ptr<EnumIDList> EnumComputer(uint32_t flags) {
    std::vector<std::vector<uint8_t>> items;
    // Drives count as folders, so a request for non-folders alone gives an empty enumeration, not
    // a null one.
    if (flags & SHCONTF_FOLDERS) {
        for (const std::string& root : DriveRoots()) {
            items.push_back(EncodeItem(ItemKind::Drive, root));
        }
    }
    return std::make_unique<PreparedEnum>(std::move(items));
}

void SetError(ShellError* error, int code) {
    if (error) {
        error->code = code;
        error->text = pix::ErrnoText(code, ShellGermanTexts());
    }
}

// The folder and file-system bits are set whether wanted or not, and the caller masks them. Only
// the subfolder bit depends on wanted, because finding it can mean reading the disk.
uint32_t AttributesOf(const Resolved& object, uint32_t wanted) {
    uint32_t attributes = 0;
    if (object.isFolder) {
        attributes |= SFGAO_FOLDER;
    }
    bool fileSystem = object.location.kind == ShellLocation::Kind::FileSystem;
    if (fileSystem) {
        attributes |= SFGAO_FILESYSTEM;
    }
    // The cheap tests stand before the disk read. Folders outside the file system, the desktop and
    // Computer, get the bit without any lookup.
    if ((wanted & SFGAO_HASSUBFOLDER) && object.isFolder &&
        (!fileSystem || FolderHasSubfolder(object.location.path))) {
        attributes |= SFGAO_HASSUBFOLDER;
    }
    return attributes;
}

// Natural order without regard to case, as the desktop's file managers sort.
// The C locale's collator compares code points and ignores the numeric mode,
// so a program started without a locale sorts with the neutral English rules.
const QCollator& NameCollator() {
    // Each thread builds its collator on first use and keeps it, so a later change of the default
    // locale does not reach it. Direct comparisons and sort keys share it, as keys can be compared
    // only when they come from equally configured collators.
    thread_local QCollator collator = [] {
        QLocale locale;
        if (locale.language() == QLocale::C) {
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        }
        QCollator made(locale);
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return collator;
}

// Names equal but for case ("a" and "A" may both exist here) still need one
// order: their bytes give it.
int NaturalCompare(std::string_view a, std::string_view b) {
    int order = NameCollator().compare(ToQString(a), ToQString(b));
    if (order != 0) {
        return order;
    }
    // For "a" and "A" the collator gives 0, and the bytes 0x61 and 0x41 then put "A" first.
    return a.compare(b);
}

int CompareFolderFirst(bool folderA, bool folderB) {
    if (folderA != folderB) {
        return folderA ? -1 : 1;
    }
    return 0;
}

// Looks at the folder flag and the display name, nothing else: a folder "z" comes before a file
// "a". CompareIDListKeys repeats these steps on stored keys, so change both together.
int CompareItems(const ItemData& a, const ItemData& b) {
    if (int order = CompareFolderFirst(IsFolderKind(a.kind), IsFolderKind(b.kind))) {
        return order;
    }
    return NaturalCompare(DisplayNameOfItem(a).text, DisplayNameOfItem(b).text);
}

// Reduces a comparison result to -1, 0 or 1: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

int SizeOrder(size_t a, size_t b) {
    return Sign(static_cast<int>(a) - static_cast<int>(b));
}

// The items of path after the drive root that holds it.
std::optional<std::vector<std::string>> ComponentsAfter(std::string_view root,
                                                        std::string_view path) {
    std::vector<std::string> components;
    // root must be a prefix of path. With root "/mnt/usb", the path "/mnt/usb/a//b/./c" leaves
    // "/a//b/./c" and yields a, b and c, as empty parts and "." are dropped.
    std::string_view rest = path.substr(root.size());
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (!IsPathComponent(part)) {
            return std::nullopt;  // ".." would leave the drive's folder
        }
        components.emplace_back(part);
    }
    return components;
}

bool IsUnder(std::string_view path, std::string_view root) {
    if (IsRootPath(root)) {
        return true;
    }
    // The character after the prefix must be a slash or the end; otherwise "/mnt/usb2" would count
    // as lying in "/mnt/usb".
    return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

ShellFolder::ShellFolder(ShellLocation location) : location_(std::move(location)) {}

std::unique_ptr<EnumIDList> ShellFolder::EnumObjects(uint32_t flags, ShellError* error) const {
    switch (location_.kind) {
        case ShellLocation::Kind::Desktop:
            return EnumDesktop(flags);
        case ShellLocation::Kind::Computer:
            return EnumComputer(flags);
        case ShellLocation::Kind::FileSystem:
            break;
    }
    // The folder is opened here, not at the first Next, so that a failure reaches the caller as an
    // error and does not look like an empty folder.
    auto reader = std::make_unique<FolderReader>(location_.path);
    if (!reader->ok()) {
        SetError(error, reader->error());
        return nullptr;
    }
    return std::make_unique<FolderEnum>(std::move(reader), flags);
}

std::shared_ptr<ShellFolder> ShellFolder::BindToObject(LPCITEMIDLIST pidl,
                                                       ShellError* error) const {
    auto object = Resolve(location_, pidl);
    if (!object || !object->isFolder) {
        // A list that resolves to a file gives ENOTDIR; one that does not resolve at all gives
        // EINVAL.
        SetError(error, object ? ENOTDIR : EINVAL);
        return nullptr;
    }
    if (object->location.kind == ShellLocation::Kind::FileSystem) {
        // The list may be older than the disk: what its last item calls a folder can have been
        // removed or replaced by a file since.
        auto st = StatFollowing(object->location.path);
        if (!st || !S_ISDIR(st->st_mode)) {
            // Without a stat result the reason is read from errno, so no other call may come
            // between the stat and this line.
            SetError(error, st ? ENOTDIR : errno);
            return nullptr;
        }
    }
    return std::make_shared<ShellFolder>(object->location);
}

bool ShellFolder::GetDisplayNameOf(LPCITEMIDLIST pidl, uint32_t flags, STRRET& name) const {
    auto object = Resolve(location_, pidl);
    if (!object) {
        return false;
    }
    bool forParsing = (flags & SHGDN_FORPARSING) != 0;
    bool inFolder = (flags & SHGDN_INFOLDER) != 0;
    // The empty list names this folder itself, so the name comes from the location and
    // SHGDN_INFOLDER makes no difference.
    if (!object->last) {
        SetStrRetText(name, forParsing ? ParsingNameOfLocation(object->location)
                                       : DisplayNameOfLocation(object->location));
        return true;
    }
    // Only the full parsing name needs the whole location. With SHGDN_INFOLDER added, the item's
    // own name below serves for parsing as well as for display.
    if (forParsing && !inFolder) {
        SetStrRetText(name, ParsingNameOfLocation(object->location));
        return true;
    }
    ItemName itemName = DisplayNameOfItem(*object->last);
    // The offset counts from the start of pidl, so the caller must read the name out of the same
    // list it passed in. Names made up by the namespace, such as the root drive's, are copied as
    // text.
    if (itemName.offset) {
        SetStrRetOffset(name, *itemName.offset);
    } else {
        SetStrRetText(name, itemName.text);
    }
    return true;
}

bool ShellFolder::GetAttributesOf(std::span<const LPCITEMIDLIST> pidls,
                                  uint32_t& attributes) const {
    uint32_t common = attributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER);
    for (LPCITEMIDLIST pidl : pidls) {
        auto object = Resolve(location_, pidl);
        if (!object) {
            // The caller's attributes are still unchanged here, because the result is written
            // after the loop.
            return false;
        }
        // Passing common, not the original request, saves reads: once one object lacks the
        // subfolder bit, later folders are not searched for it. Asking for folder and subfolder
        // over a file and then a folder drops to 0 at the file.
        common &= AttributesOf(*object, common);
    }
    attributes = common;
    return true;
}

// Works on the items alone, without location_ or the disk, which is what lets sort keys stand
// apart from a folder.
int ShellFolder::CompareIDs(int /*column*/, LPCITEMIDLIST a, LPCITEMIDLIST b) const {
    auto itemsA = ReadItems(a);
    auto itemsB = ReadItems(b);
    if (!itemsA || !itemsB) {
        // A damaged list sorts before a readable one (0 - 1 = -1), and two damaged lists are
        // equal, so sorting still has a defined order for them.
        return Sign(static_cast<int>(itemsA.has_value()) - static_cast<int>(itemsB.has_value()));
    }
    size_t common = std::min(itemsA->size(), itemsB->size());
    for (size_t i = 0; i < common; ++i) {
        if (int order = CompareItems((*itemsA)[i].data, (*itemsB)[i].data)) {
            return Sign(order);
        }
    }
    return SizeOrder(itemsA->size(), itemsB->size());
}

IDListSortKey::IDListSortKey(LPCITEMIDLIST pidl) {
    auto items = ReadItems(pidl);
    if (!items) {
        return;
    }
    // Set only after the items could be read. An empty list is therefore valid with no items, and
    // sorts after damaged lists but before longer ones.
    valid_ = true;
    items_.reserve(items->size());
    for (const ItemRef& item : *items) {
        std::string_view name = DisplayNameOfItem(item.data).text;
        // The name is copied, so the key does not depend on pidl staying alive.
        items_.push_back({IsFolderKind(item.data.kind), NameCollator().sortKey(ToQString(name)),
                          std::string(name)});
    }
}

int CompareIDListKeys(const IDListSortKey& a, const IDListSortKey& b) {
    if (!a.valid_ || !b.valid_) {
        return Sign(static_cast<int>(a.valid_) - static_cast<int>(b.valid_));
    }
    size_t common = std::min(a.items_.size(), b.items_.size());
    for (size_t i = 0; i < common; ++i) {
        const IDListSortKey::Item& itemA = a.items_[i];
        const IDListSortKey::Item& itemB = b.items_[i];
        int order = CompareFolderFirst(itemA.folder, itemB.folder);
        // Folder flag, collation, then bytes: the same sequence as CompareItems and
        // NaturalCompare. The bytes decide only between names the collator holds equal.
        if (order == 0) {
            order = itemA.collation.compare(itemB.collation);
        }
        if (order == 0) {
            order = itemA.name.compare(itemB.name);
        }
        if (order != 0) {
            return Sign(order);
        }
    }
    return SizeOrder(a.items_.size(), b.items_.size());
}

std::shared_ptr<ShellFolder> SHGetDesktopFolder() {
    return std::make_shared<ShellFolder>(ShellLocation{});
}

LPITEMIDLIST SHGetSpecialFolderLocation(int csidl) {
    if (csidl == CSIDL_DESKTOP) {
        // The empty list stands for the desktop, the root from which absolute lists are read.
        return CreateIdList({});
    }
    if (csidl == CSIDL_DRIVES) {
        auto item = EncodeItem(ItemKind::Computer, {});
        return CreateIdList(std::span(&item, 1));
    }
    return nullptr;
}

bool SHGetPathFromIDListA(LPCITEMIDLIST pidl, std::string& path) {
    // Worked out from the items without looking at the disk, so success does not mean the path
    // still exists. path is written only on success.
    auto object = Resolve(ShellLocation{}, pidl);
    if (!object || object->location.kind != ShellLocation::Kind::FileSystem) {
        return false;
    }
    path = object->location.path;
    return true;
}

LPITEMIDLIST ILCreateFromPathA(std::string_view path) {
    std::string full(path);
    if (!IsFileSystemPath(full) || !StatLink(full)) {
        return nullptr;
    }
    // The drive is the longest drive root the path lies in ("/" at least).
    std::string drive = "/";
    // With drives "/" and "/media/usb", the path "/media/usb/docs/a.txt" lies in both and the
    // longer root wins. The list then holds Computer, Drive "/media/usb", Folder "docs" and File
    // "a.txt".
    for (const std::string& root : DriveRoots()) {
        if (IsUnder(full, root) && root.size() > drive.size()) {
            drive = root;
        }
    }
    auto components = ComponentsAfter(drive, full);
    if (!components) {
        return nullptr;
    }
    std::vector<std::vector<uint8_t>> items;
    items.push_back(EncodeItem(ItemKind::Computer, {}));
    items.push_back(EncodeItem(ItemKind::Drive, drive));
    std::string walked = drive;
    for (size_t i = 0; i < components->size(); ++i) {
        walked = JoinPath(walked, (*components)[i]);
        bool last = i + 1 == components->size();
        // A part with more parts after it must be a folder, so only the last one is looked up. A
        // path equal to the drive root has no parts, and its list ends with the Drive item.
        bool folder = !last || IsFolderPath(walked);
        items.push_back(EncodeItem(folder ? ItemKind::Folder : ItemKind::File, (*components)[i]));
    }
    return CreateIdList(items);
}

bool DescribeIdList(LPCITEMIDLIST pidl, ShellObject& object) {
    return DescribeObject(ShellFolder(ShellLocation{}), pidl, object);
}

// Fills object only when the list resolves; on false it keeps its earlier contents.
bool DescribeObject(const ShellFolder& folder, LPCITEMIDLIST pidl, ShellObject& object) {
    auto resolved = Resolve(folder.location(), pidl);
    if (!resolved) {
        return false;
    }
    object.location = resolved->location;
    object.isFolder = resolved->isFolder;
    // Only the last item tells a drive from another folder, since the location keeps nothing but
    // the path. The empty list therefore leaves this false.
    object.isDrive = resolved->last && resolved->last->kind == ItemKind::Drive;
    object.displayName = resolved->last ? std::string(DisplayNameOfItem(*resolved->last).text)
                                        : DisplayNameOfLocation(resolved->location);
    return true;
}

}  // namespace platform
