#include "base/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace pix {

namespace {

// Opens path for reading only when it names a regular file. O_NONBLOCK keeps a
// FIFO from blocking the open; the fstat check then refuses it.
int OpenRegularFile(const std::string& path, struct stat& info) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::optional<MappedFile> MappedFile::open(const std::string& path) {
    struct stat info {};
    int fd = OpenRegularFile(path, info);
    if (fd < 0) {
        return std::nullopt;
    }
    const auto size = static_cast<size_t>(info.st_size);
    if (size == 0) {
        ::close(fd);
        return MappedFile(nullptr, 0);
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) {
        return std::nullopt;
    }
    return MappedFile(static_cast<const uint8_t*>(data), size);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() {
    release();
}

void MappedFile::dropResidentPages(size_t offset, size_t size) const {
    if (data_ == nullptr || offset >= size_ || size == 0) {
        return;
    }
    size = std::min(size, size_ - offset);
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(data_ + offset) / page * page;
    const auto end = reinterpret_cast<uintptr_t>(data_ + offset + size);
    // The mapping is private and never written, so dropped pages come back
    // unchanged from the file.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

void MappedFile::release() {
    if (data_ != nullptr) {
        ::munmap(const_cast<uint8_t*>(data_), size_);
    }
    data_ = nullptr;
    size_ = 0;
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    constexpr int64_t kNsPerSecond = 1000000000;
    return FileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                     static_cast<uint64_t>(info.st_size),
                     int64_t{info.st_mtim.tv_sec} * kNsPerSecond + info.st_mtim.tv_nsec,
                     int64_t{info.st_ctim.tv_sec} * kNsPerSecond + info.st_ctim.tv_nsec};
}

FileHead ReadFileHead(const std::string& path, size_t maxBytes) {
    FileHead head;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        head.error = errno;
        return head;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        head.notRegular = true;
        ::close(fd);
        return head;
    }
    // One byte more than asked shows whether the file goes on; files whose
    // size the system does not know beforehand (/proc) are read to their end.
    const size_t wanted = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    char buffer[65536];
    while (head.bytes.size() < wanted) {
        const size_t chunk = std::min(sizeof buffer, wanted - head.bytes.size());
        ssize_t n = ::read(fd, buffer, chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            head.error = errno;
            break;
        }
        if (n == 0) {
            break;
        }
        head.bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (head.bytes.size() > maxBytes) {
        head.bytes.resize(maxBytes);
        head.truncated = true;
    }
    return head;
}

std::optional<std::string> ReadSmallFile(const std::string& path, size_t maxBytes) {
    FileHead head = ReadFileHead(path, maxBytes);
    if (!head.ok() || head.truncated) {
        return std::nullopt;
    }
    return std::move(head.bytes);
}

}  // namespace pix
