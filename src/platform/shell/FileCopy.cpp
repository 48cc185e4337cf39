#include "platform/shell/FileCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "base/ErrorText.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileOperations.h"
#include "platform/shell/FileOperationsShared.h"

namespace platform {

namespace fs = std::filesystem;
using namespace fileops;

namespace {

MountPointFunction& MountPointHook() {
    static MountPointFunction hook;
    return hook;
}

// Objects are moved by a rename only within one file system.
bool OnOneFileSystem(const std::string& a, const std::string& b) {
    return MountPointOf(a) == MountPointOf(b);
}

// True when both paths name one folder (through links or other spellings).
bool SameFolder(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// True when folder is the folder source or lies below it, links followed on
// both sides: a folder copied there would hold its own copy.
bool IsAtOrBelow(const std::string& folder, const std::string& source) {
    std::error_code failed;
    const fs::path inside = fs::canonical(folder, failed);
    const fs::path outer = failed ? fs::path() : fs::canonical(source, failed);
    if (failed) {
        return (folder + "/").rfind(source + "/", 0) == 0;
    }
    return (inside.string() + "/").rfind(outer.string() + "/", 0) == 0;
}

// A hidden name in folder for a copy that becomes name once whole.
std::string WorkingName(const std::string& folder, const std::string& name) {
    return FreeName(folder + "/." + name + ".pixmarrow-part", true);
}

// Copies files, links and folders with their contents, counting objects and
// bytes and asking the progress between them.
class Transfer {
public:
    explicit Transfer(OperationProgress* progress) : progress_(progress) {}

    bool cancelled() const { return cancelled_; }

    // Adds the objects and bytes below path (path included) to the totals.
    bool Count(const std::string& path) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            return !cancelled_;
        }
        state_.objectsTotal += 1;
        if (S_ISREG(info.st_mode)) {
            state_.bytesTotal += static_cast<uint64_t>(info.st_size);
        }
        if ((state_.objectsTotal & 255) == 0 && !Tick(path)) {
            return false;
        }
        std::vector<std::string> names;
        if (S_ISDIR(info.st_mode) && Entries(path, &names)) {
            for (const std::string& name : names) {
                if (!Count(path + "/" + name)) {
                    return false;
                }
            }
        }
        return !cancelled_;
    }

    // Tells the progress what is being worked on; false once it said stop.
    bool Tick(const std::string& current) {
        if (cancelled_) {
            return false;
        }
        if (progress_ != nullptr) {
            state_.current = current;
            cancelled_ = !progress_->Step(state_);
        }
        return !cancelled_;
    }

    // Copies from to to, which must not exist. On failure or cancel, to may
    // hold part of the copy: the caller removes it. A cancel is a failure
    // without a reason of its own (Stopped); cancelled() tells it apart.
    FileResult Copy(const std::string& from, const std::string& to) {
        if (!Tick(from)) {
            return Stopped();
        }
        struct stat info {};
        if (::lstat(from.c_str(), &info) != 0) {
            return FileResult::failed(ErrnoReason(from, errno));
        }
        FileResult result = CopyObject(from, to, info);
        if (!result) {
            return result;
        }
        state_.objectsDone += 1;
        return cancelled_ ? Stopped() : result;
    }

private:
    // The failure a cancel gives: the progress said stop, nothing else failed.
    static FileResult Stopped() { return FileResult::failed({}); }

    FileResult CopyObject(const std::string& from, const std::string& to, const struct stat& info) {
        if (S_ISDIR(info.st_mode)) {
            return CopyFolder(from, to, info);
        }
        if (S_ISREG(info.st_mode)) {
            return CopyFile(from, to, info);
        }
        if (S_ISLNK(info.st_mode)) {
            return CopyLink(from, to);
        }
        if (S_ISFIFO(info.st_mode)) {
            return ::mkfifo(to.c_str(), info.st_mode & 07777) == 0
                       ? FileResult::done()
                       : FileResult::failed(ErrnoReason(to, errno));
        }
        return FileResult::failed(Reason(from, "Diese Art Objekt kann nicht kopiert werden",
                                         "this kind of object cannot be copied"));
    }

    // The names in folder; false when it cannot be read.
    static bool Entries(const std::string& folder, std::vector<std::string>* names) {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (!dir) {
            return false;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names->push_back(std::move(name));
            }
        }
        return true;
    }

