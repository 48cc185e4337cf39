#pragma once

// An icon drawn at its own size on a solid colour into a new opaque bitmap.

#include <memory>

#include "platform/gfx/Gfx.h"

namespace icons {

// Null for a null icon. Transparent pixels take the background colour (red in
// the low byte). Monochrome icons are drawn at their own size too, although
// their mask bitmap is twice as high.
std::unique_ptr<gfx::Bitmap> RenderIconToBitmap(const gfx::Icon* icon, gfx::ColorRef background);

}  // namespace icons
