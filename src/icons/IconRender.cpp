#include "icons/IconRender.h"

namespace icons {

namespace {

struct Size {
    int width;
    int height;
};

// The picture's size from the icon's information: its mask bitmap, which for a
// monochrome icon stacks the AND and XOR masks and so is twice the icon's
// height; without information, the system's icon size.
Size PictureSize(const gfx::Icon* icon) {
    auto info = gfx::GetIconInfo(icon);
    if (!info || info->maskWidth <= 0 || info->maskHeight <= 0) {
        return {gfx::kSystemIconSize, gfx::kSystemIconSize};
    }
    int height = info->isColour ? info->maskHeight : info->maskHeight / 2;
    return {info->maskWidth, height};
}

}  // namespace

std::unique_ptr<gfx::Bitmap> RenderIconToBitmap(const gfx::Icon* icon, gfx::ColorRef background) {
    if (icon == nullptr) {
        return nullptr;
    }
    Size size = PictureSize(icon);
    auto bitmap =
        std::make_unique<gfx::Bitmap>(size.width, size.height, gfx::ArgbFromColorRef(background));
    gfx::DrawIcon(*bitmap, *icon);
    return bitmap;
}

}  // namespace icons
