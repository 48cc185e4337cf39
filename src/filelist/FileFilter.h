#pragma once

// The file-type filter of the file list: which objects of a folder are listed
// for each of the seven filter items. Plain C++.

#include <functional>
#include <string>
#include <string_view>

namespace filelist {

// The filter items, in the order of the filter combo.
enum FilterIndex {
    kAllFiles = 0,
    kFilesWithIcons = 1,
    kIconFiles = 2,
    kLibraries = 3,
    kExecutables = 4,
    kIconLibraries = 5,
    kUserDefined = 6,
};

// The file kinds that may hold icon resources: the extensions filter 1 opens,
// the icon search looks into and the file list shows the own icons of (MUN:
// the resource modules of current Windows systems). The one list of them; the
// window's ModuleExtensions starts as this.
inline constexpr std::string_view kModuleExtensions = "EXE,DLL,DRV,SYS,CPL,OCX,BPL,DPL,SCR,MUN";

// True when extension (without its dot, upper case) is one of
// kModuleExtensions, compared whole.
bool IsModuleExtension(std::string_view extension);

// The extension the filters compare: from the last "." of the last path
// component on, the up to three characters after the point, upper case
// ("file.icons" gives "ICO"); empty without an extension.
std::string FilterExtension(std::string_view parsingName);

// What the filters need besides the object itself.
struct FilterRule {
    int mode = kAllFiles;
    std::string_view moduleExtensions = kModuleExtensions;
    std::string_view userExtensions;  // "EXE;ICO;", upper case
    // Does the file hold an icon? Asked only under filter 1, only for modules.
    std::function<bool(const std::string& path)> testIcons;
};

// True when an object that is not a folder passes the filter. The lists are
// searched for the extension as a substring, so with "EXE;ICO;" the extension
// "XE" counts too; the empty extension never does. A mode outside 0 to 6
// passes nothing.
bool FileMatchesFilter(const FilterRule& rule, std::string_view extension, const std::string& path);

}  // namespace filelist
