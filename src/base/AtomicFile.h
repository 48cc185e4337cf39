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
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ErrorText.h"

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
    // The file; the writer's WriteSession flushes its folder once when it
    // ends (a writer without one flushes the folder at once).
    SyncFile,
    // Nothing: the system writes the file out in its own time, as cp does.
    NoSync,
};

class WriteSession;

class AtomicFile {
public:
    explicit AtomicFile(std::string targetPath, Durability durability = Durability::Sync);
    // A writer of the session: flushed, an existing file replaced or kept,
    // and committed only while the session's conditions hold, as it says.
    AtomicFile(std::string targetPath, WriteSession& session);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // False when the temporary file could not be created in the target's folder.
    bool isOpen() const { return fd_ >= 0; }

    // Appends bytes; false (and the writer is spoiled) when not all were written.
    bool write(std::span<const uint8_t> bytes);
    bool write(std::string_view text);
    // Appends the pieces in order, handed to the system together.
    bool write(std::span<const std::span<const uint8_t>> pieces);

    // Gives the new file these permission bits instead of the usual ones (0666
    // less the umask), for replacing a file whose mode is to be kept.
    bool setPermissions(unsigned mode);

    // commit() then never replaces a file that exists at the target: it fails
    // with EEXIST instead, in the same step that would have placed the file.
    void keepExistingTarget() { keepExisting_ = true; }

    // Flushes (as its durability says) and moves the file over the target;
    // false on any failure, in which case the target is untouched and the
    // temporary file is gone. A commit its session refuses fails with EIO. A target that exists and
    // is no regular file (a device, FIFO, socket, folder or symbolic link) is never replaced: the
    // commit fails with kNotRegularFile.
    bool commit();

    const std::string& targetPath() const { return target_; }
    // The errno of the first step that failed (or kNotRegularFile); 0 while
    // nothing has.
    int error() const { return error_; }

private:
    void discard();
    bool placeFile();
    bool placeNew();
    bool replaceRegularFile();
    std::string incomingName();

    std::string target_;
    std::string temp_;  // the named temporary file, when there is one
    int fd_ = -1;
    bool failed_ = false;
    int error_ = 0;
    // Notes errno as the reason of a failure unless one is noted already.
    void noteError();
    bool unnamed_ = false;  // an O_TMPFILE file, linked into place by commit()
    bool keepExisting_ = false;
    Durability durability_;
    WriteSession* session_ = nullptr;
};

// The rules a run of writes follows, handed by reference to every writer
// that writes for it, so that each call site shows them: how its files are
// flushed, whether they replace files that exist at their targets, and a
// condition each commit must meet. A session that flushes the written files
// flushes each folder written to once, at finish() or at the end of its life;
// no other program's unwritten data is flushed.
class WriteSession {
public:
    enum class Flush {
        EachWrite,     // each file and its folder as it is committed (Durability::Sync)
        WrittenFiles,  // each file as it is committed, and its folder once at the end
        None,          // nothing: each file still appears whole or not at all
    };
    // Whether the files replace files that exist at their targets, or fail
    // with EEXIST and leave them (AtomicFile::keepExistingTarget).
    enum class Existing { Replace, Keep };

    explicit WriteSession(Flush flush = Flush::EachWrite, Existing existing = Existing::Replace);
    // A session within outer for a save whose bytes may turn out bad while
    // they are written (the source file shrank), so that such a file never
    // takes the target's place: it writes as outer does, and its commits
    // meet holds as well as outer's conditions. A refused commit fails with
    // EIO.
    WriteSession(WriteSession& outer, std::function<bool()> holds);
    WriteSession(const WriteSession&) = delete;
    WriteSession& operator=(const WriteSession&) = delete;
    ~WriteSession();

    // Flushes the folders written to so far; false when a flush failed.
    bool finish();

    // How the files of the session are committed.
    Durability durability() const;
    bool keepsExisting() const { return existing_ == Existing::Keep; }

    // Asks the session's condition, then its outer sessions', as a commit
    // does: true when all hold (or there are none).
    bool mayCommit();
    // Whether a commit asked this session's condition, and whether it
    // refused one.
    bool asked() const { return asked_; }
    bool refused() const { return refused_; }

    // Notes the folder of a file the session committed, to be flushed at
    // its end.
    void noteWrittenFolder(const std::string& folder);

private:
    WriteSession* outer_ = nullptr;
    Flush flush_;
    Existing existing_;
    std::function<bool()> holds_;
    bool asked_ = false;
    bool refused_ = false;
    std::vector<std::string> folders_;  // distinct folders written to
};

// Removes what killed writers of target left beside it: their named
// temporary files and the hidden names a replacement is linked under before
// it is renamed into place. Only for a caller that knows no other writer of
// target is at work (it holds a lock that every writer takes).
void RemoveLeftoverTemporaryFiles(const std::string& target);

// Writes bytes to path through an AtomicFile of the session; the failure and
// its reason when anything failed.
WriteResult WriteFileAtomically(WriteSession& session, const std::string& path,
                                std::span<const uint8_t> bytes);
// The same for a file made of pieces, written in order without joining them.
WriteResult WriteFileAtomically(WriteSession& session, const std::string& path,
                                std::span<const std::span<const uint8_t>> pieces);

}  // namespace pix
