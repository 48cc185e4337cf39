/*
 * Lists the mounted volumes by parsing the kernel's mounts table, and gives them their display
 * names. DriveRoots asks the installed provider if there is one; otherwise it reads the table and
 * hands the text to DriveRootsFromMounts, which works on that text alone. Only the provider is
 * kept between calls, so a volume mounted or unmounted meanwhile shows up at the next call.
 */
#include "platform/shell/Drives.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/paths/Paths.h"
#include "platform/shell/ShellLanguage.h"

namespace platform {

namespace {

constexpr std::string_view kMountsFile = "/proc/self/mounts";
constexpr std::string_view kVolumeFolders[] = {"/media", "/mnt", "/run/media"};

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// The mounts table writes space, tab, newline and backslash in paths as "\ooo".
std::string UnescapeMountPath(std::string_view field) {
    std::string path;
    for (size_t i = 0; i < field.size(); ++i) {
        // The length test comes first so that three characters exist before they are read; a
        // backslash without three octal digits is kept as it stands. "\040" gives 0 * 64 + 4 * 8 +
        // 0 = 32, a space.
        if (field[i] == '\\' && field.size() - i >= 4 && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            path += static_cast<char>(value);
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

// A slash and at least one more character must follow the folder: "/media/usb" passes, while
// "/media", "/media/" and "/mediafoo/x" do not.
bool IsVolumePath(std::string_view path) {
    return std::any_of(std::begin(kVolumeFolders), std::end(kVolumeFolders),
                       [&](std::string_view folder) {
                           return path.size() > folder.size() + 1 && path.starts_with(folder) &&
                                  path[folder.size()] == '/';
                       });
}

// The second whitespace-separated field of a line, or empty.
std::string_view MountPointField(std::string_view line) {
    auto skipBlanks = [&](size_t i) { return line.find_first_not_of(" \t", i); };
    size_t start = skipBlanks(0);
    if (start == std::string_view::npos) {
        return {};
    }
    size_t afterDevice = line.find_first_of(" \t", start);
    if (afterDevice == std::string_view::npos) {
        return {};
    }
    start = skipBlanks(afterDevice);
    if (start == std::string_view::npos) {
        return {};
    }
    size_t end = line.find_first_of(" \t", start);
    // The last field of a line has no blank after it; npos as the length then takes the rest.
    return line.substr(start, end == std::string_view::npos ? end : end - start);
}

DriveRootsProvider& Provider() {
    static DriveRootsProvider provider;
    return provider;
}

}  // namespace

std::vector<std::string> DriveRootsFromMounts(std::string_view mountsText) {
    std::vector<std::string> roots{"/"};
    while (!mountsText.empty()) {
        size_t newline = mountsText.find('\n');
        std::string_view line = mountsText.substr(0, newline);
        mountsText.remove_prefix(newline == std::string_view::npos ? mountsText.size()
                                                                   : newline + 1);
        // Unescaping must follow the split into fields, since a decoded space would end the mount
        // point early.
        std::string path = UnescapeMountPath(MountPointField(line));
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        // The table's own "/" line and lines without a mount point (an empty path) fail the folder
        // test, so the root stays listed once.
        if (IsVolumePath(path) && std::find(roots.begin(), roots.end(), path) == roots.end()) {
            roots.push_back(path);
        }
    }
    return roots;
}

std::vector<std::string> DriveRoots() {
    if (Provider()) {
        return Provider()();
    }
    std::ifstream file{std::string(kMountsFile)};
    std::ostringstream text;
    text << file.rdbuf();
    return DriveRootsFromMounts(text.str());
}

std::string_view RootDriveName() {
    return ShellText("Dateisystem", "File System");
}

std::string DriveDisplayName(std::string_view root) {
    if (IsRootPath(root)) {
        return std::string(RootDriveName());
    }
    return std::string(FileNameOf(root));
}

// Compares exactly, case included, and against the root's name in the current shell language.
bool IsDriveName(std::string_view text) {
    auto roots = DriveRoots();
    return std::any_of(roots.begin(), roots.end(),
                       [&](const std::string& root) { return DriveDisplayName(root) == text; });
}

DriveRootsProvider SetDriveRootsProvider(DriveRootsProvider provider) {
    return std::exchange(Provider(), std::move(provider));
}

}  // namespace platform
