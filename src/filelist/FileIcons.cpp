#include "filelist/FileIcons.h"

#include <array>

#include "platform/gfx/Gfx.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileSystem.h"
#include "platform/shell/SystemImageList.h"

namespace filelist {

namespace {

constexpr std::array<std::string_view, 11> kOwnIconExtensions = {
    ".EXE", ".DLL", ".DRV", ".SYS", ".CPL", ".OCX", ".BPL", ".DPL", ".SCR", ".ICO", ".ICL"};

}  // namespace

bool MayShowOwnIcon(std::string_view path) {
    std::string extension = platform::UpperAscii(platform::FileExtensionOf(path));
    for (std::string_view known : kOwnIconExtensions) {
        if (extension == known) {
            return true;
        }
    }
    return false;
}

std::optional<int> OwnFileIcons::IndexOf(const std::string& path) {
    if (!MayShowOwnIcon(path)) {
        return std::nullopt;
    }
    auto st = platform::StatFollowing(path);
    if (!st || !S_ISREG(st->st_mode)) {
        return std::nullopt;
    }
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
    known_[path] = stamp;
    return stamp.index;
}

}  // namespace filelist
