#include "platform/registry/RegistryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <set>

#include "base/AtomicFile.h"
#include "base/MappedFile.h"
#include "platform/paths/Paths.h"
#include "platform/registry/RegText.h"

namespace platform {

namespace {

enum class ReadStatus { Ok, Missing, Failed };

struct FileRead {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
    bool tooLarge = false;
    int error = 0;
    bool notRegular = false;  // a folder, FIFO, device or socket
};

// Reads at most kMaxRegTextSize + 1 bytes, so that a huge file is noticed
// without being loaded. A FIFO put where the settings belong would otherwise
// hold the start-up in open() until some other process writes to it; only a
// regular file (or a link to one) is read.
FileRead ReadSettingsFile(const std::string& path) {
    pix::FileHead head = pix::ReadFileHead(path, kMaxRegTextSize);
    FileRead result;
    result.error = head.notRegular ? EINVAL : head.error;
    result.notRegular = head.notRegular;
    if (head.error == ENOENT) {
        result.status = ReadStatus::Missing;
    } else if (head.ok()) {
        result.status = ReadStatus::Ok;
        result.bytes = std::move(head.bytes);
        result.tooLarge = head.truncated;
    }
    return result;
}

RegParseResult ParseSettingsText(const FileRead& read) {
    if (read.tooLarge) {
        return {std::nullopt, 0, "file larger than the settings limit"};
    }
    return ParseRegText(read.bytes);
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/" || folder == ".") {
        return true;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    if (!MakeFolders(FolderHolding(folder))) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void ReportError(const char* what, const std::string& path, int error) {
    ReportOnce("pixmarrow: " + std::string(what) + " " + path + ": " + std::strerror(error) + "\n");
}

void ReportUnreadable(const std::string& path, const FileRead& read) {
    if (read.notRegular) {
        ReportOnce("pixmarrow: the settings file " + path +
                   " is not a regular file; the settings are neither read from it nor saved "
                   "to it.\n");
        return;
    }
    ReportError("cannot read the settings file", path, read.error);
}

// Where a save must go: the file that path names after following symbolic
// links (the link may point at a file kept elsewhere, which must stay the
// one that is used), or path itself when it is no link. A link to a missing
// file gives that file's path, so the first save creates it. nullopt for a
// loop of links.
std::optional<std::string> FollowLinks(const std::string& path) {
    constexpr int kMaxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::string target(PATH_MAX, '\0');
        ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) {
            return std::nullopt;
        }
        target.resize(static_cast<size_t>(n));
        current = target.starts_with('/') ? target : FolderHolding(current) + "/" + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

// The permission bits of the file to keep when it is replaced, or nullopt
// when there is none yet.
std::optional<unsigned> ExistingMode(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<unsigned>(info.st_mode & 07777);
}

// How long a save waits for a lock that makes no progress, and how often it
// looks again (milliseconds).
constexpr int kLockWaitMs = 1500;
constexpr int kLockPollMs = 2;

// Set once the lock could not be had in time: another process keeps holding
// it (a hung instance, or anything that takes the file), so later saves of
// this start try once and do not wait again; a lock had clears it.
std::atomic<bool> gLockHeldElsewhere{false};

// An exclusive flock on the lock file beside the settings file, held for the
// lifetime of the object. The lock only orders this program's own writers,
// each of which holds it for a few milliseconds and counts its hold in the
// lock file's first bytes. A waiter waits as long as that count moves (other
// instances saving one after the other); a holder that keeps the lock for a
// second and a half without a save is not waited for, so that a close
// cannot hang behind it.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::string& settingsPath) {
        std::string lockPath = settingsPath + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            ReportError("cannot open the lock file", lockPath, errno);
            return;
        }
        uint64_t seen = Holds();
        int idle = 0;
        const int maxIdle = gLockHeldElsewhere ? 0 : kLockWaitMs / kLockPollMs;
        while (true) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                gLockHeldElsewhere = false;
                const uint64_t holds = Holds() + 1;
                [[maybe_unused]] ssize_t written = ::pwrite(fd_, &holds, sizeof holds, 0);
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ReportError("cannot lock", lockPath, errno);
                break;
            }
            if (const uint64_t holds = Holds(); holds != seen) {
                seen = holds;
                idle = 0;
            } else if (++idle > maxIdle) {
                timedOut_ = true;
                gLockHeldElsewhere = true;
                break;
            }
            struct timespec pause {
                0, kLockPollMs * 1000000L
            };
            ::nanosleep(&pause, nullptr);
        }
        ::close(fd_);
        fd_ = -1;
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;
    ~ExclusiveLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }

    bool held() const { return held_; }
    // Another process held the lock for longer than a save waits.
    bool timedOut() const { return timedOut_; }

private:
    // How many times the lock has been held, as its holders counted.
    uint64_t Holds() const {
        uint64_t holds = 0;
        if (::pread(fd_, &holds, sizeof holds, 0) != static_cast<ssize_t>(sizeof holds)) {
            return 0;
        }
        return holds;
    }

    int fd_ = -1;
    bool held_ = false;
    bool timedOut_ = false;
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
        ReportUnreadable(path, read);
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

void ReportOnce(const std::string& message) {
    constexpr size_t kMaxRemembered = 64;
    static std::mutex mutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(mutex);
    if (reported.contains(message)) {
        return;
    }
    if (reported.size() < kMaxRemembered) {
        reported.insert(message);
    }
    std::fputs(message.c_str(), stderr);
}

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
        ReportUnreadable(path_, read);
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
    std::optional<std::string> target = FollowLinks(path_);
    if (!target) {
        return RegTree();
    }
    return LoadLocked(*target).value_or(RegTree());
}

bool RegistryFile::update(const std::function<bool(RegTree&)>& change) const {
    std::string folder = FolderHolding(path_);
    if (!MakeFolders(folder)) {
        ReportError("cannot create the settings folder", folder, errno);
        return false;
    }
    ExclusiveLock lock(path_);
    if (!lock.held() && !lock.timedOut()) {
        return false;
    }
    if (lock.timedOut()) {
        // Saved all the same: the atomic rename keeps the file whole whoever
        // else writes it; at worst a value another instance saves at this
        // very moment is lost, where waiting would lose this whole save.
        ReportOnce("pixmarrow: the settings lock " + path_ +
                   ".lock is held by another process; the settings are saved without it.\n");
    }
    std::optional<std::string> target = FollowLinks(path_);
    if (!target) {
        ReportError("cannot follow the link", path_, errno);
        return false;
    }
    if (!MakeFolders(FolderHolding(*target))) {
        ReportError("cannot create the settings folder", FolderHolding(*target), errno);
        return false;
    }
    // Without the lock another writer's working file may be in use.
    if (lock.held()) {
        pix::RemoveLeftoverTemporaryFiles(*target);
    }
    std::optional<RegTree> tree = LoadLocked(*target);
    if (!tree || !change(*tree)) {
        return false;
    }
    std::optional<unsigned> mode = ExistingMode(*target);
    pix::AtomicFile file(*target);
    if ((mode && !file.setPermissions(*mode)) ||
        !file.write(std::string_view(FormatRegText(*tree))) || !file.commit()) {
        ReportError("cannot save the settings file", *target, errno);
        return false;
    }
    return true;
}

}  // namespace platform
