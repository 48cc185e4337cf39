#include "platform/shell/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
}

void SetErrno(std::string* error, const std::string& what, int code) {
    SetError(error, what + ": " + std::strerror(code));
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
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

// A rename that never replaces an existing object.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // File systems without the flag: test, then rename.
    if (Exists(to)) {
        return EEXIST;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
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

bool MoveToTrash(const std::string& path, std::string* error) {
    if (path.empty() || path[0] != '/' || !Exists(path)) {
        SetError(error, path + ": no such file or folder");
        return false;
    }
    const std::string trash = HomeTrashFolder();
    std::error_code ignored;
    fs::create_directories(trash + "/files", ignored);
    fs::create_directories(trash + "/info", ignored);
    ::chmod(trash.c_str(), 0700);

    // The info file is made first and exclusively: it reserves the name.
    const std::string name = NameOf(path);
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
            SetErrno(error, infoPath, errno);
            return false;
        }
    }
    if (fd < 0) {
        SetError(error, path + ": no free name in the trash");
        return false;
    }
    const std::string info =
        "[Trash Info]\nPath=" + EscapePath(path) + "\nDeletionDate=" + LocalTimeNow() + "\n";
    bool written = WriteAll(fd, info);
    written = ::fsync(fd) == 0 && written;
    ::close(fd);
    if (!written) {
        SetError(error, infoPath + ": could not be written");
        ::unlink(infoPath.c_str());
        return false;
    }
    int code = RenameNoReplace(path, trash + "/files/" + chosen);
    if (code != 0) {
        ::unlink(infoPath.c_str());
        SetErrno(error, path, code);
        return false;
    }
    return true;
}

std::string FreeName(const std::string& path, bool isFolder) {
    if (!Exists(path)) {
        return path;
    }
    const std::string folder = FolderOf(path);
    const std::string name = NameOf(path);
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

bool RenameOnCollision(const std::string& from, const std::string& to, std::string* finalPath,
                       std::string* error) {
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) {
        SetErrno(error, from, errno);
        return false;
    }
    if (from == to) {
        if (finalPath != nullptr) {
            *finalPath = to;
        }
        return true;
    }
    const bool isFolder = S_ISDIR(info.st_mode);
    // A name taken between the choice and the rename is chosen again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string target = FreeName(to, isFolder);
        int code = RenameNoReplace(from, target);
        if (code == 0) {
            if (finalPath != nullptr) {
                *finalPath = target;
            }
            return true;
        }
        if (code != EEXIST) {
            SetErrno(error, from, code);
            return false;
        }
    }
    SetError(error, to + ": no free name");
    return false;
}

bool MakeNewFolder(const std::string& folder, const std::string& name, std::string* made,
                   std::string* error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string target = FreeName(folder + "/" + name, true);
        if (::mkdir(target.c_str(), 0777) == 0) {
            if (made != nullptr) {
                *made = target;
            }
            return true;
        }
        if (errno != EEXIST) {
            SetErrno(error, target, errno);
            return false;
        }
    }
    SetError(error, folder + ": no free name");
    return false;
}

bool MakeLink(const std::string& target, const std::string& linkName, std::string* made,
              std::string* error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string link = FreeName(FolderOf(target) + linkName, false);
        if (::symlink(target.c_str(), link.c_str()) == 0) {
            if (made != nullptr) {
                *made = link;
            }
            return true;
        }
        if (errno != EEXIST) {
            SetErrno(error, link, errno);
            return false;
        }
    }
    SetError(error, target + ": no free name");
    return false;
}

bool CopyInto(const std::vector<std::string>& sources, const std::string& folder, bool move,
              std::string* error) {
    bool all = true;
    for (const std::string& source : sources) {
        struct stat info {};
        if (::lstat(source.c_str(), &info) != 0) {
            SetErrno(error, source, errno);
            all = false;
            continue;
        }
        const bool isFolder = S_ISDIR(info.st_mode);
        std::string target = FreeName(folder + "/" + NameOf(source), isFolder);
        // A folder is not copied into itself or below itself.
        if (isFolder && (target + "/").rfind(source + "/", 0) == 0) {
            SetError(error, source + ": cannot be copied into itself");
            all = false;
            continue;
        }
        if (move) {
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
        std::error_code failed;
        fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks,
                 failed);
        if (failed) {
            SetError(error, source + ": " + failed.message());
            all = false;
            continue;
        }
        if (move) {
            fs::remove_all(source, failed);
            if (failed) {
                SetError(error, source + ": " + failed.message());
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

}  // namespace platform
