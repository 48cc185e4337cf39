#include "platform/winres/SystemResources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <memory>

#include "base/Text.h"
#include "platform/paths/Paths.h"

namespace winres {

namespace {

constexpr std::array<std::string_view, 2> kSystemFolders = {"system32", "syswow64"};
constexpr std::string_view kResourceFolder = "SystemResources";
constexpr std::string_view kResourceExtension = ".mun";

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The entry of folder named name without regard to ASCII case: the name as
// spelled when it exists (the usual case, one look), else the first entry of
// the folder that matches.
std::optional<std::string> EntryIgnoringCase(const std::string& folder, std::string_view name) {
    std::string spelled = platform::JoinPath(folder, name);
    if (Exists(spelled)) {
        return spelled;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) {
        return std::nullopt;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        if (pix::EqualsIgnoringAsciiCase(entry->d_name, name)) {
            return platform::JoinPath(folder, entry->d_name);
        }
    }
    return std::nullopt;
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
