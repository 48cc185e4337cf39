#include "base/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "base/ErrorText.h"

namespace pix {

namespace {

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// New files get the usual permissions (0666 less the umask), as a plain
// open(O_CREAT) would give them; mkstemp alone would leave 0600.
void ApplyDefaultPermissions(int fd) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
}

void SyncFolder(const std::string& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The names of temporary files beside a target: "." NAME "." and a suffix,
// of mkstemp's six characters for a named temporary file, or of sixteen hex
// digits for the hidden name a replacement is linked under.
constexpr size_t kTemporarySuffix = 6;
constexpr size_t kHiddenSuffix = 16;

std::string TemporaryPrefix(const std::string& target) {
    return "." + NameOf(target) + ".";
}

// A hidden name beside the target that no file has yet: for the moment
// between linking a finished file and renaming it over an existing target.
std::string FreshHiddenName(const std::string& target) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[kHiddenSuffix + 1];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    return FolderOf(target) + "/" + TemporaryPrefix(target) + suffix;
}

// Gives the unnamed file open at fd the name path. Kernels since 6.10 link it
// from the descriptor itself for the process that opened it; older ones (for
// a user without CAP_DAC_READ_SEARCH) only through its name under /proc,
// which is then used from the first refusal on.
bool LinkUnnamedFile(int fd, const std::string& path) {
    static std::atomic<bool> throughProc{false};
    if (!throughProc.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) {
            return true;
        }
        if (errno != ENOENT && errno != EPERM) {
            return false;
        }
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        throughProc.store(true, std::memory_order_relaxed);
        return true;
    }
    return false;
}

}  // namespace

AtomicFile::AtomicFile(std::string targetPath, Durability durability)
    : target_(std::move(targetPath)), durability_(durability) {
#ifdef O_TMPFILE
    // The file system may not know O_TMPFILE (EOPNOTSUPP, EISDIR on old
    // kernels); a named temporary file serves then.
    fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        unnamed_ = true;
        return;
    }
#endif
    std::string pattern = FolderOf(target_) + "/" + TemporaryPrefix(target_) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ >= 0) {
        temp_ = name.data();
        ApplyDefaultPermissions(fd_);
    } else {
        noteError();
    }
}

AtomicFile::AtomicFile(std::string targetPath, WriteSession& session)
    : AtomicFile(std::move(targetPath), session.durability()) {
    session_ = &session;
    keepExisting_ = session.keepsExisting();
}

void AtomicFile::noteError() {
    if (error_ == 0) {
        error_ = errno != 0 ? errno : EIO;
    }
}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::write(std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> pieces[] = {bytes};
    return write(pieces);
}

bool AtomicFile::write(std::span<const std::span<const uint8_t>> pieces) {
    if (fd_ < 0 || failed_) {
        return false;
    }
    std::vector<iovec> left;
    left.reserve(std::min<size_t>(pieces.size(), IOV_MAX));
    size_t next = 0;
    while (next < pieces.size() || !left.empty()) {
        while (next < pieces.size() && left.size() < IOV_MAX) {
            const std::span<const uint8_t> piece = pieces[next++];
            if (!piece.empty()) {
                left.push_back({const_cast<uint8_t*>(piece.data()), piece.size()});
            }
        }
        if (left.empty()) {
            break;
        }
        ssize_t n = ::writev(fd_, left.data(), static_cast<int>(left.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            noteError();
            failed_ = true;
            return false;
        }
        // Drops what was written: whole pieces, then the written part of the next.
        auto written = static_cast<size_t>(n);
        size_t done = 0;
        while (done < left.size() && written >= left[done].iov_len) {
            written -= left[done++].iov_len;
        }
        left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(done));
        if (!left.empty()) {
            left.front().iov_base = static_cast<uint8_t*>(left.front().iov_base) + written;
            left.front().iov_len -= written;
        }
    }
    return true;
}

bool AtomicFile::write(std::string_view text) {
    return write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

bool AtomicFile::setPermissions(unsigned mode) {
    return fd_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode & 07777)) == 0;
}

bool AtomicFile::commit() {
    const bool sync = durability_ != Durability::NoSync;
    if (fd_ < 0 || failed_ || (sync && ::fsync(fd_) != 0)) {
        noteError();
        discard();
        return false;
    }
    if (session_ != nullptr && !session_->mayCommit()) {
        errno = EIO;
        noteError();
        discard();
        return false;
    }
    // A named file is closed first: some file systems report a failed
    // write only then.
    if (!unnamed_) {
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) {
            noteError();
            discard();
            return false;
        }
    }
    const bool placed = placeFile();
    if (!placed) {
        noteError();
    }
    discard();
    if (!placed) {
        return false;
    }
    if (durability_ == Durability::Sync) {
        SyncFolder(FolderOf(target_));
    } else if (durability_ == Durability::SyncFile) {
        if (session_ != nullptr) {
            session_->noteWrittenFolder(FolderOf(target_));
        } else {
            SyncFolder(FolderOf(target_));
        }
    }
    return true;
}

namespace {

enum class TargetKind { Missing, Regular, Folder, Other };

// What stands at path, without following a symbolic link. A path that cannot
// be looked at counts as missing: the placing then fails with its own reason.
TargetKind KindAt(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return TargetKind::Missing;
    }
    if (S_ISREG(info.st_mode)) {
        return TargetKind::Regular;
    }
    return S_ISDIR(info.st_mode) ? TargetKind::Folder : TargetKind::Other;
}

// Swaps the names of two files in one step; false with errno when the file
// system cannot (EINVAL) or one of them is gone (ENOENT).
bool ExchangeNames(const std::string& a, const std::string& b) {
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

}  // namespace

