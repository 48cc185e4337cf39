#pragma once

// Icons between the platform's icon objects and Qt's images.

#include <QIcon>
#include <QImage>

#include "platform/gfx/Gfx.h"

namespace platform {

// The icon as a premultiplication-free ARGB image: its alpha where it has
// alpha, otherwise opaque pixels with the mask's transparent bits cleared.
QImage ImageFromIcon(const gfx::Icon& icon);

// The icon as a Qt icon (needs a QGuiApplication).
QIcon QtIconFromIcon(const gfx::Icon& icon);

// An icon with the image's pixels and alpha (the mask set where alpha is below
// 128); null for an empty image.
gfx::IconPtr IconFromImage(const QImage& image);

}  // namespace platform
