// Resampling of icons and bitmaps. Each axis is filtered on its own: area
// averaging (every source pixel weighted by how much of it the target pixel
// covers) where the axis shrinks, bilinear interpolation between pixel centres
// where it grows. Icons are filtered with premultiplied alpha, so that the
// colour of transparent pixels does not bleed into their neighbours.

#include <algorithm>
#include <cmath>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/ImageDecoders.h"

namespace gfx {

namespace {

constexpr int kChannels = 4;  // blue, green, red, alpha, as in an Argb value

struct Tap {
    int source = 0;
    float weight = 0;
};

// For every target position of one axis: the source positions and their weights.
struct AxisFilter {
    std::vector<int> firstTap;  // target position i uses taps [firstTap[i], firstTap[i + 1])
    std::vector<Tap> taps;
};

void AddAreaTaps(int target, int sourceSize, int targetSize, AxisFilter& filter) {
    double scale = static_cast<double>(sourceSize) / targetSize;
    double begin = target * scale;
    double end = (target + 1) * scale;
    int last = std::min(static_cast<int>(std::ceil(end)), sourceSize);
    for (int s = static_cast<int>(begin); s < last; ++s) {
        double covered = std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s));
        if (covered > 0) {
            filter.taps.push_back({s, static_cast<float>(covered / scale)});
        }
    }
}

void AddBilinearTaps(int target, int sourceSize, int targetSize, AxisFilter& filter) {
    double centre = (target + 0.5) * sourceSize / targetSize - 0.5;
    centre = std::clamp(centre, 0.0, static_cast<double>(sourceSize - 1));
    int left = static_cast<int>(centre);
    double fraction = centre - left;
    filter.taps.push_back({left, static_cast<float>(1.0 - fraction)});
    if (fraction > 0 && left + 1 < sourceSize) {
        filter.taps.push_back({left + 1, static_cast<float>(fraction)});
    }
}

AxisFilter MakeAxisFilter(int sourceSize, int targetSize) {
    AxisFilter filter;
    filter.firstTap.reserve(static_cast<size_t>(targetSize) + 1);
    filter.taps.reserve(static_cast<size_t>(targetSize) * (sourceSize / targetSize + 2));
    for (int i = 0; i < targetSize; ++i) {
        filter.firstTap.push_back(static_cast<int>(filter.taps.size()));
        if (sourceSize > targetSize) {
            AddAreaTaps(i, sourceSize, targetSize, filter);
        } else if (sourceSize < targetSize) {
            AddBilinearTaps(i, sourceSize, targetSize, filter);
        } else {
            filter.taps.push_back({i, 1.0f});
        }
    }
    filter.firstTap.push_back(static_cast<int>(filter.taps.size()));
    return filter;
}

// A picture of kChannels floats per pixel, rows top first.
struct FloatImage {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    FloatImage(int w, int h)
        : width(w), height(h), values(static_cast<size_t>(w) * h * kChannels) {}
    float* row(int y) { return &values[static_cast<size_t>(y) * width * kChannels]; }
    const float* row(int y) const { return &values[static_cast<size_t>(y) * width * kChannels]; }
};

FloatImage ResampleRows(const FloatImage& source, const AxisFilter& filter, int targetWidth) {
    FloatImage result(targetWidth, source.height);
    for (int y = 0; y < source.height; ++y) {
        const float* in = source.row(y);
        float* out = result.row(y);
        for (int x = 0; x < targetWidth; ++x) {
            float sum[kChannels] = {};
            for (int t = filter.firstTap[x]; t < filter.firstTap[x + 1]; ++t) {
                const float* pixel = in + filter.taps[t].source * kChannels;
                for (int c = 0; c < kChannels; ++c) {
                    sum[c] += pixel[c] * filter.taps[t].weight;
                }
            }
            std::copy(sum, sum + kChannels, out + x * kChannels);
        }
    }
    return result;
}

FloatImage ResampleColumns(const FloatImage& source, const AxisFilter& filter, int targetHeight) {
    FloatImage result(source.width, targetHeight);
    const int rowValues = source.width * kChannels;
    for (int y = 0; y < targetHeight; ++y) {
        float* out = result.row(y);
        for (int t = filter.firstTap[y]; t < filter.firstTap[y + 1]; ++t) {
            const float* in = source.row(filter.taps[t].source);
            const float weight = filter.taps[t].weight;
            for (int i = 0; i < rowValues; ++i) {
                out[i] += in[i] * weight;
            }
        }
    }
    return result;
}

FloatImage Resample(const FloatImage& source, int width, int height) {
    FloatImage rows = ResampleRows(source, MakeAxisFilter(source.width, width), width);
    return ResampleColumns(rows, MakeAxisFilter(source.height, height), height);
}

float Channel(Argb pixel, int c) {
    return static_cast<float>((pixel >> (8 * c)) & 0xFF);
}

