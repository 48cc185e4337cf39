/*
 * Copies icons pixel by pixel between gfx::Icon and Qt's 32-bit ARGB images, in both directions.
 * On the way to Qt, opacity comes from the icon's alpha or, failing that, from its transparency
 * mask; on the way back the alpha is kept and a mask is derived from it.
 */
#include "platform/shell/IconImages.h"

#include <QPixmap>

namespace platform {

QImage ImageFromIcon(const gfx::Icon& icon) {
    QImage image(icon.width(), icon.height(), QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < icon.width(); ++x) {
            gfx::Argb pixel = icon.pixel(x, y);
            // Without alpha the pixel's top byte is overwritten from the mask: 0x00336699 becomes
            // 0xFF336699, or 0 where the mask bit is set.
            if (!icon.hasAlpha()) {
                pixel = icon.transparentMaskBit(x, y) ? 0u : (pixel | 0xFF000000u);
            }
            row[x] = pixel;
        }
    }
    return image;
}

QIcon QtIconFromIcon(const gfx::Icon& icon) {
    return QIcon(QPixmap::fromImage(ImageFromIcon(icon)));
}

gfx::IconPtr IconFromImage(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        return nullptr;
    }
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    size_t count = static_cast<size_t>(argb.width()) * static_cast<size_t>(argb.height());
    std::vector<gfx::Argb> colour;
    std::vector<uint8_t> mask;
    colour.reserve(count);
    mask.reserve(count);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            colour.push_back(row[x]);
            // Alpha 127 sets the mask bit, 128 leaves it clear.
            mask.push_back(qAlpha(row[x]) < 128 ? 1 : 0);
        }
    }
    return std::make_unique<gfx::Icon>(argb.width(), argb.height(), std::move(colour),
                                       std::move(mask), true, false);
}

}  // namespace platform
