#pragma once

// PNG files read back by libpng for comparison with the program's pictures.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pixtest {

// R, G, B, A samples, top row first.
struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<std::array<uint16_t, 4>> pixels;
    const std::array<uint16_t, 4>& at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Eight: 16-bit samples scaled to the nearest 8-bit value; Sixteen: 8-bit
// samples widened to 16 bits. Grey becomes RGB, a missing alpha is opaque.
enum class PngSamples { Eight, Sixteen };

// An empty picture (width 0) when the file cannot be read as PNG.
PngPixels ReadPngPixels(const std::string& path, PngSamples samples);

}  // namespace pixtest
