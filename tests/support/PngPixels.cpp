/*
 * Has libpng decode a whole file in one call, with transformations that bring every colour type to
 * three or four channels of one sample width, then copies the rows into a flat vector of RGBA
 * values. Failure to open the file and errors raised by libpng both end in an empty picture.
 */
#include "support/PngPixels.h"

#include <png.h>

#include <cstdio>

namespace pixtest {

namespace {

// Sample c of pixel x in a row of the given channels and sample width.
uint16_t SampleAt(png_const_bytep row, int x, int channels, int c, bool wide) {
    // Counts samples, not bytes; wide samples double it. Pixel 2, channel 1 of four is sample 9,
    // at bytes 18 and 19.
    const size_t index =
        static_cast<size_t>(x) * static_cast<size_t>(channels) + static_cast<size_t>(c);
    if (!wide) {
        return row[index];
    }
    // PNG stores 16-bit samples with the high byte first.
    return static_cast<uint16_t>(row[2 * index] << 8 | row[2 * index + 1]);
}

}  // namespace

PngPixels ReadPngPixels(const std::string& path, PngSamples samples) {
    PngPixels picture;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return picture;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a nonzero result, which leads to
    // the cleanup below.
    if (setjmp(png_jmpbuf(png))) {
        picture = PngPixels();
    } else {
        const bool wide = samples == PngSamples::Sixteen;
        png_init_io(png, file);
        png_read_png(png, info,
                     PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_GRAY_TO_RGB |
                         (wide ? PNG_TRANSFORM_EXPAND_16 : PNG_TRANSFORM_SCALE_16),
                     nullptr);
        picture.width = static_cast<int>(png_get_image_width(png, info));
        picture.height = static_cast<int>(png_get_image_height(png, info));
        const int channels = png_get_channels(png, info);
        const uint16_t opaque = wide ? 65535 : 255;
        png_bytepp rows = png_get_rows(png, info);
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                picture.pixels.push_back(
                    {SampleAt(rows[y], x, channels, 0, wide),
                     SampleAt(rows[y], x, channels, 1, wide),
                     SampleAt(rows[y], x, channels, 2, wide),
                     channels == 4 ? SampleAt(rows[y], x, channels, 3, wide) : opaque});
            }
        }
    }
    // Frees the rows along with info, so the samples have to be copied out before this.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return picture;
}

}  // namespace pixtest
