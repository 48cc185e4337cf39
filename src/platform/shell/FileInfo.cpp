/*
 * Answers shell queries about an object: its icon, type name, display name, attributes, size and
 * time. Both SHGetFileInfoA overloads clear the result, describe the object as a ShellObject, from
 * an ID list or from a path, and pass it to FillInfo, which fills just the fields the flags ask
 * for. Files get icon and type name from the shared file type table by name; folders, drives and
 * the virtual places are decided here. SHGetDataFromIDListA goes its own way and reads the find
 * data from the file's stat.
 */
#include "platform/shell/FileInfo.h"

#include <algorithm>

#include "platform/paths/Paths.h"
#include "platform/shell/Drives.h"
#include "platform/shell/FileSystem.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/ShellLanguage.h"
#include "platform/shell/UserFolders.h"
#include "platform/ui/QtText.h"

namespace platform {

namespace {

// The order of the tests decides: a drive wins over the home folder, and both win over the open
// state, so they look the same open or closed.
IconSpec FolderIconSpec(const ShellObject& object, bool open) {
    switch (object.location.kind) {
        case ShellLocation::Kind::Desktop:
            return {{QStringLiteral("user-desktop")}, QStyle::SP_DesktopIcon};
        case ShellLocation::Kind::Computer:
            return {{QStringLiteral("computer")}, QStyle::SP_ComputerIcon};
        case ShellLocation::Kind::FileSystem:
            break;
    }
    if (object.isDrive) {
        if (IsRootPath(object.location.path)) {
            return {{QStringLiteral("drive-harddisk")}, QStyle::SP_DriveHDIcon};
        }
        return {{QStringLiteral("drive-removable-media"), QStringLiteral("drive-harddisk")},
                QStyle::SP_DriveHDIcon};
    }
    if (object.location.path == HomeFolder()) {
        return {{QStringLiteral("user-home"), QStringLiteral("folder")}, QStyle::SP_DirHomeIcon};
    }
    if (open) {
        return {{QStringLiteral("folder-open"), QStringLiteral("folder")}, QStyle::SP_DirOpenIcon};
    }
    return {{QStringLiteral("folder")}, QStyle::SP_DirClosedIcon};
}

IconSpec IconSpecOf(const ShellObject& object, bool open) {
    if (object.isFolder) {
        return FolderIconSpec(object, open);
    }
    return IconSpecOfFile(FileNameOf(object.location.path));
}

// Drives are tested before folders because a drive is a folder too and would otherwise get the
// plain folder's type name.
std::string TypeNameOf(const ShellObject& object) {
    if (object.location.kind != ShellLocation::Kind::FileSystem) {
        return std::string(ShellText("Systemordner", "System Folder"));
    }
    if (object.isDrive) {
        return MimeComment("inode/mount-point");
    }
    if (object.isFolder) {
        return MimeComment("inode/directory");
    }
    return TypeNameOfFile(FileNameOf(object.location.path));
}

bool IsFileSystemFile(const ShellObject& object) {
    return !object.isFolder && object.location.kind == ShellLocation::Kind::FileSystem;
}

// A negative index means not looked up yet. The result is stored in the type itself, which is why
// it is taken by non-const reference.
int IconIndexOf(FileType& type) {
    if (type.iconIndex < 0) {
        type.iconIndex = SystemImageList::Instance().IndexOf(type.icon);
    }
    return type.iconIndex;
}

// A file's icon index and type name come from one look-up of its type.
void FillFileTypeInfo(const ShellObject& object, SHFILEINFOA& info, uint32_t flags) {
    FileType& type = FileTypes().TypeOf(FileNameOf(object.location.path));
    if (flags & (SHGFI_SYSICONINDEX | SHGFI_ICON)) {
        info.iIcon = IconIndexOf(type);
    }
    if (flags & SHGFI_TYPENAME) {
        info.szTypeName = type.typeName;
    }
}

// Expects info to be cleared by the caller, as fields not asked for are left untouched. The result
// is the image list's handle when the system icon index was asked for, else 1, so it is nonzero
// either way.
uintptr_t FillInfo(const ShellObject& object, SHFILEINFOA& info, uint32_t flags) {
    bool small = (flags & SHGFI_SMALLICON) != 0;
    const bool file = IsFileSystemFile(object);
    if (file && (flags & (SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_TYPENAME))) {
        FillFileTypeInfo(object, info, flags);
    } else if (flags & (SHGFI_SYSICONINDEX | SHGFI_ICON)) {
        bool open = (flags & SHGFI_OPENICON) != 0;
        info.iIcon = SystemImageList::Instance().IndexOf(IconSpecOf(object, open));
    }
    // GetIcon needs iIcon, which both branches above set for SHGFI_ICON even when the index itself
    // was not asked for.
    if (flags & SHGFI_ICON) {
        info.hIcon = SystemImageList::Instance().GetIcon(info.iIcon, !small);
    }
    if (flags & SHGFI_DISPLAYNAME) {
        info.szDisplayName = object.displayName;
    }
    // Files already got their type name together with the icon above.
    if (!file && (flags & SHGFI_TYPENAME)) {
        info.szTypeName = TypeNameOf(object);
    }
    if (flags & SHGFI_ATTRIBUTES) {
        info.dwAttributes =
            (object.isFolder ? SFGAO_FOLDER : 0u) |
            (object.location.kind == ShellLocation::Kind::FileSystem ? SFGAO_FILESYSTEM : 0u);
    }
    if (flags & SHGFI_SYSICONINDEX) {
        return SystemImageListHandle(small);
    }
    return 1;
}

// The root is answered without asking for the drive roots, which can mean reading the mounts
// table. Other paths are compared as text, so "/media/usb/" does not match the root "/media/usb".
bool IsDriveRoot(const std::string& path) {
    if (IsRootPath(path)) {
        return true;
    }
    auto roots = DriveRoots();
    return std::find(roots.begin(), roots.end(), path) != roots.end();
}

// Read-only reflects the owner's write bit alone, not whether the current user may write. A
// regular file with mode 0444 gets read-only and archive, one with 0644 archive only; a socket or
// device gets neither directory nor archive.
uint32_t FileAttributesOf(std::string_view name, const struct stat& st) {
    uint32_t attributes = 0;
    if (!(st.st_mode & S_IWUSR)) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (IsHiddenName(name)) {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    if (S_ISDIR(st.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (S_ISREG(st.st_mode)) {
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    }
    return attributes;
}

std::chrono::system_clock::time_point LastWriteTimeOf(const struct stat& st) {
    auto sinceEpoch =
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    // The clock's own tick may be coarser than a nanosecond, so the conversion has to be explicit;
    // it drops the remainder.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(sinceEpoch));
}

}  // namespace

// The handle is the address of a list inside the shared instance, so the receiver does not own it
// and must not free it.
uintptr_t SystemImageListHandle(bool small) {
    const SystemImageList& list = SystemImageList::Instance();
    return reinterpret_cast<uintptr_t>(small ? &list.Small() : &list.Large());
}

uintptr_t SHGetFileInfoA(LPCITEMIDLIST pidl, uint32_t /*fileAttributes*/, SHFILEINFOA& info,
                         uint32_t flags) {
    // Cleared before any check, so a failed call leaves no old values behind.
    info = SHFILEINFOA{};
    ShellObject object;
    if (!pidl || !(flags & SHGFI_PIDL) || !DescribeIdList(pidl, object)) {
        return 0;
    }
    return FillInfo(object, info, flags);
}

uintptr_t SHGetFileInfoA(const std::string& path, uint32_t fileAttributes, SHFILEINFOA& info,
                         uint32_t flags) {
    info = SHFILEINFOA{};
    if (path.empty()) {
        // Without a path only the image list itself can be asked for; info stays empty.
        return (flags & SHGFI_SYSICONINDEX) ? SystemImageListHandle(flags & SHGFI_SMALLICON) : 0;
    }
    ShellObject object;
    object.location = {ShellLocation::Kind::FileSystem, path};
    // Here the caller's attributes stand in for the disk: the path need not exist, and no drive
    // check is made.
    if (flags & SHGFI_USEFILEATTRIBUTES) {
        object.isFolder = (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    } else {
        auto st = StatFollowing(path);
        // A link whose target is missing still counts as existing: the first stat fails, the
        // second finds the link, and it is described as a file.
        if (!st && !StatLink(path)) {
            return 0;
        }
        object.isFolder = st && S_ISDIR(st->st_mode);
        // Only folders are checked against the drive roots, which spares files that look-up.
        object.isDrive = object.isFolder && IsDriveRoot(path);
    }
    object.displayName =
        IsRootPath(path) ? std::string(RootDriveName()) : std::string(FileNameOf(path));
    return FillInfo(object, info, flags);
}

bool SHGetDataFromIDListA(const ShellFolder& folder, LPCITEMIDLIST pidl, int format,
                          WIN32_FIND_DATAA& data) {
    ShellObject object;
    if (format != SHGDFIL_FINDDATA || !DescribeObject(folder, pidl, object) ||
        object.location.kind != ShellLocation::Kind::FileSystem) {
        return false;
    }
    const std::string& path = object.location.path;
    // Links are described by their target's data, under the link's own name; a broken link falls
    // back to the data of the link itself.
    auto st = StatFollowing(path);
    if (!st) {
        st = StatLink(path);
    }
    if (!st) {
        return false;
    }
    data = WIN32_FIND_DATAA{};
    data.cFileName = std::string(FileNameOf(path));
    data.dwFileAttributes = FileAttributesOf(data.cFileName, *st);
    data.ftLastWriteTime = LastWriteTimeOf(*st);
    // Anything but a regular file reports size 0. The 64 bits are split in two halves: 5 GiB,
    // 5368709120 bytes, gives high 1 and low 1073741824.
    auto size = S_ISREG(st->st_mode) ? static_cast<uint64_t>(st->st_size) : uint64_t{0};
    data.nFileSizeHigh = static_cast<uint32_t>(size >> 32);
    data.nFileSizeLow = static_cast<uint32_t>(size);
    return true;
}

// Works from the name alone, so the file need not exist.
std::string TypeNameOfFile(std::string_view fileName) {
    return FileTypes().TypeOf(fileName).typeName;
}

IconSpec IconSpecOfFile(std::string_view fileName) {
    return FileTypes().TypeOf(fileName).icon;
}

}  // namespace platform