    static void KeepTimes(const std::string& path, const struct stat& info) {
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }

    FileResult CopyFolder(const std::string& from, const std::string& to, const struct stat& info) {
        if (::mkdir(to.c_str(), 0700) != 0) {
            return FileResult::failed(ErrnoReason(to, errno));
        }
        std::vector<std::string> names;
        if (!Entries(from, &names)) {
            return FileResult::failed(ErrnoReason(from, errno));
        }
        for (const std::string& name : names) {
            FileResult copied = Copy(from + "/" + name, to + "/" + name);
            if (!copied) {
                return copied;
            }
        }
        ::chmod(to.c_str(), info.st_mode & 07777);
        KeepTimes(to, info);
        return FileResult::done();
    }

    FileResult CopyFile(const std::string& from, const std::string& to, const struct stat& info) {
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            return FileResult::failed(ErrnoReason(from, errno));
        }
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            FileResult failed = FileResult::failed(ErrnoReason(to, errno));
            ::close(in);
            return failed;
        }
        buffer_.resize(kPiece);
        FileResult result = FileResult::done();
        for (;;) {
            ssize_t n = ::read(in, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                result = FileResult::failed(ErrnoReason(from, errno));
                break;
            }
            if (n == 0) {
                break;
            }
            if (!WriteAll(out, std::string_view(buffer_.data(), static_cast<size_t>(n)))) {
                result = FileResult::failed(ErrnoReason(to, errno));
                break;
            }
            state_.bytesDone += static_cast<uint64_t>(n);
            if (static_cast<size_t>(n) == kPiece && !Tick(from)) {
                result = Stopped();
                break;
            }
        }
        ::fchmod(out, info.st_mode & 07777);
        if (::close(out) != 0 && result) {
            result = FileResult::failed(ErrnoReason(to, errno));
        }
        ::close(in);
        if (result) {
            KeepTimes(to, info);
        }
        return result;
    }

    static FileResult CopyLink(const std::string& from, const std::string& to) {
        std::error_code failed;
        fs::path target = fs::read_symlink(from, failed);
        if (failed || ::symlink(target.c_str(), to.c_str()) != 0) {
            return FileResult::failed(ErrnoReason(from, failed ? failed.value() : errno));
        }
        return FileResult::done();
    }

    static constexpr size_t kPiece = 1 << 20;

    OperationProgress* progress_;
    ProgressState state_;
    bool cancelled_ = false;
    std::vector<char> buffer_;  // one copy buffer for all the files
};

// Removes a copy that is not to be kept; its folders may have been given the
// source's read-only modes already, which would keep their contents.
void RemoveCopy(const std::string& path) {
    std::error_code ignored;
    if (fs::is_directory(fs::symlink_status(path, ignored))) {
        ::chmod(path.c_str(), 0700);
        for (fs::recursive_directory_iterator it(path, ignored), end; !ignored && it != end;
             it.increment(ignored)) {
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
                ::chmod(it->path().c_str(), 0700);
            }
        }
    }
    fs::remove_all(path, ignored);
}

// Copies from to target (which is free) through the working name; done when
// target holds the whole copy. Nothing is left behind otherwise.
FileResult CopyToFreeTarget(Transfer& transfer, const std::string& from, const std::string& target,
                            const std::string& working) {
    FileResult copied = transfer.Copy(from, working);
    if (!copied) {
        RemoveCopy(working);
        return copied;
    }
    int code = RenameNoReplace(working, target);
    if (code != 0) {
        RemoveCopy(working);
        return FileResult::failed(ErrnoReason(target, code));
    }
    return FileResult::done(target);
}

// What a copy of several objects reports when the progress stopped it: the
// last failure before, else a failure without a reason of its own.
FileResult StoppedAfter(const FileResult& outcome) {
    return outcome ? FileResult::failed({}) : outcome;
}

}  // namespace

namespace fileops {

FileResult CopyWholeTo(const std::string& from, const std::string& target,
                       const std::string& workFolder, OperationProgress* progress) {
    Transfer transfer(progress);
    FileResult result =
        transfer.Count(from)
            ? CopyToFreeTarget(transfer, from, target,
                               WorkingName(workFolder, std::string(FileNameOf(target))))
            : FileResult::failed({});
    if (transfer.cancelled()) {
        return FileResult::failed(Reason(from, "Abgebrochen", "cancelled"));
    }
    return result;
}

}  // namespace fileops

