/*
 * Gives tests real files to work on: scratch folders, whole-file reads and writes, special files,
 * a counter of writes based on inotify, and shell commands with captured output. Most helpers
 * report failure in their result, while ScratchDir throws when it cannot create its folder or
 * write a file, so that a test does not go on without its fixture.
 */
#include "support/TestFiles.h"

#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pixtest {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::current_path() / "scratch-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so afterwards pattern holds the real
    // folder name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::file(const std::string& name) const {
    return path_ + "/" + name;
}

std::string ScratchDir::write(const std::string& name, std::span<const uint8_t> bytes) const {
    std::string target = file(name);
    if (!WriteFileBytes(target, bytes)) {
        throw std::runtime_error("cannot write " + target);
    }
    return target;
}

WriteWatch::WriteWatch(const std::string& folder, const std::string& name) : name_(name) {
    // Non-blocking, so that count can read until the queue is empty and return instead of waiting
    // for the next event.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The folder is watched rather than the file, so the file need not exist yet and may be
    // replaced by a rename.
    if (fd_ >= 0 &&
        ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CREATE | IN_CLOSE_WRITE) < 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

WriteWatch::~WriteWatch() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int WriteWatch::count() {
    if (fd_ < 0) {
        return -1;
    }
    // Events are read in place through a cast pointer, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[16384];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // The name is padded with null bytes that len includes; comparing it as a C string
            // ignores them. Events without a name have len 0.
            if (event->len > 0 && name_ == event->name) {
                ++count_;
            }
            // Records vary in length: a 16-byte header with len 16 puts the next one 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // A running total: each call adds the events queued since the last one.
    return count_;
}

bool MakeNonRegularFile(const std::string& kind, const std::string& path) {
    if (kind == "fifo") {
        return ::mkfifo(path.c_str(), 0644) == 0;
    }
    if (kind == "device") {
        return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    }
    if (kind == "socket") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Leaves room for the terminating null, so the name is refused rather than cut short.
        if (path.size() >= sizeof address.sun_path) {
            return false;
        }
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // bind creates the file system entry, which remains after the descriptor is closed.
        const bool made =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return made;
    }
    if (kind == "symlink") {
        const std::string target = path + ".target";
        return WriteFileBytes(target, std::vector<uint8_t>{'o', 'l', 'd'}) &&
               ::symlink(target.c_str(), path.c_str()) == 0;
    }
    // Any other kind, "dangling" among them, ends here. The relative target is looked up in the
    // link's own folder.
    return ::symlink("nowhere", path.c_str()) == 0;
}

unsigned FileTypeAt(const std::string& path) {
    struct stat info {};
    // lstat describes a link itself, so a dangling one still reports its type.
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
    // at throws std::out_of_range for an offset outside the vector, so the fixture never grows.
    // The value 0x1234 is stored as 34 12.
    bytes.at(offset) = static_cast<uint8_t>(value);
    bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    PutU16(bytes, offset, static_cast<uint16_t>(value));
    PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

}  // namespace pixtest

namespace pixtest {

std::string ReadFileText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

CommandOutput RunShellCommand(const std::string& command) {
    CommandOutput result;
    // Only standard output comes through the pipe; a command must add 2>&1 to have its errors
    // captured too.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer;
    size_t n;
    // Reads to the end of the output before pclose waits for the command, which could otherwise
    // block on a full pipe.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.out.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace pixtest
