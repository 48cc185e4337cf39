#pragma once

// Object information (SHGetFileInfoA), file data (SHGetDataFromIDListA) and
// the type names of files.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/Gfx.h"
#include "platform/shell/ItemIdList.h"
#include "platform/shell/SystemImageList.h"

namespace platform {

class ShellFolder;

struct SHFILEINFOA {
    gfx::IconPtr hIcon;         // SHGFI_ICON: the caller's copy of the picture
    int iIcon = 0;              // SHGFI_SYSICONINDEX (or SHGFI_ICON): system image list index
    uint32_t dwAttributes = 0;  // SHGFI_ATTRIBUTES: SFGAO bits
    std::string szDisplayName;  // SHGFI_DISPLAYNAME
    std::string szTypeName;     // SHGFI_TYPENAME
};

// Information on the object of an absolute list (flags with SHGFI_PIDL), as
// the flags ask: SHGFI_SYSICONINDEX (index into the system image list; the
// result is then the list's handle), SHGFI_ICON (a copy of the picture, large
// unless SHGFI_SMALLICON), SHGFI_OPENICON (a folder's open picture),
// SHGFI_DISPLAYNAME, SHGFI_TYPENAME, SHGFI_ATTRIBUTES. The record is cleared
// first; 0 when the list names nothing.
uintptr_t SHGetFileInfoA(LPCITEMIDLIST pidl, uint32_t fileAttributes, SHFILEINFOA& info,
                         uint32_t flags);

// The same for a path. With SHGFI_USEFILEATTRIBUTES the disk is not asked:
// fileAttributes tells whether it is a folder (FILE_ATTRIBUTE_DIRECTORY). The
// empty path with SHGFI_SYSICONINDEX gives the system image list's handle.
uintptr_t SHGetFileInfoA(const std::string& path, uint32_t fileAttributes, SHFILEINFOA& info,
                         uint32_t flags);

// The value SHGetFileInfoA returns for the system image list of one size: the
// address of that gfx::ImageList.
uintptr_t SystemImageListHandle(bool small);

inline constexpr int SHGDFIL_FINDDATA = 1;

struct WIN32_FIND_DATAA {
    uint32_t dwFileAttributes = 0;
    std::chrono::system_clock::time_point ftLastWriteTime{};
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
    std::string cFileName;
};

// File data of an object of folder (SHGDFIL_FINDDATA): size, last-write time
// and attribute bits (read-only when the owner may not write, hidden for dot
// names, directory, archive for regular files). Links are described by what
// they point to; a dangling link by itself. False for objects that are not in
// the file system or not there.
bool SHGetDataFromIDListA(const ShellFolder& folder, LPCITEMIDLIST pidl, int format,
                          WIN32_FIND_DATAA& data);

// The type name of a file by its name: the program's own names for the Windows
// module kinds that shared-mime-info does not know, else the MIME type's
// description ("PNG image").
std::string TypeNameOfFile(std::string_view fileName);

// The picture of a file by its name, matching its type name.
IconSpec IconSpecOfFile(std::string_view fileName);

}  // namespace platform
