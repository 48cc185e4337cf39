/*
 * Pure string work: checks the typed name, then joins it to pieces cut from the old path.
 */
#include "fileops/RenameRule.h"

#include "platform/paths/Paths.h"

namespace fileops {

std::optional<std::string> RenamedPath(const std::string& oldPath, const std::string& typed) {
    if (typed.empty() || typed.find('/') != std::string::npos ||
        typed.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const std::string folder = platform::FolderPartOf(oldPath);
    const std::string_view name = platform::FileNameOf(oldPath);
    // Only the last point counts: "a.tar.gz" typed as "b" becomes "b.gz".
    const auto point = name.find_last_of('.');
    const std::string extension(point == std::string_view::npos ? std::string_view()
                                                                : name.substr(point));
    const std::string newName = typed + extension;
    // Tested after joining, because typed "." plus the extension "." gives "..".
    if (newName == "." || newName == "..") {
        return std::nullopt;
    }
    return folder + newName;
}

}  // namespace fileops
