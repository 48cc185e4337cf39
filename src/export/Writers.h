#pragma once

// The file writers of the save commands: a 16-colour icon file from an icon,
// Windows bitmap files, JPEG pictures and transparent PNG pictures. Each writes to a temporary file
// and renames it over the target, so a failed write leaves no broken file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "platform/gfx/Gfx.h"

namespace iconexport {

// The files' bytes, as the writers below write them; std::length_error for a
// picture too large for the format's 32-bit size fields.
std::vector<uint8_t> HandleIconBytes(const gfx::Icon& icon);
std::vector<uint8_t> BitmapFileBytes(const gfx::Bitmap& picture);
std::optional<std::vector<uint8_t>> JpegFileBytes(const gfx::Bitmap& picture);

// The icon at its own size as an 8-bit RGBA PNG: the alpha channel of an icon
// with alpha, else opaque pixels where the mask bit is 0 and fully transparent
// ones (colour 0) where it is 1. nullopt for an empty icon or when libpng fails.
std::optional<std::vector<uint8_t>> PngFileBytes(const gfx::Icon& icon);

// The writers below write through a temporary file of the session renamed
// over the target, and say which file they could not write and why.

// The icon as a single-image icon file of 16 colours (the standard palette,
// nearest colour per pixel) with the icon's own mask: 766 bytes for 32 x 32.
pix::WriteResult WriteHandleIcon(pix::WriteSession& session, const gfx::Icon& icon,
                                 const std::string& path);

// An uncompressed 24-bit bitmap file, bottom row first.
pix::WriteResult WriteBitmapFile(pix::WriteSession& session, const gfx::Bitmap& picture,
                                 const std::string& path);

// A baseline JFIF JPEG file, three components, quality 90.
pix::WriteResult WriteJpegFile(pix::WriteSession& session, const gfx::Bitmap& picture,
                               const std::string& path);

}  // namespace iconexport
