#include "icons/IconReading.h"

#include <exception>
#include <utility>

#include "icons/IconFormats.h"
#include "icons/IconSources.h"

namespace icons {

IconReading::IconReading(NextFiles nextFiles, std::function<void()> wake)
    : nextFiles_(std::move(nextFiles)), wake_(std::move(wake)) {
    worker_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

IconReading::~IconReading() {
    stop();
}

IconReading::NextFiles IconReading::filesOf(std::vector<std::string> paths) {
    return [paths = std::move(paths), given = false](std::stop_token) mutable {
        std::vector<FileToRead> files;
        if (!given) {
            given = true;
            for (std::string& path : paths) {
                files.push_back({std::move(path), nullptr});
            }
        }
        return files;
    };
}

void IconReading::stop() {
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

IconReading::Portion IconReading::take() {
    std::lock_guard lock(mutex_);
    woken_ = false;
    return std::exchange(waiting_, {});
}

IconReading::FileProgress IconReading::fileProgress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

void IconReading::notify() {
    if (wake_ && !woken_.exchange(true)) {
        wake_();
    }
}

void IconReading::run(std::stop_token stop) {
    try {
        const ReadProgress progress = [this](int done, int total) {
            {
                std::lock_guard lock(mutex_);
                progress_ = {done, total};
            }
            notify();
        };
        for (std::vector<FileToRead> batch = nextFiles_(stop);
             !batch.empty() && !stop.stop_requested(); batch = nextFiles_(stop)) {
            for (FileToRead& next : batch) {
                if (stop.stop_requested()) {
                    break;
                }
                // One mapping of the file serves the limit's test and every
                // kind of image tried; the records hold it.
                const std::string& path = next.path;
                auto file = next.file ? std::move(next.file) : pix::MappedFile::openShared(path);
                const bool beyondLimits = file && IconFileBeyondLimits(path, *file);
                FileIcons read = ReadFileIcons(path, file, progress, stop);
                if (read && !read.value().empty()) {
                    // Reading the records touched a little of every image; the
                    // pane's pictures read again only what is shown.
                    file->dropResidentPages();
                }
                {
                    std::lock_guard lock(mutex_);
                    if (beyondLimits) {
                        waiting_.beyondLimits.push_back(path);
                    }
                    if (read) {
                        waiting_.records.insert(waiting_.records.end(),
                                                std::make_move_iterator(read.value().begin()),
                                                std::make_move_iterator(read.value().end()));
                    } else {
                        waiting_.withoutIcons.push_back({path, read.error()});
                    }
                    ++waiting_.filesRead;
                }
                notify();
            }
        }
    } catch (const std::exception&) {
        // Memory ran out, or a file source failed: what was read stays.
    }
    finished_ = true;
    // The end is told even to an owner that has not taken the last portion.
    woken_ = false;
    notify();
}

}  // namespace icons
