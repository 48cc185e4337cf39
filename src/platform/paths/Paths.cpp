/*
 * Works on paths as plain text, nearly always by finding the last separator, so most functions
 * here neither touch the disk nor care whether the path exists. The current folder and the
 * absolute form come from std::filesystem instead, through the overloads that report by error
 * code, so a file-system failure gives a fallback result rather than an exception.
 */
#include "platform/paths/Paths.h"

#include <filesystem>
#include <system_error>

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
    // An empty folder gets the separator too: "" and "x" give "/x", the same as "/" and "x".
    if (path.empty() || path.back() != kPathSeparator) {
        path += kPathSeparator;
    }
    path += name;
    return path;
}

bool IsDrivePrefix(std::string_view text) {
    return text.empty();
}

std::string CurrentDirectory() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

std::string AbsolutePath(std::string_view path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return std::string(path);
    }
    std::string text = absolute.lexically_normal().string();
    // Normalizing can leave a separator at the end: "/a/b/.." becomes "/a/", which is cut to "/a"
    // here. The size test keeps "/" whole.
    while (text.size() > 1 && text.back() == kPathSeparator) {
        text.pop_back();
    }
    return text;
}

std::string ParentFolderOf(std::string_view path) {
    const auto slash = path.rfind(kPathSeparator);
    // A bare name gives "/" here, which is why FolderHolding looks for a separator before it calls
    // this.
    if (slash == std::string_view::npos || slash == 0) {
        return std::string(1, kPathSeparator);
    }
    return std::string(path.substr(0, slash));
}

std::string FolderHolding(std::string_view path) {
    return path.find(kPathSeparator) == std::string_view::npos ? std::string(".")
                                                               : ParentFolderOf(path);
}

std::string FolderPartOf(std::string_view path) {
    const auto slash = path.rfind(kPathSeparator);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view FileNameOf(std::string_view path) {
    auto slash = path.rfind(kPathSeparator);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view FileExtensionOf(std::string_view path) {
    std::string_view name = FileNameOf(path);
    auto dot = name.rfind('.');
    // The last dot decides: "a.tar.gz" gives ".gz", and ".profile" is all extension.
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool HasExtension(std::string_view path, std::string_view ext) {
    return pix::EqualsIgnoringAsciiCase(FileExtensionOf(path), ext);
}

}  // namespace platform
