#pragma once

// The shell namespace of this desktop. The desktop (the empty item-ID list)
// holds, in this order, Computer, the user's home folder, and the folders and
// files of the user's desktop directory (xdg-user-dir DESKTOP) when there is
// one. Computer holds the drives: "/" and the mounted volumes (Drives.h).
// Everything below a drive, the home folder or a desktop folder is the file
// system.
//
// Parsing names of file-system objects are absolute paths; display names are
// file names ("/" shows as "Dateisystem" or "File System"). Symbolic links to folders are
// folders; nothing here follows a folder's contents on its own, so a link loop
// can only be walked one level per request.

#include <QCollatorSortKey>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell/Drives.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/ShellTypes.h"

namespace platform {

// The names the namespace gives to its own objects.
inline constexpr std::string_view kDesktopName = "Desktop";
inline constexpr std::string_view kComputerName = "Computer";

// Why a shell call failed: the system's error number and its text in the
// shell's language.
struct ShellError {
    int code = 0;
    std::string text;
};

// Where an object lies: the desktop, Computer, or a file-system path.
struct ShellLocation {
    enum class Kind { Desktop, Computer, FileSystem };
    Kind kind = Kind::Desktop;
    std::string path;  // FileSystem only
};

// An enumeration of a folder's objects (IEnumIDList).
class EnumIDList {
public:
    virtual ~EnumIDList() = default;
    // The next object's relative item-ID list, which the caller frees with the
    // shell allocator; null when there are no more.
    virtual LPITEMIDLIST Next() = 0;
};

// A folder of the namespace (IShellFolder). Lists passed to a folder are
// relative to it and may hold several items (the desktop takes absolute lists).
class ShellFolder {
public:
    explicit ShellFolder(ShellLocation location);

    const ShellLocation& location() const { return location_; }

    // The folder's objects with the SHCONTF flags: folders, non-folders, and
    // hidden objects (names starting with a dot) only with
    // SHCONTF_INCLUDEHIDDEN. Null, with the reason, when the folder cannot be
    // read.
    std::unique_ptr<EnumIDList> EnumObjects(uint32_t flags, ShellError* error = nullptr) const;

    // The folder named by pidl; the empty list gives this folder again. Null,
    // with the reason, when pidl names no folder or the folder is not there.
    std::shared_ptr<ShellFolder> BindToObject(LPCITEMIDLIST pidl,
                                              ShellError* error = nullptr) const;

    // The object's name for the SHGDN flags: SHGDN_NORMAL the display name,
    // SHGDN_FORPARSING the absolute path (or the namespace's own name for the
    // desktop and Computer), with SHGDN_INFOLDER only the object's own name.
    // Names stored in the list come back as STRRET_OFFSET into pidl, others as
    // STRRET_CSTR, or STRRET_WSTR when longer than the fixed buffer. False when
    // pidl names nothing here.
    bool GetDisplayNameOf(LPCITEMIDLIST pidl, uint32_t flags, STRRET& name) const;

    // Clears the bits of attributes that not every object of pidls has
    // (SFGAO_FOLDER, SFGAO_FILESYSTEM, SFGAO_HASSUBFOLDER; others are always
    // cleared). SFGAO_HASSUBFOLDER is looked up only when asked for, and reads
    // no more than the start of a folder. False for a list that names nothing.
    bool GetAttributesOf(std::span<const LPCITEMIDLIST> pidls, uint32_t& attributes) const;

    // The order of two objects of this folder for column 0: folders first, then
    // names in natural order without regard to case ("a2" before "a10"); for
    // lists of several items the first item that differs decides, and a list
    // comes before the longer lists it starts. Negative, 0 or positive.
    int CompareIDs(int column, LPCITEMIDLIST a, LPCITEMIDLIST b) const;

private:
    ShellLocation location_;
};

// CompareIDs' order of one list, worked out once so that sorting many lists
// costs no collation per comparison. Keys are independent of the folder, as
// the order is.
class IDListSortKey {
public:
    explicit IDListSortKey(LPCITEMIDLIST pidl);

    // Negative, 0 or positive exactly as CompareIDs(0, a, b) of the two lists.
    friend int CompareIDListKeys(const IDListSortKey& a, const IDListSortKey& b);

private:
    struct Item {
        bool folder;
        QCollatorSortKey collation;
        std::string name;  // equal collations fall back to the bytes
    };
    bool valid_ = false;  // false for a damaged list
    std::vector<Item> items_;
};

int CompareIDListKeys(const IDListSortKey& a, const IDListSortKey& b);

// The desktop folder.
std::shared_ptr<ShellFolder> SHGetDesktopFolder();

// The absolute list of a special folder (CSIDL_DESKTOP or CSIDL_DRIVES), which
// the caller frees with the shell allocator; null for any other.
LPITEMIDLIST SHGetSpecialFolderLocation(int csidl);

// The file-system path of an absolute list; false for the desktop, Computer
// and lists that name nothing.
bool SHGetPathFromIDListA(LPCITEMIDLIST pidl, std::string& path);

// The absolute list of an existing file or folder, through Computer and the
// drive that holds it; null when the path is not absolute or not there.
LPITEMIDLIST ILCreateFromPathA(std::string_view path);

// What a list names: where the object lies, whether it is a folder or a drive,
// and its display name.
struct ShellObject {
    ShellLocation location;
    bool isFolder = false;
    bool isDrive = false;
    std::string displayName;
};

// The object of a list read from folder (an absolute list from the desktop);
// false for a list that names nothing.
bool DescribeObject(const ShellFolder& folder, LPCITEMIDLIST pidl, ShellObject& object);
bool DescribeIdList(LPCITEMIDLIST pidl, ShellObject& object);

}  // namespace platform
