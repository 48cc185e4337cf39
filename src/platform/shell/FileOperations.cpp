/*
 * Makes single objects (a renamed file, a new folder, a symbolic link) under a name that is not
 * taken, and holds the helpers for error texts, writing and renaming. The rename, folder and link
 * operations go through one loop that picks a name and then tries to make the object there, so the
 * system call, not the earlier look at the disk, decides whether the name was free. Error numbers
 * travel up as plain ints and become words only when a FileResult is built.
 */
#include "platform/shell/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "base/ErrorText.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileOperationsShared.h"
#include "platform/shell/ShellLanguage.h"

namespace platform {

namespace fileops {

std::string ErrnoReason(const std::string& what, int code) {
    return what + ": " + pix::ErrnoText(code, ShellGermanTexts());
}

std::string Reason(const std::string& what, std::string_view german, std::string_view english) {
    return what + ": " + std::string(ShellText(german, english));
}

// Uses lstat so that a dangling link counts as taken. With stat, FreeName would keep offering the
// link's name and mkdir or symlink would answer EEXIST on each attempt.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool WriteAll(int fd, std::string_view text) {
    size_t done = 0;
    // write may take only part of the text, so each round continues after the bytes already
    // written; a call interrupted by a signal is repeated.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Only these two errors mean that the flag or the call is not supported; others, EEXIST among
    // them, are the real answer and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // File systems without the flag: test, then rename.
    if (Exists(to)) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace fileops

using namespace fileops;

namespace {

// Makes an object under the free name FreeName gives for wanted, choosing
// again when another process takes that name between the choice and the
// making. make makes the object at the path it is given and answers 0 or the
// error number. Done with the path made; else the reason, naming failedObject
// (the name tried when that is empty).
FileResult MakeUnderFreeName(const std::string& wanted, bool isFolder,
                             const std::string& failedObject,
                             const std::function<int(const std::string& path)>& make) {
    // Only EEXIST leads to another round, because a newly chosen name cannot cure other errors.
    // The limit ends the loop if names keep being taken.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = FreeName(wanted, isFolder);
        const int code = make(path);
        if (code == 0) {
            return FileResult::done(std::move(path));
        }
        if (code != EEXIST) {
            return FileResult::failed(
                ErrnoReason(failedObject.empty() ? path : failedObject, code));
        }
    }
    return FileResult::failed(Reason(wanted, "Kein freier Name", "no free name"));
}

// 0 when the call succeeded, else its error number.
int ErrnoOf(int result) {
    return result == 0 ? 0 : errno;
}

}  // namespace

std::string FreeName(const std::string& path, bool isFolder) {
    if (!Exists(path)) {
        return path;
    }
    const std::string folder = FolderPartOf(path);
    const std::string name(FileNameOf(path));
    // Only the last dot splits the name: "a.tar.gz" becomes "a.tar (2).gz". For a folder, or a
    // name without a dot, npos makes the stem the whole name and leaves the extension empty.
    auto point = isFolder ? std::string::npos : name.find_last_of('.');
    if (point == 0) {
        point = std::string::npos;  // ".profile" is all name
    }
    const std::string stem = name.substr(0, point);
    const std::string extension = point == std::string::npos ? std::string() : name.substr(point);
    for (int number = 2;; ++number) {
        std::string candidate = folder + stem + " (" + std::to_string(number) + ")" + extension;
        if (!Exists(candidate)) {
            return candidate;
        }
    }
}

FileResult RenameOnCollision(const std::string& from, const std::string& to) {
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) {
        return FileResult::failed(ErrnoReason(from, errno));
    }
    // Without this, FreeName would find the object itself under its own name and the rename would
    // move it to "name (2)".
    if (from == to) {
        return FileResult::done(to);
    }
    // The type comes from lstat, so a link to a folder is numbered like a file, before its
    // extension.
    return MakeUnderFreeName(to, S_ISDIR(info.st_mode), from, [&from](const std::string& target) {
        return RenameNoReplace(from, target);
    });
}

FileResult MakeNewFolder(const std::string& folder, const std::string& name) {
    return MakeUnderFreeName(folder + "/" + name, true, {}, [](const std::string& target) {
        return ErrnoOf(::mkdir(target.c_str(), 0777));
    });
}

FileResult MakeLink(const std::string& target, const std::string& linkName) {
    return MakeUnderFreeName(FolderPartOf(target) + linkName, false, {},
                             [&target](const std::string& link) {
                                 return ErrnoOf(::symlink(target.c_str(), link.c_str()));
                             });
}

FileResult FileResult::failed(std::string reason) {
    // An empty error means success to ok(), so a failure without a reason gets a general word.
    return {
        {},
        reason.empty() ? std::string(ShellText("fehlgeschlagen", "failed")) : std::move(reason)};
}

}  // namespace platform
