#pragma once

// The pictures of the benchmarks' generated images: a pattern that varies
// with a seed, and few-colour patterns for the indexed formats.

#include "platform/gfx/Gfx.h"

namespace bench {

inline gfx::Argb Pattern(int x, int y, int seed) {
    return 0xFF000000u | static_cast<gfx::Argb>(((x * 7 + seed) & 0xFF) << 16) |
           static_cast<gfx::Argb>(((y * 5 + seed * 3) & 0xFF) << 8) |
           static_cast<gfx::Argb>((x ^ y) & 0xFF);
}

// Indexed formats need few colours: a pattern of 2, 16 or 256 of them.
inline gfx::Argb Palette(int x, int y, int colours) {
    int index = (x + y * 3) % colours;
    return 0xFF000000u | static_cast<gfx::Argb>(index * 0x010203 & 0xFFFFFF);
}

}  // namespace bench
