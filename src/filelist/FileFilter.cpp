/*
 * Decides which files the list shows. A name first goes through FilterExtension, whose upper-case
 * result FileMatchesFilter compares with the upper-case types of the chosen mode.
 */
#include "filelist/FileFilter.h"

#include "platform/paths/Paths.h"
#include "platform/ui/QtText.h"

namespace filelist {

namespace {

constexpr qsizetype kComparedExtensionLength = 3;

// Finds the extension anywhere in the list text, even as part of a longer entry: "DL" occurs in
// "DLL". An empty one is refused because find would report it at position 0.
bool OccursIn(std::string_view list, std::string_view extension) {
    return !extension.empty() && list.find(extension) != std::string_view::npos;
}

}  // namespace

// Compares whole entries between commas, unlike OccursIn.
bool IsModuleExtension(std::string_view extension) {
    std::string_view rest = kModuleExtensions;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (rest.substr(0, comma) == extension) {
            return true;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

std::string FilterExtension(std::string_view parsingName) {
    std::string_view extension = platform::FileExtensionOf(parsingName);
    if (extension.empty()) {
        return {};
    }
    // Characters, not bytes, and upper case as the user's locale has it, so
    // that names beyond ASCII compare as the user reads them.
    return platform::ToUtf8(
        platform::ToQString(extension).mid(1, kComparedExtensionLength).toUpper());
}

bool FileMatchesFilter(const FilterRule& rule, std::string_view extension,
                       const std::string& path) {
    switch (rule.mode) {
        case kAllFiles:
            return true;
        case kFilesWithIcons:
            if (extension == "ICO") {
                return true;
            }
            // The icon test runs last, so only files with a listed extension are probed; without a
            // test none of them matches.
            return OccursIn(rule.moduleExtensions, extension) && rule.testIcons &&
                   rule.testIcons(path);
        case kIconFiles:
            return extension == "ICO";
        case kLibraries:
            return extension == "DLL";
        case kExecutables:
            return extension == "EXE";
        case kIconLibraries:
            return extension == "ICL";
        case kUserDefined:
            return OccursIn(rule.userExtensions, extension);
        default:
            return false;
    }
}

}  // namespace filelist
