// Thumbnails: the chosen image of a module's first usable icon group or of an
// icon file, decoded alone, scaled and written as PNG.

#include "thumbnailer/Thumbnail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <set>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "base/AtomicFile.h"
#include "icons/IconFormats.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/GroupDirectory.h"
#include "platform/winres/Module.h"

namespace thumbnail {

namespace {

// The most distinct images decoded in one run: the best by size, each at most
// once. A file whose best images all prove damaged in their pixels gives no
// thumbnail rather than a long search.
constexpr int kMaxDecodes = 8;
// The most group directory entries looked at in one run, over all groups: a
// file manager runs the program on every file it shows, so a module of
// thousands of groups sharing huge directories must answer at once.
constexpr size_t kMaxEntriesExamined = size_t{1} << 18;
// The time after which no further image is decoded and no further group
// searched; with one decode of the largest image this keeps a run within
// about 100 ms.
constexpr std::chrono::milliseconds kSearchTime(40);

using Clock = std::chrono::steady_clock;

// One image that can be made into an icon, and where its block lies.
struct Source {
    std::span<const uint8_t> block;
    Candidate facts;
};

// The work of one run, with its limits.
class Run {
public:
    Run() : deadline_(Clock::now() + kSearchTime) {}

    bool pastDeadline() const { return Clock::now() > deadline_; }

    // Takes count entries from the budget; false when it is spent.
    bool examine(size_t count) {
        if (count > kMaxEntriesExamined - work_.entriesExamined) {
            work_.entriesExamined = kMaxEntriesExamined;
            return false;
        }
        work_.entriesExamined += count;
        return true;
    }

    // The image's facts when an icon can be made of it, judged from its header
    // alone; each distinct block is judged once.
    // checked: an icon is known to be made of it (an icon file's index says so).
    std::optional<Candidate> usable(std::span<const uint8_t> block, bool checked = false) {
        if (checked) {
            // Only the header's facts are read: nothing to keep.
            return Judge(block, checked);
        }
        auto [it, fresh] = judged_.try_emplace(Key(block));
        if (fresh) {
            it->second = Judge(block, checked);
        }
        return it->second;
    }

    // The picture of the chosen image fitted into size x size; each distinct
    // block is decoded at most once, and one that failed is not tried again.
    std::optional<RgbaPicture> render(std::vector<Source> sources, int size);

    const Work& work() const { return work_; }

private:
    using BlockKey = std::pair<const uint8_t*, size_t>;
    struct KeyHash {
        size_t operator()(const BlockKey& key) const {
            return std::hash<const uint8_t*>()(key.first) ^ (key.second * 0x9E3779B97F4A7C15ull);
        }
    };
    static BlockKey Key(std::span<const uint8_t> block) { return {block.data(), block.size()}; }

    static std::optional<Candidate> Judge(std::span<const uint8_t> block, bool checked) {
        if (block.empty() || (!checked && !gfx::CanMakeIcon(block))) {
            return std::nullopt;
        }
        icons::ImageFacts facts = icons::DescribeImageBlock(block);
        if (facts.width <= 0 || facts.height <= 0) {
            return std::nullopt;
        }
        return Candidate{facts.width, facts.height, facts.bitCount};
    }