uint32_t ToByte(float value) {
    return static_cast<uint32_t>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// The icon's pixels with alpha made explicit (a mask bit of 1 is alpha 0) and
// the colour channels multiplied by alpha / 255.
FloatImage PremultipliedPixels(const Icon& icon) {
    FloatImage image(icon.width(), icon.height());
    const auto& colour = icon.colour();
    const auto& mask = icon.mask();
    for (size_t i = 0; i < colour.size(); ++i) {
        float alpha = icon.hasAlpha() ? Channel(colour[i], 3) : (mask[i] != 0 ? 0.0f : 255.0f);
        float weight = alpha * (1.0f / 255.0f);
        float* out = &image.values[i * kChannels];
        for (int c = 0; c < 3; ++c) {
            out[c] = Channel(colour[i], c) * weight;
        }
        out[3] = alpha;
    }
    return image;
}

std::vector<Argb> StraightPixels(const FloatImage& image) {
    std::vector<Argb> colour(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < colour.size(); ++i) {
        const float* in = &image.values[i * kChannels];
        uint32_t alpha = ToByte(in[3]);
        if (alpha == 0) {
            continue;  // fully transparent: 0
        }
        Argb pixel = alpha << 24;
        const float unpremultiply = 255.0f / in[3];
        for (int c = 0; c < 3; ++c) {
            pixel |= ToByte(in[c] * unpremultiply) << (8 * c);
        }
        colour[i] = pixel;
    }
    return colour;
}

// Shrinking by whole factors on both axes (256 to 64, 64 to 32) is the common
// case; every target pixel is then the plain average of a block of source
// pixels, which integer sums give exactly and much faster than the filter.
bool IsWholeFactorShrink(const Icon& icon, int width, int height) {
    return width < icon.width() && height < icon.height() && icon.width() % width == 0 &&
           icon.height() % height == 0;
}

// The alpha of pixel i: its own with alpha, else from the mask.
inline uint32_t AlphaOf(const Icon& icon, size_t i) {
    return icon.hasAlpha() ? icon.colour()[i] >> 24 : (icon.mask()[i] ? 0u : 255u);
}

std::vector<Argb> ShrinkByWholeFactor(const Icon& icon, int width, int height) {
    const int fx = icon.width() / width;
    const int fy = icon.height() / height;
    const uint64_t count = static_cast<uint64_t>(fx) * fy;
    const Argb* colour = icon.colour().data();
    std::vector<Argb> result(static_cast<size_t>(width) * height);
    for (int ty = 0; ty < height; ++ty) {
        for (int tx = 0; tx < width; ++tx) {
            // Alpha-weighted blue, green and red, then alpha; 64 bits hold the
            // sums of the largest blocks (1024 x 1024 pixels).
            uint64_t blue = 0, green = 0, red = 0, alphaSum = 0;
            for (int y = ty * fy; y < (ty + 1) * fy; ++y) {
                size_t i = static_cast<size_t>(y) * icon.width() + static_cast<size_t>(tx) * fx;
                for (const size_t end = i + fx; i < end; ++i) {
                    const uint32_t alpha = AlphaOf(icon, i);
                    const Argb p = colour[i];
                    blue += alpha * (p & 0xFF);
                    green += alpha * ((p >> 8) & 0xFF);
                    red += alpha * ((p >> 16) & 0xFF);
                    alphaSum += alpha;
                }
            }
            if (alphaSum == 0) {
                continue;  // fully transparent: 0
            }
            const uint64_t half = alphaSum / 2;
            result[static_cast<size_t>(ty) * width + tx] =
                static_cast<Argb>((alphaSum + count / 2) / count) << 24 |
                static_cast<Argb>((red + half) / alphaSum) << 16 |
                static_cast<Argb>((green + half) / alphaSum) << 8 |
                static_cast<Argb>((blue + half) / alphaSum);
        }
    }
    return result;
}

bool IsValidTargetSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxImageDimension && height <= kMaxImageDimension;
}

}  // namespace

IconPtr ScaleIcon(const Icon& icon, int width, int height) {
    if (!IsValidTargetSize(width, height) || icon.width() == 0) {
        return nullptr;
    }
    if (width == icon.width() && height == icon.height()) {
        return std::make_unique<Icon>(icon);
    }
    std::vector<Argb> colour =
        IsWholeFactorShrink(icon, width, height)
            ? ShrinkByWholeFactor(icon, width, height)
            : StraightPixels(Resample(PremultipliedPixels(icon), width, height));
    std::vector<uint8_t> mask = detail::MaskFromAlpha(colour);
    return std::make_unique<Icon>(width, height, std::move(colour), std::move(mask),
                                  /*hasAlpha=*/true, /*monochrome=*/false);
}

Bitmap ScaleBitmap(const Bitmap& bitmap, int width, int height) {
    if (!IsValidTargetSize(width, height) || bitmap.width() == 0 || bitmap.height() == 0) {
        return Bitmap();
    }
    if (width == bitmap.width() && height == bitmap.height()) {
        return bitmap;
    }
    FloatImage source(bitmap.width(), bitmap.height());
    const auto& pixels = bitmap.pixels();
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int c = 0; c < kChannels; ++c) {
            source.values[i * kChannels + c] = Channel(pixels[i], c);
        }
    }
    FloatImage scaled = Resample(source, width, height);
    Bitmap result(width, height, 0);
    for (int y = 0; y < height; ++y) {
        const float* in = scaled.row(y);
        for (int x = 0; x < width; ++x) {
            const float* p = in + x * kChannels;
            result.setPixel(x, y, (ToByte(p[2]) << 16) | (ToByte(p[1]) << 8) | ToByte(p[0]));
        }
    }
    return result;
}

}  // namespace gfx
