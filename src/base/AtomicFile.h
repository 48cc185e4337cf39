#pragma once

// Writes a file so that readers see either the old file or the whole new one:
// the bytes go to a temporary file in the target's folder, which commit()
// flushes to disk and moves over the target. Where the file system allows it
// the temporary file has no name at all (O_TMPFILE) and is linked into place
// at the end, so a write that is killed half-way leaves nothing behind; else
// it is a hidden file beside the target. A writer that is destroyed without
// commit() removes its temporary file.

#include <cerrno>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pix {

// What a write did: written, or the file it could not write and why (the
// errno of the first step that failed), for a message that names both.
struct WriteResult {
    std::string path;  // the target, also when written
    int error = 0;     // 0 when written

    static WriteResult written(std::string path) { return {std::move(path), 0}; }
    static WriteResult failed(std::string path, int error) {
        return {std::move(path), error != 0 ? error : EIO};
    }
    bool ok() const { return error == 0; }
    explicit operator bool() const { return ok(); }
    // The words for the error, German or English ("No space left on device").
    std::string reason(bool german = false) const;
};

// What commit() flushes to the disk before it returns. Every commit puts the
// file in place whole or not at all; flushing only decides whether it also
// survives a crash of the system right after.
enum class Durability {
    // The file and its folder: for files whose loss would cost the user work
    // they cannot redo, such as the settings.
    Sync,
    // The file; the WriteRun running on this thread flushes its folder once
    // when it ends.
    SyncFile,
    // Nothing: the system writes the file out in its own time, as cp does.
    NoSync,
};

class AtomicFile {
public:
    explicit AtomicFile(std::string targetPath, Durability durability = Durability::Sync);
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

    // Flushes (as its durability says) and moves the file over the target;
    // false on any failure, in which case the target is untouched and the
    // temporary file is gone.
    bool commit();

    const std::string& targetPath() const { return target_; }
    // The errno of the first step that failed; 0 while nothing has.
    int error() const { return error_; }

private:
    void discard();
    bool linkIntoPlace();
    bool renameIntoPlace();

    std::string target_;
    std::string temp_;  // the named temporary file, when there is one
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    // Notes errno as the reason of a failure unless one is noted already.
    void noteError();
    bool unnamed_ = false;  // an O_TMPFILE file, linked into place by commit()
    Durability durability_;
};

// A run that writes many files (the extractor's run, the window's saves of
// several icons): while it lives on a thread, WriteFileAtomically on that
// thread flushes nothing, or with Flush::WrittenFiles each file it wrote,
// and finish() (or the end of its life) each folder written to once. No other
// program's unwritten data is flushed. Scopes do not nest: an inner one
// leaves the files to the outer.
class WriteRun {
public:
    enum class Flush { None, WrittenFiles };
    explicit WriteRun(Flush flush = Flush::None);
    WriteRun(const WriteRun&) = delete;
    WriteRun& operator=(const WriteRun&) = delete;
    ~WriteRun();

    // Flushes the folders written to so far; false when a flush failed.
    bool finish();

    // The scope running on this thread, or null.
    static WriteRun* current();
    // How the files of the run are committed.
    Durability durability() const {
        return flush_ == Flush::WrittenFiles ? Durability::SyncFile : Durability::NoSync;
    }
    // Notes a folder a file of the run was flushed into.
    void noteFolder(const std::string& folder);

private:
    bool active_ = false;
    Flush flush_;
    std::vector<std::string> folders_;  // distinct folders written to
};

// Writes bytes to path through an AtomicFile; the failure and its reason when
// anything failed. Flushed as the WriteRun on this thread says, else synced.
WriteResult WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace pix
