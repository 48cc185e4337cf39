#pragma once

// Writes a file so that readers see either the old file or the whole new one:
// the bytes go to a temporary file in the target's folder, which commit()
// flushes to disk and renames over the target. A writer that is destroyed
// without commit() removes its temporary file, so a failed or abandoned write
// leaves nothing half-written behind.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pix {

class AtomicFile {
public:
    explicit AtomicFile(std::string targetPath);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // False when the temporary file could not be created in the target's folder.
    bool isOpen() const { return fd_ >= 0; }

    // Appends bytes; false (and the writer is spoiled) when not all were written.
    bool write(std::span<const uint8_t> bytes);
    bool write(std::string_view text);

    // Gives the new file these permission bits instead of the usual ones (0666
    // less the umask), for replacing a file whose mode is to be kept.
    bool setPermissions(unsigned mode);

    // Flushes, syncs and renames over the target; false on any failure, in which
    // case the target is untouched and the temporary file is gone.
    bool commit();

    const std::string& targetPath() const { return target_; }

private:
    void discard();

    std::string target_;
    std::string temp_;
    int fd_ = -1;
    bool failed_ = false;
};

// Writes bytes to path through an AtomicFile; false when anything failed.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace pix
