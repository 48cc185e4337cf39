// Thumbnails: the chosen image of a module's first usable icon group or of an
// icon file, decoded alone, scaled and written as PNG.

#include "thumbnailer/Thumbnail.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <span>

#include "base/AtomicFile.h"
#include "icons/IconFormats.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/GroupDirectory.h"
#include "platform/winres/Module.h"

namespace thumbnail {

namespace {

// One image that can be made into an icon, and where its block lies.
struct Source {
    std::span<const uint8_t> block;
    Candidate facts;
};

// Adds the block when an icon can be made of it, judged from its header alone.
void AddIfUsable(std::vector<Source>& sources, std::span<const uint8_t> block) {
    if (block.empty() || !gfx::CanMakeIcon(block)) {
        return;
    }
    icons::ImageFacts facts = icons::DescribeImageBlock(block);
    if (facts.width <= 0 || facts.height <= 0) {
        return;
    }
    sources.push_back({block, {facts.width, facts.height, facts.bitCount}});
}

// The usable images of one RT_GROUP_ICON resource.
std::vector<Source> ImagesOfGroup(const winres::Module& module, const winres::ResourceName& group) {
    std::vector<Source> sources;
    auto location = module.find(winres::RT_GROUP_ICON, group);
    if (!location) {
        return sources;
    }
    auto directory = winres::ReadGroupDirectory(module.data(*location));
    if (!directory || directory->type != winres::kIconGroupType) {
        return sources;
    }
    for (const winres::GroupEntry& entry : directory->entries) {
        if (auto image = module.find(winres::RT_ICON, entry.id)) {
            AddIfUsable(sources, module.data(*image));
        }
    }
    return sources;
}

// The chosen image decoded and fitted into size x size. A chosen image whose
// data proves damaged only when decoded (a PNG image's compressed pixels) is
// dropped and the next best taken.
std::optional<RgbaPicture> Render(std::vector<Source> sources, int size) {
    while (!sources.empty()) {
        std::vector<Candidate> candidates;
        candidates.reserve(sources.size());
        for (const Source& source : sources) {
            candidates.push_back(source.facts);
        }
        const size_t best = *BestCandidate(candidates, size);
        gfx::IconPtr icon = gfx::CreateIconFromResourceEx(sources[best].block, 0, 0);
        if (!icon || icon->width() <= 0 || icon->height() <= 0) {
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

// Writes the bytes into the existing file at path through its own inode:
// truncated, then written. A file manager that made the file and holds it open
// (tumbler does) reads the picture back through its descriptor, which a file
// moved over the name would not give it. A write that fails half-way truncates
// the file again, so no half picture is left. 0 when written, else the
// errno of the step that failed (ENOENT: there is no such file).
int WriteInPlace(const std::string& path, std::span<const uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error != 0) {
        // When even this fails nothing more can be done; the write's error is
        // the one reported.
        [[maybe_unused]] const int truncated = ::ftruncate(fd, 0);
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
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

std::optional<RgbaPicture> MakeThumbnail(const std::string& path, int size) {
    if (size < 1 || size > gfx::kMaxImageDimension) {
        return std::nullopt;
    }
    if (auto module = winres::Module::open(path)) {
        // The first group that gives an image, as the shell's first icon.
        for (const winres::ResourceName& group : module->enumNames(winres::RT_GROUP_ICON)) {
            std::vector<Source> sources = ImagesOfGroup(*module, group);
            if (!sources.empty()) {
                return Render(sources, size);
            }
        }
        return std::nullopt;
    }
    if (icons::IconFileBeyondLimits(path)) {
        return std::nullopt;
    }
    auto index = icons::ReadIconFileIndex(path);
    if (!index) {
        return std::nullopt;
    }
    std::vector<Source> sources;
    for (size_t i = 0; i < index->images.size(); ++i) {
        if (index->images[i].hasIcon) {
            AddIfUsable(sources, index->block(i));
        }
    }
    return Render(sources, size);
}

bool WritePng(const RgbaPicture& picture, const std::string& path) {
    auto file = gfx::EncodePng(picture.width, picture.height, picture.pixels);
    if (!file) {
        return false;
    }
    // The picture is whole in memory before the target is touched, so a run
    // that fails leaves an existing file as it was.
    if (const int error = WriteInPlace(path, *file); error != ENOENT) {
        return error == 0;
    }
    // A new thumbnail is a cache entry that is made again when lost, so it is
    // moved into place whole but not synced: a sync would cost more than
    // everything else the program does.
    pix::AtomicFile out(path, pix::Durability::NoSync);
    return out.isOpen() && out.write(*file) && out.commit();
}

}  // namespace thumbnail
