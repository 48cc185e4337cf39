#pragma once

// The pictures of modules and icon files in the file list: as a desktop file
// manager does, such a file shows its own first icon instead of its type's.
// Only rows that come into view ask, so a large folder costs no icon work for
// rows never seen.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace filelist {

// Module kinds and icon files, by their real extension (not the filter's
// three-letter rule).
bool MayShowOwnIcon(std::string_view path);

class OwnFileIcons {
public:
    // The system image list index of the file's first icon, added on first
    // use and kept while the file stays as it was; nullopt for files of
    // another kind and for files without a usable icon.
    std::optional<int> IndexOf(const std::string& path);

private:
    struct Stamp {
        int64_t modified = 0;
        int64_t size = 0;
        std::optional<int> index;
    };
    std::map<std::string, Stamp> known_;
};

}  // namespace filelist
