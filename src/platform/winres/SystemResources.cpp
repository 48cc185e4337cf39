#include "platform/winres/SystemResources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/Text.h"
#include "platform/paths/Paths.h"

namespace winres {

namespace {

constexpr std::array<std::string_view, 2> kSystemFolders = {"system32", "syswow64"};
constexpr std::string_view kResourceFolder = "SystemResources";
constexpr std::string_view kResourceExtension = ".mun";

// The most entries of a folder read to compare names without case: far more
// than a system's folders hold, so that a folder filled to slow down every
// lookup costs a bounded time. Entries past them are found only under the
// exact name.
constexpr size_t kMaxEntriesRead = size_t{1} << 14;

// A folder's entry names as keys of their ASCII lower-case spelling, sorted,
// and the folder's change time then. Every module of a system folder asks the
// same two folders, most for a name they lack: a folder asked again while
// unchanged is read once into keys, which answer such lookups without reading
// it again. A folder asked once (the thumbnailer asks once per run) is only
// searched, and nothing of it is kept.
struct FolderKeys {
    int64_t changedNs = -1;
    bool read = false;
    std::vector<uint64_t> keys;
};

constexpr size_t kFoldersKept = 16;

std::mutex gFoldersMutex;
std::unordered_map<std::string, FolderKeys> gFolders;

int64_t ChangeTimeOf(const struct stat& info) {
    return int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
}

// A hash of the name without regard to ASCII case (64-bit FNV-1a).
uint64_t NameKey(std::string_view name) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : name) {
        hash = (hash ^ static_cast<uint8_t>(pix::LowerAscii(c))) * 0x100000001B3ull;
    }
    return hash;
}

// Calls visit with the name of each entry of folder, at most kMaxEntriesRead,
// until it returns true.
template <typename Visit>
void VisitEntryNames(const std::string& folder, Visit visit) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        return;
    }
    for (size_t count = 0; count < kMaxEntriesRead; ++count) {
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr || visit(std::string_view(entry->d_name))) {
            return;
        }
    }
}

std::vector<uint64_t> ReadFolderKeys(const std::string& folder) {
    std::vector<uint64_t> keys;
    VisitEntryNames(folder, [&keys](std::string_view entry) {
        keys.push_back(NameKey(entry));
        return false;
    });
    std::sort(keys.begin(), keys.end());
    return keys;
}

// False when the kept keys of folder say it holds no entry named name without
// regard to case; true when it may, or it was not asked before.
bool MayHoldName(const std::string& folder, int64_t changedNs, std::string_view name) {
    std::lock_guard lock(gFoldersMutex);
    auto known = gFolders.find(folder);
    if (known == gFolders.end() || known->second.changedNs != changedNs) {
        if (known == gFolders.end() && gFolders.size() >= kFoldersKept) {
            gFolders.clear();
        }
        gFolders.insert_or_assign(folder, FolderKeys{changedNs, false, {}});
        return true;
    }
    FolderKeys& folderKeys = known->second;
    if (!folderKeys.read) {
        folderKeys.keys = ReadFolderKeys(folder);
        folderKeys.read = true;
    }
    return std::binary_search(folderKeys.keys.begin(), folderKeys.keys.end(), NameKey(name));
}

// The entry of folder named name without regard to ASCII case, with its name
// as the folder spells it. The name as asked is tried first: it is the usual
// spelling, and one look at it costs nothing of the folder's size.
std::optional<std::string> EntryIgnoringCase(const std::string& folder, std::string_view name) {
    std::string exact = platform::JoinPath(folder, name);
    if (struct stat info{}; ::lstat(exact.c_str(), &info) == 0) {
        return exact;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        !MayHoldName(folder, ChangeTimeOf(info), name)) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    VisitEntryNames(folder, [&](std::string_view entry) {
        if (pix::EqualsIgnoringAsciiCase(entry, name)) {
            found = platform::JoinPath(folder, entry);
        }
        return found.has_value();
    });
    return found;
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
