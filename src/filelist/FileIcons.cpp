/*
 * Gives a listed file the image list index of its own first icon: the extension is checked first,
 * then modification time and size, so only a new or changed file has its icon extracted.
 */
#include "filelist/FileIcons.h"

#include "filelist/FileFilter.h"
#include "platform/gfx/Gfx.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileSystem.h"
#include "platform/shell/SystemImageList.h"

namespace filelist {

bool MayShowOwnIcon(std::string_view path) {
    std::string_view dotted = platform::FileExtensionOf(path);
    if (dotted.empty()) {
        return false;
    }
    // The check above matters: substr(1) throws on an empty view. The whole extension counts, so
    // "ICONS" fails here.
    const std::string extension = platform::UpperAscii(dotted.substr(1));
    return extension == "ICO" || extension == "ICL" || IsModuleExtension(extension);
}

std::optional<int> OwnFileIcons::IndexOf(const std::string& path) {
    if (!MayShowOwnIcon(path)) {
        return std::nullopt;
    }
    auto st = platform::StatFollowing(path);
    if (!st || !S_ISREG(st->st_mode)) {
        return std::nullopt;
    }
    // In nanoseconds, so writes within one second can differ: 5 s and 20 ns give 5000000020.
    int64_t modified =
        static_cast<int64_t>(st->st_mtim.tv_sec) * 1'000'000'000 + st->st_mtim.tv_nsec;
    int64_t size = static_cast<int64_t>(st->st_size);
    auto known = known_.find(path);
    if (known != known_.end() && known->second.modified == modified && known->second.size == size) {
        return known->second.index;
    }
    Stamp stamp{modified, size, std::nullopt};
    if (gfx::IconPtr icon = gfx::ExtractIcon(path, 0)) {
        int index = platform::SystemImageList::Instance().Add(*icon);
        if (index >= 0) {
            stamp.index = index;
        }
    }
    // Failures are stored too, as nullopt, so an iconless file isn't extracted again until its
    // stamp changes.
    known_[path] = stamp;
    return stamp.index;
}

}  // namespace filelist
