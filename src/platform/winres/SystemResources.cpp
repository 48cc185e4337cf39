#include "platform/winres/SystemResources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/Text.h"
#include "platform/paths/Paths.h"

namespace winres {

namespace {

constexpr std::array<std::string_view, 2> kSystemFolders = {"system32", "syswow64"};
constexpr std::string_view kResourceFolder = "SystemResources";
constexpr std::string_view kResourceExtension = ".mun";

// The entries of a folder by their ASCII lower-case names, as last read, and
// the folder's change time then. Every module of a system folder asks the
// same two folders, most for a name they lack: each folder is read once, and
// again only when it changes.
struct FolderNames {
    int64_t changedNs = -1;
    std::unordered_map<std::string, std::string> byLowerName;
};

constexpr size_t kFoldersKept = 16;

std::mutex gFoldersMutex;
std::unordered_map<std::string, FolderNames> gFolders;

int64_t ChangeTimeOf(const struct stat& info) {
    return int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
}

FolderNames ReadFolderNames(const std::string& folder, int64_t changedNs) {
    FolderNames names;
    names.changedNs = changedNs;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        names.byLowerName.try_emplace(pix::LowerAscii(entry->d_name), entry->d_name);
    }
    return names;
}

// The entry of folder named name without regard to ASCII case, with its name
// as the folder spells it.
std::optional<std::string> EntryIgnoringCase(const std::string& folder, std::string_view name) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    const int64_t changedNs = ChangeTimeOf(info);
    std::lock_guard lock(gFoldersMutex);
    auto known = gFolders.find(folder);
    if (known == gFolders.end() || known->second.changedNs != changedNs) {
        if (known == gFolders.end() && gFolders.size() >= kFoldersKept) {
            gFolders.clear();
        }
        known = gFolders.insert_or_assign(folder, ReadFolderNames(folder, changedNs)).first;
    }
    auto entry = known->second.byLowerName.find(pix::LowerAscii(name));
    if (entry == known->second.byLowerName.end()) {
        return std::nullopt;
    }
    return platform::JoinPath(folder, entry->second);
}

bool IsSystemFolder(std::string_view folderName) {
    for (std::string_view system : kSystemFolders) {
        if (pix::EqualsIgnoringAsciiCase(folderName, system)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> SystemResourcesFileOf(std::string_view modulePath) {
    const std::string folder = platform::ParentFolderOf(modulePath);
    const std::string_view fileName = platform::FileNameOf(modulePath);
    if (fileName.empty() || !IsSystemFolder(platform::FileNameOf(folder))) {
        return std::nullopt;
    }
    auto resources = EntryIgnoringCase(platform::ParentFolderOf(folder), kResourceFolder);
    if (!resources) {
        return std::nullopt;
    }
    return EntryIgnoringCase(*resources, std::string(fileName) + std::string(kResourceExtension));
}

}  // namespace winres
