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
// FIFO from blocking the open; the fstat check then refuses it. On failure
// error holds the errno, ENODEV for what is no regular file.
int OpenRegularFile(const std::string& path, struct stat& info, int& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    if (::fstat(fd, &info) != 0) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = ENODEV;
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
// before. The lowest page served so per range is noted, so that a reader can
// tell whether the bytes it took were the file's.
// As many as the kernel lets a process map (vm.max_map_count is 65530 by default).
constexpr size_t kGuardedRanges = 65536;

struct GuardedRange {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    // The address of the first page read as zeros; UINTPTR_MAX while none was.
    std::atomic<uintptr_t> firstLost{UINTPTR_MAX};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free,
              "the signal handler writes the table without locks");

std::array<GuardedRange, kGuardedRanges> guardedRanges;
struct sigaction previousBusAction {};

// The range holding address, or null when no mapping of a file does.
GuardedRange* GuardedRangeOf(uintptr_t address) {
    for (GuardedRange& range : guardedRanges) {
        const uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (begin != 0 && address >= begin && address < range.end.load(std::memory_order_acquire)) {
            return &range;
        }
    }
    return nullptr;
}

void NoteLostPage(GuardedRange& range, uintptr_t page) {
    uintptr_t lowest = range.firstLost.load(std::memory_order_relaxed);
    while (page < lowest &&
           !range.firstLost.compare_exchange_weak(lowest, page, std::memory_order_acq_rel)) {
    }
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
    if (GuardedRange* range = GuardedRangeOf(address)) {
        const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        const uintptr_t start = address / page * page;
        if (::mmap(reinterpret_cast<void*>(start), page, PROT_READ,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            NoteLostPage(*range, start);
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
            guardedRanges[i].firstLost.store(UINTPTR_MAX, std::memory_order_release);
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

Checked<MappedFile> MappedFile::open(const std::string& path) {
    int failure = 0;
    auto fail = [](int reason) { return ReadError::systemError(reason); };
    struct stat info {};
    int fd = OpenRegularFile(path, info, failure);
    if (fd < 0) {
        return fail(failure);
    }
    const auto size = static_cast<size_t>(info.st_size);
    const auto device = static_cast<uint64_t>(info.st_dev);
    const auto inode = static_cast<uint64_t>(info.st_ino);
    if (size == 0) {
        ::close(fd);
        return MappedFile(nullptr, 0, -1, path, device, inode);
    }
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    failure = errno;
    ::close(fd);
    if (data == MAP_FAILED) {
        return fail(failure);
    }
    const int slot = GuardRange(static_cast<const uint8_t*>(data), size);
    if (slot < 0) {
        // Every guard is taken: an unguarded mapping could end the process.
        ::munmap(data, size);
        return fail(ENOMEM);
    }
    return MappedFile(static_cast<const uint8_t*>(data), size, slot, path, device, inode);
}

std::shared_ptr<const MappedFile> MappedFile::openShared(const std::string& path) {
    auto file = open(path);
    return file ? std::make_shared<const MappedFile>(std::move(*file)) : nullptr;
}

bool MappedFile::intact(size_t offset, size_t size) const {
    if (offset > size_ || size > size_ - offset) {
        return false;
    }
    if (data_ == nullptr) {
        return true;
    }
    auto firstLost = [this] {
        return guardSlot_ >= 0 ? guardedRanges[static_cast<size_t>(guardSlot_)].firstLost.load(
                                     std::memory_order_acquire)
                               : UINTPTR_MAX;
    };
    const auto end = reinterpret_cast<uintptr_t>(data_ + offset + size);
    if (firstLost() < end) {
        return false;
    }
    // A file cut inside a page loses no page there: the page's rest reads as
    // zeros without a fault. The page after the range's end tells without a
    // system call: it is still the file's only while the file reaches past
    // it, and a file cut before it loses it when it is read. Past the
    // mapping's last page, or when that page is lost, the file's size now
    // decides. A file put in the path's place is another file; the mapping
    // keeps the one it mapped.
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t next = (offset + size + page - 1) / page * page;
    if (guardSlot_ >= 0 && next < size_) {
        (void)static_cast<const volatile uint8_t*>(data_)[next];
        if (firstLost() > reinterpret_cast<uintptr_t>(data_ + next)) {
            return true;
        }
    }
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0 || static_cast<uint64_t>(info.st_dev) != device_ ||
        static_cast<uint64_t>(info.st_ino) != inode_) {
        return true;
    }
    return static_cast<uint64_t>(info.st_size) >= offset + size;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      guardSlot_(std::exchange(other.guardSlot_, -1)),
      path_(std::move(other.path_)),
      device_(other.device_),
      inode_(other.inode_) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        guardSlot_ = std::exchange(other.guardSlot_, -1);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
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
