#pragma once

// The two kinds of icon image block, each decoded at its own size into an icon.
// Internal to the graphics layer; callers use CreateIconFromResourceEx.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/Gfx.h"

namespace gfx::detail {

// A BITMAPINFOHEADER image: colour bitmap plus AND mask, rows bottom-up.
IconPtr DecodeDibImage(std::span<const uint8_t> block);

// A PNG image (the form of large icons since Windows Vista).
IconPtr DecodePngImage(std::span<const uint8_t> block);

// Whether the decoders above would give an icon, judged without decoding a
// pixel. Exact for BITMAPINFOHEADER images (their failures all lie in the
// header and the sizes); for PNG images the header, the limits and the chunk
// structure are checked, while damage inside the compressed data only shows
// when the image is decoded.
// Nullopt when they would, else the reason.
std::optional<pix::ReadError> CheckDibImage(std::span<const uint8_t> block);
std::optional<pix::ReadError> CheckPngImage(std::span<const uint8_t> block);

// The lengths ImageBlockLength gives for each kind; nullopt where the checks
// above fail (for PNG: where the chunks do not reach IEND).
std::optional<size_t> DibBlockLength(std::span<const uint8_t> block);
std::optional<size_t> PngBlockLength(std::span<const uint8_t> block);

// A 1-bit mask for an image that carries alpha: pixels less than half opaque
// count as transparent, so code that needs a mask has a fitting one.
std::vector<uint8_t> MaskFromAlpha(const std::vector<Argb>& colour);

}  // namespace gfx::detail
