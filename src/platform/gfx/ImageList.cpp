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
    if (fitted.width() != width_ || fitted.height() != height_) {
        return -1;
    }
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

}  // namespace gfx