    Clock::time_point deadline_;
    Work work_;
    std::unordered_map<BlockKey, std::optional<Candidate>, KeyHash> judged_;
    std::unordered_set<BlockKey, KeyHash> failed_;
};

// Adds the block when an icon can be made of it and it is not among the
// sources already: many entries may name one image.
void AddIfUsable(Run& run, std::vector<Source>& sources, std::span<const uint8_t> block,
                 std::unordered_set<const uint8_t*>& added, bool checked = false) {
    if (auto facts = run.usable(block, checked); facts && added.insert(block.data()).second) {
        sources.push_back({block, *facts});
    }
}

// The usable images of one group directory.
std::vector<Source> ImagesOfDirectory(Run& run, const winres::Module& module,
                                      std::span<const uint8_t> data) {
    std::vector<Source> sources;
    auto directory = winres::ReadGroupDirectory(data);
    if (!directory || directory->type != winres::kIconGroupType ||
        !run.examine(directory->entries.size())) {
        return sources;
    }
    // Each identifier is looked up once, however many entries name it.
    std::unordered_set<uint16_t> seen;
    std::unordered_set<const uint8_t*> added;
    for (const winres::GroupEntry& entry : directory->entries) {
        if (!seen.insert(entry.id).second) {
            continue;
        }
        if (auto image = module.find(winres::RT_ICON, entry.id)) {
            AddIfUsable(run, sources, module.data(*image), added);
        }
    }
    return sources;
}

std::optional<RgbaPicture> Run::render(std::vector<Source> sources, int size) {
    // A block named twice is one candidate.
    while (!sources.empty() && work_.decodes < kMaxDecodes) {
        std::vector<Candidate> candidates;
        candidates.reserve(sources.size());
        for (const Source& source : sources) {
            candidates.push_back(source.facts);
        }
        const size_t best = *BestCandidate(candidates, size);
        const BlockKey key = Key(sources[best].block);
        gfx::IconPtr icon;
        if (!failed_.contains(key) && (work_.decodes == 0 || !pastDeadline())) {
            ++work_.decodes;
            icon = gfx::CreateIconFromResourceEx(sources[best].block, 0, 0);
        } else if (!failed_.contains(key)) {
            return std::nullopt;
        }
        if (!icon || icon->width() <= 0 || icon->height() <= 0) {
            // Damaged only in its pixels (a PNG image's compressed data): the
            // next best is taken.
            failed_.insert(key);
            sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(best));
            continue;
        }
        const int side = std::max(icon->width(), icon->height());
        const int width =
            std::max(1, static_cast<int>(std::lround(double(icon->width()) * size / side)));
        const int height =
            std::max(1, static_cast<int>(std::lround(double(icon->height()) * size / side)));
        if (width != icon->width() || height != icon->height()) {
            icon = gfx::ScaleIcon(*icon, width, height);
            if (!icon) {
                return std::nullopt;
            }
        }
        return RgbaPicture{icon->width(), icon->height(), gfx::IconRgba(*icon)};
    }
    return std::nullopt;
}

// Writes all of bytes at offset; 0, or the errno of the write that failed.
// written, when given, receives how many bytes were written.
int WriteAllAt(int fd, std::span<const uint8_t> bytes, off_t offset, size_t* written = nullptr) {
    size_t done = 0;
    int error = 0;
    while (error == 0 && done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
        } else {
            done += static_cast<size_t>(n);
        }
    }
    if (written != nullptr) {
        *written = done;
    }
    return error;
}

// Reserves room for the file's first length bytes without changing its
// length, so that writing them cannot run out of room where the file system
// writes in place. 0 also where it cannot reserve: the writes find out then.
int ReserveRoom(int fd, off_t length) {
    if (length == 0) {
        return 0;
    }
    int result;
    do {
        result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        return 0;
    }
    return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? errno : 0;
}

// Writes the bytes into the existing file at path through its own inode. A
// file manager that made the file and holds it open (tumbler does) reads the
// picture back through its descriptor, which a file moved over the name would
// not give it. Only a regular file is written so: the file is opened without
// truncating, without blocking (a FIFO without a reader would hold the run)
// and without following a symbolic link, and anything else that is there (a
// link, a device node, a FIFO, a folder) is left as it is.
// The old contents stay whole when the picture does not fit: room for the new
// length is reserved first, the part beyond the old end is written (and cut
// off again when that fails) before any old byte is overwritten, and the file
// is cut to the new length only after all was written. Overwriting bytes the
// file has takes no new room where the file system writes in place; one that
// copies on write may still fail there: the file is then cut back to its old
// length when none of its bytes was overwritten yet, else emptied rather than
// left half old, half new.
// 0 when written, else the errno of the step that failed (ENOENT: there is no
// such file; EFTYPE is not on this system, so ENODEV stands for a target that
// is no regular file).
int WriteInPlace(const std::string& path, std::span<const uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        // A FIFO without a reader answers ENXIO, a folder EISDIR, a link ELOOP.
        return errno == ENXIO || errno == EISDIR || errno == ELOOP ? ENODEV : errno;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ENODEV;
    }
    const off_t oldLength = info.st_size;
    const off_t newLength = static_cast<off_t>(bytes.size());
    const size_t shared = static_cast<size_t>(std::min(oldLength, newLength));
    int error = ReserveRoom(fd, newLength);
    if (error == 0 && newLength > oldLength) {
        error = WriteAllAt(fd, bytes.subspan(shared), oldLength);
        if (error != 0) {
            // Only what was added goes; when even this fails nothing more can
            // be done, and the write's error is the one reported.
            [[maybe_unused]] const int cut = ::ftruncate(fd, oldLength);
        }
    }
    if (error == 0) {
        size_t overwritten = 0;
        error = WriteAllAt(fd, bytes.first(shared), 0, &overwritten);
        if (error != 0) {
            // Nothing old overwritten yet: only what was added goes.
            [[maybe_unused]] const int cut = ::ftruncate(fd, overwritten == 0 ? oldLength : 0);
        } else if (newLength < oldLength && ::ftruncate(fd, newLength) != 0) {
            error = errno;
        }
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

std::optional<RgbaPicture> MakeThumbnailOf(Run& run, const std::string& path, int size) {
    if (size < 1 || size > gfx::kMaxImageDimension) {
        return std::nullopt;
    }
    if (auto opened = winres::Module::open(path)) {
        const std::unique_ptr<winres::Module>& module = opened.value();
        // The first group that gives an image, as the shell's first icon.
        // Names that share a directory share its answer.
        std::set<std::pair<size_t, size_t>> fruitless;
        for (const winres::ResourceName& group : module->enumNames(winres::RT_GROUP_ICON)) {
            // The first directory is always read; the search goes on past
            // fruitless ones only while time is left.
            if (!run.examine(1) || (!fruitless.empty() && run.pastDeadline())) {
                return std::nullopt;
            }
            auto location = module->find(winres::RT_GROUP_ICON, group);
            if (!location || fruitless.contains({location->offset, location->size})) {
                continue;
            }
            std::vector<Source> sources = ImagesOfDirectory(run, *module, module->data(*location));
            if (!sources.empty()) {
                return run.render(std::move(sources), size);
            }
            fruitless.insert({location->offset, location->size});
        }
        return std::nullopt;
    }
    if (icons::IconFileBeyondLimits(path)) {
        return std::nullopt;
    }
    auto read = icons::ReadIconFileIndex(path);
    if (!read || !run.examine(read.value()->images.size())) {
        return std::nullopt;
    }
    const std::unique_ptr<icons::IconFileIndex>& index = read.value();
    std::vector<Source> sources;
    std::unordered_set<const uint8_t*> added;
    added.reserve(index->images.size());
    for (size_t i = 0; i < index->images.size(); ++i) {
        if (index->images[i].hasIcon) {
            AddIfUsable(run, sources, index->block(i), added, /*checked=*/true);
        }
    }
    return run.render(std::move(sources), size);
}

}  // namespace

