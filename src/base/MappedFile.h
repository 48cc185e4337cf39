#pragma once

// A regular file mapped read-only into memory. Anything that is not a regular
// file (folders, devices, pipes) is refused, so that opening a user's selection
// can never block or read without end. Should the file shrink while it is
// mapped, its lost pages read as zeros instead of ending the process with
// SIGBUS (the first mapping installs the handler for that); intact() tells a
// reader whether bytes it took may have been such zeros.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "base/ReadError.h"

namespace pix {

class MappedFile {
public:
    // The mapping of the file, or the system error of the open or the
    // mapping that failed (ReadError::systemError; ENODEV for a file that is
    // no regular file).
    static Checked<MappedFile> open(const std::string& path);
    // The same as one mapping for several readers of the file; null on
    // failure, whose reason open gives.
    static std::shared_ptr<const MappedFile> openShared(const std::string& path);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    size_t size() const { return size_; }

    // False when [offset, offset + size) may not hold the file's bytes: the
    // file has shrunk under the mapping and now ends before the range's end,
    // or a page at or before its end was lost and read as zeros. Asked after
    // the bytes were read, it tells whether what was made of them is the
    // file's.
    bool intact(size_t offset, size_t size) const;

    // Lets the pages holding [offset, offset + size) go from this process's
    // memory; they are read again (from the page cache) when next touched. A
    // reader that has taken what it needs from a large file calls this, so
    // that what it once looked at does not stay resident.
    void dropResidentPages(size_t offset, size_t size) const;
    void dropResidentPages() const { dropResidentPages(0, size_); }

private:
    MappedFile(const uint8_t* data, size_t size, int guardSlot, std::string path, uint64_t device,
               uint64_t inode)
        : data_(data),
          size_(size),
          guardSlot_(guardSlot),
          path_(std::move(path)),
          device_(device),
          inode_(inode) {}
    void release();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int guardSlot_ = -1;  // the entry of the SIGBUS guard's table, or -1
    // What intact() looks at to find the file's size now: its path, and the
    // identity that tells the mapped file from another one put in its place.
    std::string path_;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
};

// What reading the head of a small file gave.
struct FileHead {
    std::string bytes;        // at most the limit asked for
    int error = 0;            // errno when the file could not be opened or read
    bool notRegular = false;  // a folder, FIFO, device or socket: never read
    bool truncated = false;   // the file holds more than the limit

    bool ok() const { return error == 0 && !notRegular; }
};

// Reads at most maxBytes from the start of a regular file (or a link to one).
// It is opened without blocking, so a FIFO or a device in the file's place is
// refused instead of waited on; reads interrupted by a signal are retried.
FileHead ReadFileHead(const std::string& path, size_t maxBytes);

// Reads a whole regular file into memory, refusing files larger than maxBytes.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t maxBytes);

}  // namespace pix
