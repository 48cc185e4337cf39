// The image-block decoder (BITMAPINFOHEADER images and PNG) with rendering and
// the image lists' scaling.

#include <cstdint>
#include <span>

#include "icons/IconRender.h"
#include "platform/gfx/Gfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> block(data, size);
    auto made = gfx::CreateIconFromResourceEx(block, 0, 0);
    // The check without decoding agrees with the decoder: exactly for
    // BITMAPINFOHEADER images; a PNG image it refuses never decodes.
    const bool canMake = gfx::CanMakeIcon(block);
    if ((made != nullptr && !canMake) || (!gfx::IsPngBlock(block) && made == nullptr && canMake)) {
        __builtin_trap();
    }
    if (auto icon = std::move(made)) {
        auto picture = icons::RenderIconToBitmap(icon.get(), 0x00FF00);
        gfx::ImageList list16(16, 16);
        list16.add(*icon);
        gfx::ImageList list64(64, 64);
        list64.add(*picture);
    }
    (void)gfx::CreateIconFromResourceEx(block, 32, 32);
    return 0;
}