std::optional<size_t> BestCandidate(const std::vector<Candidate>& candidates, int size) {
    std::optional<size_t> best;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        if (!best) {
            best = i;
            continue;
        }
        const Candidate& b = candidates[*best];
        const int side = std::max(c.width, c.height);
        const int bestSide = std::max(b.width, b.height);
        const bool fits = side >= size;
        const bool bestFits = bestSide >= size;
        bool better;
        if (fits != bestFits) {
            better = fits;
        } else if (side != bestSide) {
            // Among those large enough the smallest; else the largest.
            better = fits ? side < bestSide : side > bestSide;
        } else {
            better = c.bitCount > b.bitCount;
        }
        if (better) {
            best = i;
        }
    }
    return best;
}

std::optional<RgbaPicture> MakeThumbnail(const std::string& path, int size, Work* work) {
    Run run;
    std::optional<RgbaPicture> picture = MakeThumbnailOf(run, path, size);
    if (work != nullptr) {
        *work = run.work();
    }
    return picture;
}

WriteOutcome WritePng(const RgbaPicture& picture, const std::string& path) {
    // Whatever is there and is no regular file (a symbolic link too, dangling
    // or not) stays as it is, even when the picture cannot be made.
    if (struct stat info{}; ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        return WriteOutcome::NotRegularFile;
    }
    auto file = gfx::EncodePng(picture.width, picture.height, picture.pixels);
    if (!file) {
        return WriteOutcome::Failed;
    }
    // The picture is whole in memory before the target is touched, so a run
    // that fails early leaves an existing file as it was. A file that takes
    // the name while a new one is made is written into rather than replaced.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const int error = WriteInPlace(path, *file); error != ENOENT) {
            if (error == ENODEV) {
                return WriteOutcome::NotRegularFile;
            }
            return error == 0 ? WriteOutcome::Written : WriteOutcome::Failed;
        }
        // A new thumbnail is a cache entry that is made again when lost, so it
        // is moved into place whole but not synced: a sync would cost more
        // than everything else the program does.
        pix::AtomicFile out(path, pix::Durability::NoSync);
        out.keepExistingTarget();
        if (out.isOpen() && out.write(*file) && out.commit()) {
            return WriteOutcome::Written;
        }
        if (out.error() == pix::kNotRegularFile) {
            return WriteOutcome::NotRegularFile;
        }
        if (out.error() != EEXIST) {
            return WriteOutcome::Failed;
        }
    }
    return WriteOutcome::Failed;
}

}  // namespace thumbnail
