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
    // hold part of the copy: the caller removes it.
    bool Copy(const std::string& from, const std::string& to, std::string* error) {
        if (!Tick(from)) {
            return false;
        }
        struct stat info {};
        if (::lstat(from.c_str(), &info) != 0) {
            SetErrno(error, from, errno);
            return false;
        }
        bool done = false;
        if (S_ISDIR(info.st_mode)) {
            done = CopyFolder(from, to, info, error);
        } else if (S_ISREG(info.st_mode)) {
            done = CopyFile(from, to, info, error);
        } else if (S_ISLNK(info.st_mode)) {
            done = CopyLink(from, to, error);
        } else if (S_ISFIFO(info.st_mode)) {
            done = ::mkfifo(to.c_str(), info.st_mode & 07777) == 0;
            if (!done) {
                SetErrno(error, to, errno);
            }
        } else {
            SetReason(error, from, "Diese Art Objekt kann nicht kopiert werden",
                      "this kind of object cannot be copied");
        }
        state_.objectsDone += done ? 1 : 0;
        return done && !cancelled_;
    }

private:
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

    bool CopyFolder(const std::string& from, const std::string& to, const struct stat& info,
                    std::string* error) {
        if (::mkdir(to.c_str(), 0700) != 0) {
            SetErrno(error, to, errno);
            return false;
        }
        std::vector<std::string> names;
        if (!Entries(from, &names)) {
            SetErrno(error, from, errno);
            return false;
        }
        for (const std::string& name : names) {
            if (!Copy(from + "/" + name, to + "/" + name, error)) {
                return false;
            }
        }
        ::chmod(to.c_str(), info.st_mode & 07777);
        KeepTimes(to, info);
        return true;
    }

    bool CopyFile(const std::string& from, const std::string& to, const struct stat& info,
                  std::string* error) {
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            SetErrno(error, from, errno);
            return false;
        }
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            SetErrno(error, to, errno);
            ::close(in);
            return false;
        }
        buffer_.resize(kPiece);
        bool done = true;
        for (;;) {
            ssize_t n = ::read(in, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                SetErrno(error, from, errno);
                done = false;
                break;
            }
            if (n == 0) {
                break;
            }
            if (!WriteAll(out, std::string_view(buffer_.data(), static_cast<size_t>(n)))) {
                SetErrno(error, to, errno);
                done = false;
                break;
            }
            state_.bytesDone += static_cast<uint64_t>(n);
            if (static_cast<size_t>(n) == kPiece && !Tick(from)) {
                done = false;
                break;
            }
        }
        ::fchmod(out, info.st_mode & 07777);
        if (::close(out) != 0 && done) {
            SetErrno(error, to, errno);
            done = false;
        }
        ::close(in);
        if (done) {
            KeepTimes(to, info);
        }
        return done;
    }

    static bool CopyLink(const std::string& from, const std::string& to, std::string* error) {
        std::error_code failed;
        fs::path target = fs::read_symlink(from, failed);
        if (failed || ::symlink(target.c_str(), to.c_str()) != 0) {
            SetErrno(error, from, failed ? failed.value() : errno);
            return false;
        }
        return true;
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

// Copies from to target (which is free) through the working name; true when
// target holds the whole copy. Nothing is left behind otherwise.
bool CopyToFreeTarget(Transfer& transfer, const std::string& from, const std::string& target,
                      const std::string& working, std::string* error) {
    if (!transfer.Copy(from, working, error)) {
        RemoveCopy(working);
        return false;
    }
    int code = RenameNoReplace(working, target);
    if (code != 0) {
        RemoveCopy(working);
        SetErrno(error, target, code);
        return false;
    }
    return true;
}

}  // namespace

namespace fileops {

bool CopyWholeTo(const std::string& from, const std::string& target, const std::string& workFolder,
                 OperationProgress* progress, std::string* error, bool& cancelled) {
    Transfer transfer(progress);
    const bool done =
        transfer.Count(from) &&
        CopyToFreeTarget(transfer, from, target,
                         WorkingName(workFolder, std::string(FileNameOf(target))), error);
    cancelled = transfer.cancelled();
    return done;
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

static bool CopyIntoReporting(const std::vector<std::string>& sources, const std::string& folder,
                              bool move, std::string* error, OperationProgress* progress) {
    bool all = true;
    // Moves within one file system are renames; the rest are copied after
    // all of it has been counted.
    std::vector<std::string> copies;
    for (const std::string& source : sources) {
        struct stat info {};
        if (::lstat(source.c_str(), &info) != 0) {
            SetErrno(error, source, errno);
            all = false;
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
            SetReason(error, source, "Kann nicht in sich selbst kopiert werden",
                      "cannot be copied into itself");
            all = false;
            continue;
        }
        if (move && MountPointOf(source) == source) {
            SetReason(error, source, "Dort ist ein Dateisystem eingehängt",
                      "a file system is mounted there");
            all = false;
            continue;
        }
        if (move && OnOneFileSystem(ParentFolderOf(source), folder)) {
            int code = RenameNoReplace(source, target);
            if (code == 0) {
                continue;
            }
            if (code != EXDEV) {
                SetErrno(error, source, code);
                all = false;
                continue;
            }
        }
        copies.push_back(source);
    }
    Transfer transfer(progress);
    for (const std::string& source : copies) {
        if (!transfer.Count(source)) {
            return false;
        }
    }
    for (const std::string& source : copies) {
        std::error_code failed;
        const bool isFolder = fs::is_directory(fs::symlink_status(source, failed));
        const std::string name(FileNameOf(source));
        if (!CopyToFreeTarget(transfer, source, FreeName(folder + "/" + name, isFolder),
                              WorkingName(folder, name), error)) {
            all = false;
            if (transfer.cancelled()) {
                return false;
            }
            continue;
        }
        if (move) {
            fs::remove_all(source, failed);
            if (failed) {
                SetReason(error, source,
                          "Kopiert, aber nicht alles konnte entfernt werden: " +
                              pix::ErrnoText(failed.value(), true),
                          "copied, but not all of it could be removed: " +
                              pix::ErrnoText(failed.value(), false));
                all = false;
            }
        }
    }
    return all;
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

FileResult CopyInto(const std::vector<std::string>& sources, const std::string& folder, bool move,
                    OperationProgress* progress) {
    std::string error;
    const bool done = CopyIntoReporting(sources, folder, move, &error, progress);
    return done ? FileResult::done() : FileResult::failed(std::move(error));
}

}  // namespace platform
