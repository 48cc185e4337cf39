/*
 * Answers questions about paths and folder contents straight from the POSIX calls, keeping no
 * state between calls except the open folder in a FolderReader. Failures are folded into the plain
 * answer (nullopt or false); only FolderReader keeps the error number of a failed open. Both ways
 * of reading a folder share the same test for what counts as a subfolder.
 */
#include "platform/shell/FileSystem.h"

#include <fcntl.h>

#include <cerrno>
#include <memory>

namespace platform {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsDotOrDotDot(std::string_view name) {
    return name == "." || name == "..";
}

// Whether the entry is a folder, asking for the status only where the entry's
// type does not tell (links, and file systems that give no type).
bool EntryIsFolder(DIR* dir, const dirent& entry) {
    if (entry.d_type == DT_DIR) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat st {};
    // Flags of 0 follow a link to its target, and the name is resolved against the open folder, so
    // no path has to be built. A dangling link fails here and is no folder.
    return fstatat(dirfd(dir), entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<struct stat> StatFollowing(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return st;
}

std::optional<struct stat> StatLink(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return st;
}

bool PathExists(const std::string& path) {
    return StatFollowing(path).has_value();
}

bool IsFolderPath(const std::string& path) {
    auto st = StatFollowing(path);
    return st && S_ISDIR(st->st_mode);
}

bool FolderHasSubfolder(const std::string& path) {
    auto st = StatFollowing(path);
    if (!st || !S_ISDIR(st->st_mode)) {
        return false;
    }
    // Where the file system counts subfolders in the link count ("." and ".."
    // make two), a higher count settles it without reading the folder.
    if (st->st_nlink > 2) {
        return true;
    }
    DirHandle dir(opendir(path.c_str()));
    if (!dir) {
        return false;
    }
    int read = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (IsDotOrDotDot(entry->d_name)) {
            continue;
        }
        if (EntryIsFolder(dir.get(), *entry)) {
            return true;
        }
        // Only entries that are not folders get here, so the 1024th of them ends the scan with
        // "yes".
        if (++read >= kSubfolderScanLimit) {
            return true;
        }
    }
    return false;
}

FolderReader::FolderReader(const std::string& path) : dir_(opendir(path.c_str())) {
    if (!dir_) {
        // Saved at once, since later calls may overwrite errno.
        error_ = errno;
    }
}

FolderReader::~FolderReader() {
    if (dir_) {
        closedir(dir_);
    }
}

std::optional<FolderReader::Entry> FolderReader::next() {
    if (!dir_) {
        return std::nullopt;
    }
    while (const dirent* entry = readdir(dir_)) {
        if (!IsDotOrDotDot(entry->d_name)) {
            // The name is copied into the Entry because the next readdir may reuse the buffer.
            return Entry{entry->d_name, EntryIsFolder(dir_, *entry)};
        }
    }
    return std::nullopt;
}

bool IsHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

bool IsPathComponent(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && !IsDotOrDotDot(name);
}

}  // namespace platform
