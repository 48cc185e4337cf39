/*
 * Keeps icons of one fixed size, either stored up front or made on demand. ImageList fits each
 * added picture to its size and hands out copies. LazyImageList turns an index into a key and
 * makes the icon at first use; recent_ owns the icons, latest used first, and cache_ maps keys to
 * its nodes, so the two must change together.
 */
#include <algorithm>
#include <stdexcept>

#include "platform/gfx/Gfx.h"

namespace gfx {

ImageList::ImageList(int width, int height) : width_(width), height_(height) {}

int ImageList::add(const Icon& icon) {
    IconPtr image = icon.width() == width_ && icon.height() == height_
                        ? std::make_unique<Icon>(icon)
                        : ScaleIcon(icon, width_, height_);
    if (!image) {
        return -1;
    }
    images_.push_back(std::move(image));
    return count() - 1;
}

int ImageList::add(const Bitmap& bitmap) {
    Bitmap fitted = ScaleBitmap(bitmap, width_, height_);
    // The resulting size is the test of whether fitting worked; on a mismatch nothing is stored
    // and the index is -1.
    if (fitted.width() != width_ || fitted.height() != height_) {
        return -1;
    }
    // Mask value 0 means opaque, so the whole bitmap shows.
    std::vector<uint8_t> noMask(fitted.pixels().size(), 0);
    images_.push_back(std::make_unique<Icon>(width_, height_, fitted.pixels(), std::move(noMask),
                                             /*hasAlpha=*/false, /*monochrome=*/false));
    return count() - 1;
}

IconPtr ImageList::getIcon(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return std::make_unique<Icon>(*images_[static_cast<size_t>(index)]);
}

// Capacity is at least 2, so a reference returned by icon() survives one later call for a
// different key.
LazyImageList::LazyImageList(int width, int height, size_t capacity, std::function<int()> count,
                             std::function<uint32_t(int)> keyOf,
                             std::function<IconPtr(uint32_t)> make)
    : width_(width),
      height_(height),
      capacity_(std::max<size_t>(capacity, 2)),
      count_(std::move(count)),
      keyOf_(std::move(keyOf)),
      make_(std::move(make)) {}

// The reference lasts only until its entry is evicted or clear() runs; getIcon() gives a copy that
// outlives both.
const Icon& LazyImageList::icon(int index) const {
    if (index < 0 || index >= count()) {
        throw std::out_of_range("image list index");
    }
    const uint32_t key = keyOf_(index);
    if (auto it = cache_.find(key); it != cache_.end()) {
        // Splicing moves the node to the front without invalidating the iterator held in cache_.
        recent_.splice(recent_.begin(), recent_, it->second);
        return *it->second->second;
    }
    IconPtr image = make_(key);
    if (!image || image->width() != width_ || image->height() != height_) {
        // A block that passed the header checks but fails to decode.
        const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
        image = std::make_unique<Icon>(width_, height_, std::vector<Argb>(pixels, 0),
                                       std::vector<uint8_t>(pixels, 1), /*hasAlpha=*/false,
                                       /*monochrome=*/false);
    }
    recent_.emplace_front(key, std::move(image));
    cache_[key] = recent_.begin();
    if (recent_.size() > capacity_) {
        // The key is read from the last node, so the map entry must go before the node is
        // destroyed.
        cache_.erase(recent_.back().first);
        recent_.pop_back();
    }
    return *recent_.front().second;
}

IconPtr LazyImageList::getIcon(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return std::make_unique<Icon>(icon(index));
}

void LazyImageList::clear() {
    cache_.clear();
    recent_.clear();
}

}  // namespace gfx
