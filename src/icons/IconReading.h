#pragma once

// Reading the icons of files on a worker thread of its own, for a window that
// must stay responsive: the worker reads file after file with ReadFileIcons,
// and the records wait here until the owner takes them on its own thread, in
// portions as they come. The files are asked for on the worker in batches, so
// that they can come from a fixed selection or from a folder search that is
// still walking.
//
// A stop (stop(), the destructor) ends the reading at the next image; what was
// read stays to be taken.

#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "base/MappedFile.h"
#include "base/ReadError.h"
#include "icons/FoundIcon.h"

namespace icons {

// A file to read, with its mapping when one was made already (by the folder
// search's test), so that the reading does not open it again.
struct FileToRead {
    std::string path;
    std::shared_ptr<const pix::MappedFile> file;
};

class IconReading {
public:
    // The next batch of files to read, asked on the worker; an empty batch
    // ends the reading. It should return soon after a stop is requested.
    using NextFiles = std::function<std::vector<FileToRead>(std::stop_token stop)>;

    // Starts reading at once. wake runs on the worker when records, progress
    // or the end are waiting and the owner has not been woken for them yet
    // (the owner's next take re-arms it).
    IconReading(NextFiles nextFiles, std::function<void()> wake);
    IconReading(const IconReading&) = delete;
    IconReading& operator=(const IconReading&) = delete;
    // Stops the reading and waits for the worker.
    ~IconReading();

    // The files of the list, in order, as one batch.
    static NextFiles filesOf(std::vector<std::string> paths);

    // Asks the worker to end at the next image and waits for it.
    void stop();

    // A file read that gave no icon, and why.
    struct FileWithoutIcons {
        std::string path;
        pix::ReadError reason;
    };

    // What the worker has done since the last take.
    struct Portion {
        std::vector<TFoundFile> records;  // in reading order
        // The files that gave no icon, in reading order; a file whose reading
        // was stopped is none of them.
        std::vector<FileWithoutIcons> withoutIcons;
        // Icon files passed over as beyond this program's limits.
        std::vector<std::string> beyondLimits;
        int filesRead = 0;
    };
    Portion take();

    // How far the file being read has come: images looked at of its total.
    struct FileProgress {
        int done = 0;
        int total = 0;
    };
    FileProgress fileProgress() const;

    // True once the worker has ended: every file read, or stopped.
    bool finished() const { return finished_.load(); }

private:
    void run(std::stop_token stop);
    void notify();

    NextFiles nextFiles_;
    std::function<void()> wake_;

    mutable std::mutex mutex_;
    Portion waiting_;
    FileProgress progress_;

    std::atomic<bool> finished_{false};
    std::atomic<bool> woken_{false};
    std::jthread worker_;
};

}  // namespace icons
