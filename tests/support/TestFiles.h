#pragma once

// Files for tests: a scratch folder that is removed afterwards, and whole-file
// reads and writes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pixtest {

// A new empty folder under the working directory, removed with its contents
// when the object goes.
class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;
    // Writes bytes to a file in the folder and returns its path.
    std::string write(const std::string& name, std::span<const uint8_t> bytes) const;

private:
    std::string path_;
};

// Counts how often a file in a folder is written: each rename or link onto
// its name and each close of it after writing, from the moment the watch is made.
class WriteWatch {
public:
    WriteWatch(const std::string& folder, const std::string& name);
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;
    ~WriteWatch();

    // The writes seen so far; -1 when the folder could not be watched.
    int count();

private:
    int fd_ = -1;
    std::string name_;
    int count_ = 0;
};

// Writes bytes to path, replacing the file; false on failure.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);

// Little-endian stores into bytes already there, for damaging fixtures.
void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

// The whole file, or empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The kinds of things that may stand at a file's name without being a
// regular file: "fifo", "device" (a character device), "socket", "symlink"
// (to the file path + ".target", which holds "old") and "dangling" (a link to
// nothing).
inline const std::vector<std::string> kNonRegularFileKinds = {"fifo", "device", "socket", "symlink",
                                                              "dangling"};
// Makes one of those at path; false when this run cannot (a device needs root).
bool MakeNonRegularFile(const std::string& kind, const std::string& path);
// The file type bits of what stands at path, links not followed; 0 for nothing.
unsigned FileTypeAt(const std::string& path);
std::string ReadFileText(const std::string& path);

// What a shell command printed on its standard output, and its exit status
// (-1 when it did not exit normally or could not be started).
struct CommandOutput {
    int status = -1;
    std::string out;
};
CommandOutput RunShellCommand(const std::string& command);

}  // namespace pixtest