// Puts the finished file at the target. What stands there is replaced only
// when it is a regular file (and the writer may replace): a device, a FIFO, a
// socket, a folder or a symbolic link, dangling or not, is never replaced nor
// written through. The check before each step only picks the step; the steps
// themselves refuse too, so that a file swapped in between is not lost.
bool AtomicFile::placeFile() {
    for (int attempt = 0; attempt < 8; ++attempt) {
        switch (KindAt(target_)) {
            case TargetKind::Folder:
                errno = EISDIR;
                return false;
            case TargetKind::Other:
                error_ = kNotRegularFile;
                return false;
            case TargetKind::Missing:
                if (placeNew()) {
                    return true;
                }
                if (errno != EEXIST) {
                    return false;
                }
                break;  // something took the name meanwhile: look again
            case TargetKind::Regular:
                if (keepExisting_) {
                    errno = EEXIST;
                    return false;
                }
                if (replaceRegularFile()) {
                    return true;
                }
                if (error_ != 0 || errno != ENOENT) {
                    return false;
                }
                break;  // the target went away meanwhile: look again
        }
    }
    errno = EBUSY;
    return false;
}

// Gives the file the target's name where nothing has it; a link, unlike a
// rename, never replaces.
bool AtomicFile::placeNew() {
    if (unnamed_) {
        return LinkUnnamedFile(fd_, target_);
    }
    if (::link(temp_.c_str(), target_.c_str()) != 0) {
        return false;
    }
    ::unlink(temp_.c_str());
    temp_.clear();
    return true;
}

// A name beside the target under which the finished file stands until it
// takes the target's place: the named temporary file, or for an unnamed one
// a fresh hidden link. Empty when none could be made.
std::string AtomicFile::incomingName() {
    if (!unnamed_) {
        return temp_;
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string hidden = FreshHiddenName(target_);
        if (LinkUnnamedFile(fd_, hidden)) {
            return hidden;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

// Replaces the regular file at the target by swapping the two names in one
// step and then looking at what was swapped out: a regular file is removed,
// anything else is swapped back unharmed. A file system that cannot swap
// names gets a plain rename after the check.
bool AtomicFile::replaceRegularFile() {
    const std::string incoming = incomingName();
    if (incoming.empty()) {
        return false;
    }
    auto dropIncoming = [&] {
        const int saved = errno;
        ::unlink(incoming.c_str());
        if (!unnamed_) {
            temp_.clear();
        }
        errno = saved;
    };
    if (ExchangeNames(incoming, target_)) {
        if (KindAt(incoming) == TargetKind::Regular) {
            dropIncoming();  // the replaced file
            return true;
        }
        // Back in place; failing that, the old one is renamed over the new.
        if (!ExchangeNames(incoming, target_)) {
            ::rename(incoming.c_str(), target_.c_str());
        }
        dropIncoming();
        error_ = kNotRegularFile;
        return false;
    }
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        if (KindAt(target_) == TargetKind::Other) {
            dropIncoming();
            error_ = kNotRegularFile;
            return false;
        }
        if (::rename(incoming.c_str(), target_.c_str()) == 0) {
            if (!unnamed_) {
                temp_.clear();
            }
            return true;
        }
    }
    if (unnamed_) {
        dropIncoming();
    }
    return false;
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

WriteSession::WriteSession(Flush flush, Existing existing) : flush_(flush), existing_(existing) {}

WriteSession::WriteSession(WriteSession& outer, std::function<bool()> holds)
    : outer_(&outer), flush_(outer.flush_), existing_(outer.existing_), holds_(std::move(holds)) {}

WriteSession::~WriteSession() {
    finish();
}

Durability WriteSession::durability() const {
    switch (flush_) {
        case Flush::EachWrite:
            return Durability::Sync;
        case Flush::WrittenFiles:
            return Durability::SyncFile;
        case Flush::None:
            break;
    }
    return Durability::NoSync;
}

bool WriteSession::mayCommit() {
    if (holds_) {
        asked_ = true;
        if (!holds_()) {
            refused_ = true;
            return false;
        }
    }
    return outer_ == nullptr || outer_->mayCommit();
}

void WriteSession::noteWrittenFolder(const std::string& folder) {
    if (outer_ != nullptr) {
        outer_->noteWrittenFolder(folder);
    } else if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
        folders_.push_back(folder);
    }
}

bool WriteSession::finish() {
    bool ok = true;
    // The names of the flushed files reach the disk with their folders.
    for (const std::string& folder : folders_) {
        int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::fsync(dir) != 0) {
            ok = false;
        }
        if (dir >= 0) {
            ::close(dir);
        }
    }
    folders_.clear();
    return ok;
}

void RemoveLeftoverTemporaryFiles(const std::string& target) {
    const std::string prefix = TemporaryPrefix(target);
    DIR* dir = ::opendir(FolderOf(target).c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const size_t suffix = name.size() - std::min(name.size(), prefix.size());
        if (name.starts_with(prefix) && (suffix == kTemporarySuffix || suffix == kHiddenSuffix)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

std::string WriteResult::reason(bool german) const {
    return ErrnoText(error, german);
}

WriteResult WriteFileAtomically(WriteSession& session, const std::string& path,
                                std::span<const uint8_t> bytes) {
    const std::span<const uint8_t> pieces[] = {bytes};
    return WriteFileAtomically(session, path, pieces);
}

WriteResult WriteFileAtomically(WriteSession& session, const std::string& path,
                                std::span<const std::span<const uint8_t>> pieces) {
    AtomicFile file(path, session);
    if (file.write(pieces) && file.commit()) {
        return WriteResult::written(path);
    }
    return WriteResult::failed(path, file.error());
}

}  // namespace pix
