#include "platform/shell/Trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/ErrorText.h"
#include "platform/paths/Paths.h"
#include "platform/shell/FileOperationsShared.h"

namespace platform {

namespace fs = std::filesystem;
using namespace fileops;

namespace {

// Path of the trash info: each byte outside the unreserved set and "/" is
// written as %XX, since file managers read that line as a URL-escaped path.
std::string EscapePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Makes folder with mode 0700 unless it is there; true when it is then a
// folder of the user and no link.
bool UsableTrashFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid();
}

// The folder path is in, with its links resolved, and path's own name.
std::string ResolvedParent(const std::string& path) {
    const std::string parent = ParentFolderOf(path);
    char* resolved = ::realpath(parent.c_str(), nullptr);
    if (resolved == nullptr) {
        return path;
    }
    std::string folder = resolved;
    std::free(resolved);
    return (folder == "/" ? std::string() : folder) + "/" + std::string(FileNameOf(path));
}

}  // namespace

std::string HomeTrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        return std::string(data) + "/Trash";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share/Trash";
}

TrashChoice ChooseTrash(const std::string& path) {
    const std::string home = HomeTrashFolder();
    const std::string top = MountPointOf(ParentFolderOf(path));
    if (top == MountPointOf(home)) {
        return {home, std::string(), false};
    }
    const std::string uid = std::to_string(::getuid());
    const std::string base = top == "/" ? std::string() : top;
    // A trash the administrator made for all users: a sticky folder, no link.
    struct stat shared {};
    if (::lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) &&
        (shared.st_mode & S_ISVTX) != 0 && UsableTrashFolder(base + "/.Trash/" + uid)) {
        return {base + "/.Trash/" + uid, top, false};
    }
    if (UsableTrashFolder(base + "/.Trash-" + uid)) {
        return {base + "/.Trash-" + uid, top, false};
    }
    return {home, std::string(), true};
}

FileResult MoveToTrash(const std::string& given, OperationProgress* progress) {
    const std::string original = WithoutTrailingSlashes(given);
    if (original.empty() || original[0] != '/' || original == "/" || !Exists(original)) {
        return FileResult::failed(ErrnoReason(given, ENOENT));
    }
    const std::string path = ResolvedParent(original);
    // A mounted file system is no object to move: its copy would be made and
    // its contents removed.
    if (MountPointOf(path) == path) {
        return FileResult::failed(
            Reason(path, "Dort ist ein Dateisystem eingehängt", "a file system is mounted there"));
    }
    const TrashChoice choice = ChooseTrash(path);
    const std::string& trash = choice.folder;
    std::error_code ignored;
    if (choice.topdir.empty()) {
        fs::create_directories(trash, ignored);
        ::chmod(trash.c_str(), 0700);
    }
    ::mkdir((trash + "/files").c_str(), 0700);
    ::mkdir((trash + "/info").c_str(), 0700);

    // The info file is made first and exclusively: it reserves the name.
    const std::string name(FileNameOf(path));
    std::string chosen;
    std::string infoPath;
    int fd = -1;
    for (int number = 1; number < 10000 && fd < 0; ++number) {
        chosen = number == 1 ? name : name + "." + std::to_string(number);
        infoPath = trash + "/info/" + chosen + ".trashinfo";
        if (Exists(trash + "/files/" + chosen)) {
            continue;
        }
        fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return FileResult::failed(ErrnoReason(infoPath, errno));
        }
    }
    if (fd < 0) {
        return FileResult::failed(
            Reason(path, "Kein freier Name im Papierkorb", "no free name in the trash"));
    }
    // The home trash keeps absolute paths, a trash of a file system the path
    // below the folder it is mounted on.
    const std::string recorded =
        choice.topdir.empty() ? path
                              : path.substr(choice.topdir == "/" ? 1 : choice.topdir.size() + 1);
    const std::string info =
        "[Trash Info]\nPath=" + EscapePath(recorded) + "\nDeletionDate=" + LocalTimeNow() + "\n";
    bool written = WriteAll(fd, info);
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    if (!written) {
        ::unlink(infoPath.c_str());
        return FileResult::failed(
            Reason(infoPath, "Konnte nicht geschrieben werden", "could not be written"));
    }
    const std::string target = trash + "/files/" + chosen;
    int code = choice.copies ? EXDEV : RenameNoReplace(path, target);
    if (code == EXDEV) {
        // Another file system: a whole copy first, then the original goes.
        FileResult copied = CopyWholeTo(path, target, trash, progress);
        if (!copied) {
            ::unlink(infoPath.c_str());
            return copied;
        }
        fs::remove_all(path, ignored);
        if (ignored) {
            return FileResult::failed(
                Reason(path,
                       "Im Papierkorb, aber nicht alles konnte entfernt werden: " +
                           pix::ErrnoText(ignored.value(), true),
                       "in the trash, but not all of it could be removed: " +
                           pix::ErrnoText(ignored.value(), false)));
        }
        return FileResult::done();
    }
    if (code != 0) {
        ::unlink(infoPath.c_str());
        return FileResult::failed(ErrnoReason(path, code));
    }
    return FileResult::done();
}

}  // namespace platform