std::string MountPointOf(const std::string& path) {
    if (MountPointHook()) {
        return MountPointHook()(path);
    }
    std::string current = WithoutTrailingSlashes(path.empty() ? std::string("/") : path);
    struct stat info {};
    while (::stat(current.c_str(), &info) != 0 && current != "/") {
        current = ParentFolderOf(current);
    }
    if (char* resolved = ::realpath(current.c_str(), nullptr)) {
        current = resolved;
        std::free(resolved);
    }
    while (current != "/") {
        const std::string parent = ParentFolderOf(current);
        struct stat above {};
        if (::stat(parent.c_str(), &above) != 0 || above.st_dev != info.st_dev) {
            break;
        }
        current = parent;
    }
    return current;
}

void SetMountPointFunction(MountPointFunction function) {
    MountPointHook() = std::move(function);
}

FileResult CopyInto(const std::vector<std::string>& sources, const std::string& folder, bool move,
                    OperationProgress* progress) {
    // A failed item does not stop the others; the last failure is reported.
    FileResult outcome = FileResult::done();
    // Moves within one file system are renames; the rest are copied after
    // all of it has been counted.
    std::vector<std::string> copies;
    for (const std::string& source : sources) {
        struct stat info {};
        if (::lstat(source.c_str(), &info) != 0) {
            outcome = FileResult::failed(ErrnoReason(source, errno));
            continue;
        }
        // Moving an object into the folder it is in leaves it as it is, as
        // file managers do, instead of renaming it to a free name.
        if (move && SameFolder(ParentFolderOf(source), folder)) {
            continue;
        }
        const bool isFolder = S_ISDIR(info.st_mode);
        std::string target = FreeName(folder + "/" + std::string(FileNameOf(source)), isFolder);
        // A folder is not copied into itself or below itself.
        if (isFolder && IsAtOrBelow(folder, source)) {
            outcome = FileResult::failed(Reason(source, "Kann nicht in sich selbst kopiert werden",
                                                "cannot be copied into itself"));
            continue;
        }
        if (move && MountPointOf(source) == source) {
            outcome = FileResult::failed(Reason(source, "Dort ist ein Dateisystem eingehängt",
                                                "a file system is mounted there"));
            continue;
        }
        if (move && OnOneFileSystem(ParentFolderOf(source), folder)) {
            int code = RenameNoReplace(source, target);
            if (code == 0) {
                continue;
            }
            if (code != EXDEV) {
                outcome = FileResult::failed(ErrnoReason(source, code));
                continue;
            }
        }
        copies.push_back(source);
    }
    Transfer transfer(progress);
    for (const std::string& source : copies) {
        if (!transfer.Count(source)) {
            return StoppedAfter(outcome);
        }
    }
    for (const std::string& source : copies) {
        std::error_code failed;
        const bool isFolder = fs::is_directory(fs::symlink_status(source, failed));
        const std::string name(FileNameOf(source));
        FileResult copied = CopyToFreeTarget(
            transfer, source, FreeName(folder + "/" + name, isFolder), WorkingName(folder, name));
        if (!copied) {
            if (transfer.cancelled()) {
                return StoppedAfter(outcome);
            }
            outcome = std::move(copied);
            continue;
        }
        if (move) {
            fs::remove_all(source, failed);
            if (failed) {
                outcome =
                    FileResult::failed(Reason(source,
                                              "Kopiert, aber nicht alles konnte entfernt werden: " +
                                                  pix::ErrnoText(failed.value(), true),
                                              "copied, but not all of it could be removed: " +
                                                  pix::ErrnoText(failed.value(), false)));
            }
        }
    }
    return outcome;
}

size_t CountObjects(const std::string& path, size_t limit) {
    size_t count = 1;
    std::error_code failed;
    if (!fs::is_directory(fs::symlink_status(path, failed))) {
        return count;
    }
    for (fs::recursive_directory_iterator
             it(path, fs::directory_options::skip_permission_denied, failed),
         end;
         it != end && count < limit; it.increment(failed)) {
        if (failed) {
            break;
        }
        ++count;
    }
    return count;
}

}  // namespace platform
