#pragma once

// Cursor images: the images of .cur files, of the first frame of animated
// cursors (.ani) and of a module's RT_CURSOR resources, each with its hot
// spot. A cursor image block is built like an icon image block (a
// BITMAPINFOHEADER image with colour and mask bitmaps, or a PNG image).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/MappedFile.h"
#include "icons/FoundIcon.h"

namespace icons {

// One image of a cursor directory: where its block lies and its hot spot.
struct CursorEntry {
    size_t offset = 0;
    size_t size = 0;
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
};

// The directory of a cursor file held in data: header (reserved 0, type 2,
// count), then 16-byte entries (width, height, colour count, reserved, hot
// spot x, hot spot y, byte count, offset). acceptIcons also takes type 1, as
// the frames of an animated cursor may be icons; their hot spot is 0, 0.
// Offsets are from the start of data. Nullopt when the header is not a
// cursor's, or an entry lies outside data, or the images claim more bytes
// than data holds.
std::optional<std::vector<CursorEntry>> ReadCursorDirectory(std::span<const uint8_t> data,
                                                            bool acceptIcons = false);

// Where the data of the first frame of an animated cursor lies: RIFF "ACON",
// the first "icon" chunk of its "fram" list. Nullopt when there is none or
// the chunks are damaged.
struct ByteRange {
    size_t offset = 0;
    size_t size = 0;
};
std::optional<ByteRange> FirstAnimationFrame(std::span<const uint8_t> file);

// The images of a .cur file or of the first frame of an .ani file, over the
// mapped file; offsets are the file's. Null for a file that is neither (an
// .ani file is known by its RIFF header, a .cur file by its own) or whose
// directory is damaged.
struct CursorFileIndex {
    std::shared_ptr<const pix::MappedFile> file;
    std::vector<CursorEntry> images;

    std::span<const uint8_t> block(size_t index) const {
        return file->bytes().subspan(images[index].offset, images[index].size);
    }
};
std::unique_ptr<CursorFileIndex> ReadCursorFileIndex(const std::string& path);
// The same over a file mapped already.
std::unique_ptr<CursorFileIndex> ReadCursorFileIndex(std::shared_ptr<const pix::MappedFile> file);

// True for a name ending in .cur or .ani (case ignored): such files are read
// as cursor files when they are no module.
bool IsCursorFileName(const std::string& path);

// The image of a cursor row with its hot spot, both as the record holds them:
// the block lies in the bytes the record was read from, so that a cursor is
// saved as it was shown even when its file has since gone or changed. Nullopt
// for a row that is no cursor, holds no bytes, or whose block cannot be made
// into a cursor.
struct CursorImage {
    uint16_t hotspotX = 0;
    uint16_t hotspotY = 0;
    std::span<const uint8_t> block;
};
std::optional<CursorImage> CursorImageOf(const TFoundFile& row);

}  // namespace icons
