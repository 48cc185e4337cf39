// The image-block decoder (BITMAPINFOHEADER images and PNG) with rendering and
// the image lists' scaling.

#include <cstdint>
#include <span>

#include "icons/IconRender.h"
#include "platform/gfx/Gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> block(data, size);
    if (auto icon = gfx::CreateIconFromResourceEx(block, 0, 0)) {
        auto picture = icons::RenderIconToBitmap(icon.get(), 0x00FF00);
        gfx::ImageList list16(16, 16);
        list16.add(*icon);
        gfx::ImageList list64(64, 64);
        list64.add(*picture);
    }
    (void)gfx::CreateIconFromResourceEx(block, 32, 32);
    return 0;
}
