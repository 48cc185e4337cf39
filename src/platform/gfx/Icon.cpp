/*
 * Turns one image block into an Icon, and checks or measures a block without decoding it.
 * Decoding, checking and measuring branch on the same signature test, so they agree on whether a
 * block is PNG or DIB. Decoding first yields the image at its own size; scaling follows only when
 * the caller wants another.
 */
#include "platform/gfx/Gfx.h"
#include "platform/gfx/ImageDecoders.h"

namespace gfx {

namespace {

size_t PixelCount(int width, int height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

namespace detail {

std::vector<uint8_t> MaskFromAlpha(const std::vector<Argb>& colour) {
    std::vector<uint8_t> mask(colour.size());
    for (size_t i = 0; i < colour.size(); ++i) {
        // Alpha is the top byte: 127 gives 1, transparent, while 128 gives 0, opaque.
        mask[i] = (colour[i] >> 24) < 128 ? 1 : 0;
    }
    return mask;
}

}  // namespace detail

// One dimension of zero or less zeroes both, so 16 x -1 becomes an empty 0 x 0 icon. Overlong
// vectors are cut, and missing mask entries become 0, opaque.
Icon::Icon(int width, int height, std::vector<Argb> colour, std::vector<uint8_t> mask,
           bool hasAlpha, bool monochrome)
    : width_(width > 0 && height > 0 ? width : 0),
      height_(width > 0 && height > 0 ? height : 0),
      colour_(std::move(colour)),
      mask_(std::move(mask)),
      hasAlpha_(hasAlpha),
      monochrome_(monochrome) {
    // pixel() indexes these directly: a caller's short vector must not make it
    // read past the end.
    colour_.resize(PixelCount(width_, height_), 0);
    mask_.resize(PixelCount(width_, height_), 0);
}

IconPtr CreateIconFromResourceEx(std::span<const uint8_t> block, int desiredWidth,
                                 int desiredHeight) {
    if (desiredWidth < 0 || desiredHeight < 0 || desiredWidth > kMaxImageDimension ||
        desiredHeight > kMaxImageDimension) {
        return nullptr;
    }
    IconPtr icon =
        IsPngBlock(block) ? detail::DecodePngImage(block) : detail::DecodeDibImage(block);
    if (!icon) {
        return nullptr;
    }
    // A desired dimension of 0 keeps the image's own.
    int width = desiredWidth != 0 ? desiredWidth : icon->width();
    // Each dimension defaults separately: asking 32 x 0 of a 48 x 48 image gives 32 x 48, so
    // proportions may change.
    int height = desiredHeight != 0 ? desiredHeight : icon->height();
    if (width == icon->width() && height == icon->height()) {
        return icon;
    }
    return ScaleIcon(*icon, width, height);
}

std::optional<pix::ReadError> CheckIconImage(std::span<const uint8_t> block) {
    return IsPngBlock(block) ? detail::CheckPngImage(block) : detail::CheckDibImage(block);
}

bool CanMakeIcon(std::span<const uint8_t> block) {
    return !CheckIconImage(block).has_value();
}

std::optional<size_t> ImageBlockLength(std::span<const uint8_t> block) {
    if (IsPngBlock(block)) {
        // An error from the check means no length. PngBlockLength itself only follows chunks to
        // IEND and would accept a header the decoder refuses.
        return detail::CheckPngImage(block) ? std::nullopt : detail::PngBlockLength(block);
    }
    return detail::DibBlockLength(block);
}

std::optional<IconInfo> GetIconInfo(const Icon* icon) {
    if (icon == nullptr) {
        return std::nullopt;
    }
    IconInfo info;
    info.isColour = !icon->isMonochrome();
    info.maskWidth = icon->width();
    // A monochrome icon's mask bitmap holds the AND mask above the XOR bitmap.
    info.maskHeight = icon->isMonochrome() ? 2 * icon->height() : icon->height();
    return info;
}

}  // namespace gfx
