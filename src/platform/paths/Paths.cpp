#include "platform/paths/Paths.h"

#include "base/Text.h"

namespace platform {

bool IsFileSystemPath(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

bool IsRootPath(std::string_view path) {
    return path == "/";
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != kPathSeparator) {
        path += kPathSeparator;
    }
    path += name;
    return path;
}

bool IsDrivePrefix(std::string_view text) {
    return text.empty();
}

std::string_view FileNameOf(std::string_view path) {
    auto slash = path.rfind(kPathSeparator);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FileExtensionOf(std::string_view path) {
    std::string_view name = FileNameOf(path);
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool HasExtension(std::string_view path, std::string_view ext) {
    return pix::EqualsIgnoringAsciiCase(FileExtensionOf(path), ext);
}

}  // namespace platform
