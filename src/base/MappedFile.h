#pragma once

// A regular file mapped read-only into memory. Anything that is not a regular
// file (folders, devices, pipes) is refused, so that opening a user's selection
// can never block or read without end. Should the file shrink while it is
// mapped, its lost pages read as zeros instead of ending the process with
// SIGBUS (the first mapping installs the handler for that).

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pix {

class MappedFile {
public:
    static std::optional<MappedFile> open(const std::string& path);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();

    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    size_t size() const { return size_; }

    // Lets the pages holding [offset, offset + size) go from this process's
    // memory; they are read again (from the page cache) when next touched. A
    // reader that has taken what it needs from a large file calls this, so
    // that what it once looked at does not stay resident.
    void dropResidentPages(size_t offset, size_t size) const;
    void dropResidentPages() const { dropResidentPages(0, size_); }

private:
    MappedFile(const uint8_t* data, size_t size, int guardSlot)
        : data_(data), size_(size), guardSlot_(guardSlot) {}
    void release();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int guardSlot_ = -1;  // the entry of the SIGBUS guard's table, or -1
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

// What tells one version of a file from another: its identity, size and last
// change. Readers that keep a file's contents compare stamps to know whether
// they may reuse them.
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::string& path);

// Reads a whole regular file into memory, refusing files larger than maxBytes.
std::optional<std::string> ReadSmallFile(const std::string& path, size_t maxBytes);

}  // namespace pix
