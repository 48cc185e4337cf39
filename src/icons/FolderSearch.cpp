/*
 * Walks a folder tree on a worker thread and queues the files that pass the caller's test until a
 * consumer takes the whole queue. walk() hands each hit to foundFile(), which appends it under
 * mutex_, signals foundOrEnded_ and then calls notify(). takeFound() and waitForFound() swap the
 * queue out and, under the same lock, reset the wake flag and the count of mappings held. The
 * atomic flags stopping_ and finished_ carry the stop request in and the end of the walk out.
 */
#include "icons/FolderSearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

namespace icons {

namespace {

// Found files waiting to be read that keep the mapping their test made.
constexpr size_t kMappingsHeld = 32;

std::string ChildPath(const std::string& folder, const std::string& name) {
    // A root of "/" gives "/usr", not "//usr".
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The entry names of a folder but "." and "..", sorted; false when the folder
// cannot be read.
bool ReadFolderNames(const std::string& folder, std::vector<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    // readdir promises no order. Sorting compares bytes, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return true;
}

}  // namespace

FolderSearch::FolderSearch(std::string root, FileTest holdsIcons, std::function<void()> wake)
    : root_(std::move(root)), holdsIcons_(std::move(holdsIcons)), wake_(std::move(wake)) {
    // Started in the body, once all members are initialised, because walk() uses them at once.
    worker_ = std::thread([this] { walk(); });
}

FolderSearch::~FolderSearch() {
    stop();
}

void FolderSearch::stop() {
    // Set before the join, since walk() ends early only by seeing it. The worker itself (wake or
    // the file test) must not call this: a thread cannot join itself.
    stopping_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::vector<FileToRead> FolderSearch::takeFound() {
    std::lock_guard lock(mutex_);
    woken_ = false;
    // The queue is empty again, so the next kMappingsHeld files may keep their mappings.
    mappingsHeld_ = 0;
    return std::exchange(found_, {});
}

std::vector<FileToRead> FolderSearch::waitForFound(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    foundOrEnded_.wait(lock, stop, [this] { return !found_.empty() || finished_.load(); });
    woken_ = false;
    mappingsHeld_ = 0;
    return std::exchange(found_, {});
}

FolderSearchCounts FolderSearch::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void FolderSearch::notify() {
    // The exchange lets one wake through per batch. Callers have released mutex_ by now, so wake_
    // may call takeFound() without deadlock.
    if (wake_ && !woken_.exchange(true)) {
        wake_();
    }
}

void FolderSearch::foundFile(std::string path, std::shared_ptr<const pix::MappedFile> file) {
    {
        std::lock_guard lock(mutex_);
        // While the reading lags behind the walk, the files found wait as
        // names: only the first few keep their mappings.
        if (file && mappingsHeld_ < kMappingsHeld) {
            ++mappingsHeld_;
        } else {
            file.reset();
        }
        found_.push_back({std::move(path), std::move(file)});
        ++counts_.found;
    }
    foundOrEnded_.notify_all();
    notify();
}

void FolderSearch::walk() {
    struct stat rootInfo {};
    if (::stat(root_.c_str(), &rootInfo) != 0 || !S_ISDIR(rootInfo.st_mode)) {
        std::lock_guard lock(mutex_);
        ++counts_.unreadableFolders;
    } else {
        const dev_t startDevice = rootInfo.st_dev;
        // The root is known from the start, so a link back to it is not walked again.
        std::set<std::pair<dev_t, ino_t>> known = {{rootInfo.st_dev, rootInfo.st_ino}};
        // Folders still to read, the next on top.
        std::vector<std::string> pending = {root_};
        while (!pending.empty() && !stopping_) {
            const std::string folder = std::move(pending.back());
            pending.pop_back();
            std::vector<std::string> names;
            if (!ReadFolderNames(folder, names)) {
                std::lock_guard lock(mutex_);
                ++counts_.unreadableFolders;
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                ++counts_.folders;
            }
            std::vector<std::string> subfolders;
            for (const std::string& name : names) {
                if (stopping_) {
                    break;
                }
                const std::string path = ChildPath(folder, name);
                struct stat info {};
                if (::stat(path.c_str(), &info) != 0) {
                    continue;  // a dangling link, or gone meanwhile
                }
                if (S_ISDIR(info.st_mode)) {
                    // Folders are recorded when discovered, not when read, so two links to one
                    // folder queue it once.
                    if (info.st_dev == startDevice &&
                        known.insert({info.st_dev, info.st_ino}).second) {
                        subfolders.push_back(path);
                    }
                    continue;
                }
                if (!S_ISREG(info.st_mode)) {
                    continue;
                }
                {
                    std::lock_guard lock(mutex_);
                    ++counts_.files;
                }
                bool holds = false;
                std::shared_ptr<const pix::MappedFile> file;
                try {
                    // Without a test nothing is found. A test that throws a std::exception rejects
                    // only its own file and the walk goes on.
                    holds = holdsIcons_ && holdsIcons_(path, file);
                } catch (const std::exception&) {
                    holds = false;
                }
                if (holds) {
                    foundFile(path, std::move(file));
                }
            }
            // Pushed in reverse because the stack is read from its end: a, b, c go on as c, b, a,
            // so a and all below it come before b.
            pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
        }
    }
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a waiter cannot check its condition, miss this change and
        // then sleep through the notification.
        finished_ = true;
    }
    foundOrEnded_.notify_all();
    notify();
}

}  // namespace icons
