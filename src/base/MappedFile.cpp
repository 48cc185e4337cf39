#include "base/MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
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

// A file that shrinks while it is mapped turns reads of its lost pages into
// SIGBUS. The mapped ranges are kept in a table the signal handler can read
// without locks; a fault inside one of them gets a page of zeros in place of
// the lost page, so the reader sees damaged data (and refuses it) instead of
// the process ending. Faults anywhere else go on to the handler that was there
// before.
// As many as the kernel lets a process map (vm.max_map_count is 65530 by default).
constexpr size_t kGuardedRanges = 65536;

struct GuardedRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
};

std::array<GuardedRange, kGuardedRanges> guardedRanges;
struct sigaction previousBusAction {};

bool IsGuarded(uintptr_t address) {
    for (const GuardedRange& range : guardedRanges) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (begin != 0 && address >= begin && address < range.end.load(std::memory_order_acquire)) {
            return true;
        }
    }
    return false;
}

void PassOnBusError(int signal, siginfo_t* info, void* context) {
    if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction) {
        previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
        return;
    }
    // The default action: end the process with the signal, as it would have.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (IsGuarded(address)) {
        const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        void* start = reinterpret_cast<void*>(address / page * page);
        if (::mmap(start, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            return;
        }
    }
    PassOnBusError(signal, info, context);
}

void InstallBusErrorGuard() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousBusAction);
    });
}

// The table slot now holding [data, data + size), or -1 when the table is full.
int GuardRange(const uint8_t* data, size_t size) {
    InstallBusErrorGuard();
    const auto begin = reinterpret_cast<uintptr_t>(data);
    for (size_t i = 0; i < kGuardedRanges; ++i) {
        uintptr_t empty = 0;
        if (guardedRanges[i].begin.compare_exchange_strong(empty, begin,
                                                           std::memory_order_acq_rel)) {
            guardedRanges[i].end.store(begin + size, std::memory_order_release);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void UnguardRange(int slot) {
    if (slot >= 0) {
        guardedRanges[static_cast<size_t>(slot)].end.store(0, std::memory_order_release);
        guardedRanges[static_cast<size_t>(slot)].begin.store(0, std::memory_order_release);
    }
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
        return MappedFile(nullptr, 0, -1);
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) {
        return std::nullopt;
    }
    const int slot = GuardRange(static_cast<const uint8_t*>(data), size);
    if (slot < 0) {
        // Every guard is taken: an unguarded mapping could end the process.
        ::munmap(data, size);
        return std::nullopt;
    }
    return MappedFile(static_cast<const uint8_t*>(data), size, slot);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guardSlot_(std::exchange(other.guardSlot_, -1)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        guardSlot_ = std::exchange(other.guardSlot_, -1);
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
        UnguardRange(guardSlot_);
        ::munmap(const_cast<uint8_t*>(data_), size_);
    }
    data_ = nullptr;
    size_ = 0;
    guardSlot_ = -1;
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
