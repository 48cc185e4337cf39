/*
 * Implements the opaque bitmap and the drawing of icons onto it; all writes, whether fill, blend
 * or mask, end with alpha 255, so a blend can ignore the target's alpha.
 */
#include <algorithm>

#include "platform/gfx/Gfx.h"

namespace gfx {

namespace {

constexpr Argb kOpaque = 0xFF000000u;
constexpr Argb kRgbBits = 0x00FFFFFFu;

// Straight-alpha "over": the icon pixel weighted by its alpha, the target by
// the rest, rounded to the nearest value.
Argb BlendOver(Argb target, Argb pixel) {
    uint32_t alpha = pixel >> 24;
    uint32_t inverse = 255 - alpha;
    Argb result = kOpaque;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t src = (pixel >> shift) & 0xFF;
        uint32_t dst = (target >> shift) & 0xFF;
        // The two weights add up to 255, so the quotient never exceeds 255 and cannot spill into
        // the next channel; source 200 over target 100 at alpha 128 gives 38427 / 255 = 150.
        result |= ((src * alpha + dst * inverse + 127) / 255) << shift;
    }
    return result;
}

}  // namespace

// Negative sizes become 0, and the pixel count uses the clamped members, which are declared before
// pixels_.
Bitmap::Bitmap(int width, int height, Argb fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_, fill | kOpaque) {}

void Bitmap::setSize(int width, int height, Argb fill) {
    Bitmap resized(width, height, fill);
    int keepWidth = std::min(width_, resized.width_);
    int keepHeight = std::min(height_, resized.height_);
    for (int y = 0; y < keepHeight; ++y) {
        // Row starts differ between the two widths: growing from 4 to 6, row 1 moves from offset 4
        // to 6.
        auto row = pixels_.begin() + static_cast<ptrdiff_t>(y) * width_;
        std::copy(row, row + keepWidth,
                  resized.pixels_.begin() + static_cast<ptrdiff_t>(y) * resized.width_);
    }
    *this = std::move(resized);
}

void DrawIcon(Bitmap& target, const Icon& icon) {
    // pixel() and setPixel() check no bounds, so an x past the width would land in the next row.
    int width = std::min(target.width(), icon.width());
    int height = std::min(target.height(), icon.height());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Argb pixel = icon.pixel(x, y);
            if (icon.hasAlpha()) {
                target.setPixel(x, y, BlendOver(target.pixel(x, y), pixel));
            } else if (icon.transparentMaskBit(x, y)) {
                // AND with the mask (keeps the target), then XOR the colour in.
                target.setPixel(x, y, (target.pixel(x, y) ^ pixel) & kRgbBits);
            } else {
                target.setPixel(x, y, pixel & kRgbBits);
            }
        }
    }
}

}  // namespace gfx
