#pragma once

// Searching a folder and every folder below it for files that hold icons, on
// a worker thread of its own. The worker only walks folders and tests files;
// the files it finds wait here until they are taken, by the owner or by the
// icon reading that reads them (waitForFound).
//
// The walk is depth-first in a fixed order: in each folder its files by name,
// then its subfolders by name. Symbolic links are followed, but no folder is
// read twice (folders are known by device and inode), so links that point
// back up end there. Folders on another file system than the start folder's
// are not entered. Folders that cannot be read are skipped and counted.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "icons/IconReading.h"

namespace icons {

// What the walk has done so far.
struct FolderSearchCounts {
    int folders = 0;            // folders read
    int files = 0;              // files looked at
    int found = 0;              // files that passed the test
    int unreadableFolders = 0;  // folders skipped because they could not be read
};

class FolderSearch {
public:
    // Is this file one to show? Runs on the worker for every file. A test that
    // mapped the file may leave the mapping in file: the reading of a file
    // found takes it instead of opening the file again.
    using FileTest =
        std::function<bool(const std::string& path, std::shared_ptr<const pix::MappedFile>& file)>;

    // Starts walking root at once. wake runs on the worker when found files or
    // the end of the walk are waiting to be taken and the owner has not been
    // woken for them yet (the owner's next takeFound call re-arms it; counts
    // does not).
    FolderSearch(std::string root, FileTest holdsIcons, std::function<void()> wake);
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;
    // Stops the walk and waits for the worker.
    ~FolderSearch();

    // Asks the worker to end after the file it is testing, and waits for it.
    // The files found and not taken stay to be taken.
    void stop();

    // The files found since the last call, in walk order.
    std::vector<FileToRead> takeFound();
    // The same, waiting until there are some; empty once the walk has ended
    // and every file found was taken, or when stop is requested.
    std::vector<FileToRead> waitForFound(std::stop_token stop);

    FolderSearchCounts counts() const;

    // True once the worker has ended: everything walked, or stopped.
    bool finished() const { return finished_.load(); }
    bool stopped() const { return stopping_.load(); }

private:
    void walk();
    void foundFile(std::string path, std::shared_ptr<const pix::MappedFile> file);
    void notify();

    std::string root_;
    FileTest holdsIcons_;
    std::function<void()> wake_;

    mutable std::mutex mutex_;
    std::condition_variable_any foundOrEnded_;
    std::vector<FileToRead> found_;
    size_t mappingsHeld_ = 0;  // of the files in found_
    FolderSearchCounts counts_;

    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> woken_{false};
    std::thread worker_;
};

}  // namespace icons
