#include "platform/registry/RegistryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/AtomicFile.h"
#include "platform/registry/RegText.h"

namespace platform {

namespace {

enum class ReadStatus { Ok, Missing, Failed };

struct FileRead {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
    bool tooLarge = false;
    int error = 0;
};

// Reads at most kMaxRegTextSize + 1 bytes, so that a huge file is noticed
// without being loaded.
FileRead ReadSettingsFile(const std::string& path) {
    FileRead result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return result;
    }
    char buffer[65536];
    while (result.bytes.size() <= kMaxRegTextSize) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            result.error = errno;
            ::close(fd);
            return result;
        }
        if (n == 0) {
            break;
        }
        result.bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    result.tooLarge = result.bytes.size() > kMaxRegTextSize;
    result.status = ReadStatus::Ok;
    return result;
}

RegParseResult ParseSettingsText(const FileRead& read) {
    if (read.tooLarge) {
        return {std::nullopt, 0, "file larger than the settings limit"};
    }
    return ParseRegText(read.bytes);
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/" || folder == ".") {
        return true;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    if (!MakeFolders(FolderOf(folder))) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void ReportError(const char* what, const std::string& path, int error) {
    std::fprintf(stderr, "pixmarrow: %s %s: %s\n", what, path.c_str(), std::strerror(error));
}

// An exclusive flock on the lock file beside the settings file, held for the
// lifetime of the object.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::string& settingsPath) {
        std::string lockPath = settingsPath + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            ReportError("cannot open the lock file", lockPath, errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ReportError("cannot lock", lockPath, errno);
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    ~ExclusiveLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

std::string BrokenFileName(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".broken-" + stamp;
    std::string name = base;
    for (int n = 2; Exists(name) && n < 10000; ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

// Removes the temporary files of writers that died before renaming them. Only
// called under the lock, when no other writer can have one open; AtomicFile
// names them "." + the file's name + "." + six characters.
void RemoveStaleTemporaryFiles(const std::string& path) {
    std::string folder = FolderOf(path);
    auto slash = path.rfind('/');
    std::string prefix = "." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// Moves the unparsable file aside; the caller holds the lock. False when it
// could not be moved, in which case it must not be overwritten either.
bool MoveAside(const std::string& path, const RegParseResult& parsed) {
    std::string target = BrokenFileName(path);
    if (Exists(target) || ::rename(path.c_str(), target.c_str()) != 0) {
        ReportError("cannot move the unreadable settings file aside:", path, errno);
        return false;
    }
    std::fprintf(stderr,
                 "pixmarrow: the settings file %s is not valid (line %zu: %s); it was moved to "
                 "%s and the default settings are used.\n",
                 path.c_str(), parsed.errorLine, parsed.error.c_str(), target.c_str());
    return true;
}

// The file's tree, read under the lock; a broken file is moved aside and gives
// the empty hive. nullopt when the file cannot be read or moved.
std::optional<RegTree> LoadLocked(const std::string& path) {
    FileRead read = ReadSettingsFile(path);
    if (read.status == ReadStatus::Missing) {
        return RegTree();
    }
    if (read.status == ReadStatus::Failed) {
        ReportError("cannot read the settings file", path, read.error);
        return std::nullopt;
    }
    RegParseResult parsed = ParseSettingsText(read);
    if (parsed.tree) {
        return std::move(*parsed.tree);
    }
    if (!MoveAside(path, parsed)) {
        return std::nullopt;
    }
    return RegTree();
}

}  // namespace

std::string DefaultRegistryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.config";
    }
    return folder + "/pixmarrow/registry.reg";
}

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {}

RegTree RegistryFile::load() const {
    FileRead read = ReadSettingsFile(path_);
    if (read.status == ReadStatus::Missing) {
        return RegTree();
    }
    if (read.status == ReadStatus::Failed) {
        ReportError("cannot read the settings file", path_, read.error);
        return RegTree();
    }
    RegParseResult parsed = ParseSettingsText(read);
    if (parsed.tree) {
        return std::move(*parsed.tree);
    }
    // Decide about moving it aside only under the lock: another instance may
    // have replaced the broken file by a good one in the meantime.
    ExclusiveLock lock(path_);
    if (!lock.held()) {
        return RegTree();
    }
    return LoadLocked(path_).value_or(RegTree());
}

bool RegistryFile::update(const std::function<bool(RegTree&)>& change) const {
    std::string folder = FolderOf(path_);
    if (!MakeFolders(folder)) {
        ReportError("cannot create the settings folder", folder, errno);
        return false;
    }
    ExclusiveLock lock(path_);
    if (!lock.held()) {
        return false;
    }
    RemoveStaleTemporaryFiles(path_);
    std::optional<RegTree> tree = LoadLocked(path_);
    if (!tree || !change(*tree)) {
        return false;
    }
    pix::AtomicFile file(path_);
    if (!file.write(std::string_view(FormatRegText(*tree))) || !file.commit()) {
        ReportError("cannot save the settings file", path_, errno);
        return false;
    }
    return true;
}

}  // namespace platform
