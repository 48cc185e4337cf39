#pragma once

// The file-system facts the namespace asks for: status of a path (following
// symbolic links), whether a folder has a subfolder, and the names that count
// as hidden. Plain C++ over POSIX.

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// How many entries the subfolder check reads at most before it answers "yes"
// without knowing: enough for any ordinary folder, little for a huge one.
inline constexpr int kSubfolderScanLimit = 1024;

// The status of what path names, following symbolic links; nullopt when it is
// not there (a dangling link included) or cannot be reached.
std::optional<struct stat> StatFollowing(const std::string& path);

// The status of path itself (a link is not followed).
std::optional<struct stat> StatLink(const std::string& path);

// True when path names something (a dangling link does not count).
bool PathExists(const std::string& path);

// True when path names a folder (or a link to one).
bool IsFolderPath(const std::string& path);

// True when the folder holds at least one folder (a link to a folder counts).
// Stops at the first one found; never reads more than kSubfolderScanLimit
// entries (and answers true when it stops there). A folder that cannot be read
// has none.
bool FolderHasSubfolder(const std::string& path);

// The entries of one folder, read one at a time ("." and ".." left out).
class FolderReader {
public:
    struct Entry {
        std::string name;
        bool isFolder = false;  // a folder, or a link to one
    };

    // Opens the folder; on failure ok() is false and error() holds errno.
    explicit FolderReader(const std::string& path);
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;
    ~FolderReader();

    bool ok() const { return dir_ != nullptr; }
    int error() const { return error_; }

    // The next entry, or nullopt at the end.
    std::optional<Entry> next();

private:
    DIR* dir_ = nullptr;
    int error_ = 0;
};

// Names starting with a dot are hidden on this desktop.
bool IsHiddenName(std::string_view name);

// A name that can be one component of a path: not empty, no "/", not "." or "..".
bool IsPathComponent(std::string_view name);

}  // namespace platform
