// Icons as straight RGBA pixels and RGBA pixels as PNG files, for the saved
// pictures and the thumbnails.

#include <png.h>

#include "platform/gfx/Gfx.h"

namespace gfx {

// Each channel is shifted out of the Argb value, so the bytes run red, green, blue, alpha on any
// machine, as EncodePng needs them.
std::vector<uint8_t> IconRgba(const Icon& icon) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(icon.width()) * icon.height() * 4);
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            Argb p = icon.pixel(x, y);
            if (!icon.hasAlpha()) {
                // Without alpha the mask decides: a set bit gives four zero bytes, a clear one
                // forces alpha to 255, so 0x00102030 becomes 10 20 30 FF.
                p = icon.transparentMaskBit(x, y) ? 0u : (p | 0xFF000000u);
            }
            rgba.push_back(static_cast<uint8_t>(p >> 16));
            rgba.push_back(static_cast<uint8_t>(p >> 8));
            rgba.push_back(static_cast<uint8_t>(p));
            rgba.push_back(static_cast<uint8_t>(p >> 24));
        }
    }
    return rgba;
}

std::optional<std::vector<uint8_t>> EncodePng(int width, int height,
                                              std::span<const uint8_t> rgba) {
    // libpng gets a bare pointer without a length, so the size must match exactly: 2 x 3 pixels
    // need 24 bytes.
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        return std::nullopt;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    // With a null buffer this only measures the file; row stride 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0, nullptr)) {
        return std::nullopt;
    }
    std::vector<uint8_t> file(bytes);
    if (!png_image_write_to_memory(&image, file.data(), &bytes, 0, rgba.data(), 0, nullptr)) {
        return std::nullopt;
    }
    file.resize(bytes);
    return file;
}

}  // namespace gfx
