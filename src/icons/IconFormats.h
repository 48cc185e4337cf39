#pragma once

// Icon images out of .ico files and out of modules (RT_ICON resources), made
// into icons, and written back as .ico files.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "base/MappedFile.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/GroupDirectory.h"
#include "platform/winres/Module.h"

namespace icons {

// The layout icon and cursor files share: a six-byte header (reserved, type,
// image count), then one 16-byte directory entry per image; read by
// winres::ReadFileDirectory.
inline constexpr size_t kIconDirectoryHeaderSize = winres::kFileDirectoryHeaderSize;
inline constexpr size_t kIconDirectoryEntrySize = winres::kFileDirectoryEntrySize;
inline constexpr uint16_t kIconFileType = winres::kIconGroupType;
inline constexpr uint16_t kCursorFileType = winres::kCursorGroupType;
// A module's cursor image resource starts with its hot spot, two 16-bit values.
inline constexpr size_t kCursorHotspotSize = 4;

// One image of an icon file: the raw image block (a BITMAPINFOHEADER image with
// its colour table, colour bitmap and mask, or a PNG image) and what its header
// says. The offsets locate the colour and mask bitmaps inside bits; they come
// from the header and are only meaningful when they lie inside bits.
struct IconImage {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t colours = 0;  // planes x bits per pixel
    std::vector<uint8_t> bits;
    uint32_t byteCount = 0;
    int64_t colourBitsOffset = 0;
    int64_t maskBitsOffset = 0;
    gfx::IconPtr icon;

    std::span<const uint8_t> header() const { return bits; }
};

// An icon file in memory; the receiver owns it with all image data.
struct IconSet {
    std::string fileName;    // the .ico file it was read from, or empty
    std::string moduleName;  // the module it was read from, or empty
    std::vector<IconImage> images;

    uint32_t imageCount() const { return static_cast<uint32_t>(images.size()); }
};

// What the header of an image block says, for the icon pane's entry: bits per
// pixel, width and icon height. PNG blocks report their own header's size and
// bit depth times channels.
struct ImageFacts {
    int bitCount = 0;
    int width = 0;
    int height = 0;
    bool png = false;  // the block is a PNG image
};
ImageFacts DescribeImageBlock(std::span<const uint8_t> block);

// The directory of an icon file (type kIconFileType) whose entries all lie
// inside data; nullopt for anything else (a cursor file included).
std::optional<winres::FileDirectory> ReadIconDirectory(std::span<const uint8_t> data);

// Reads a whole .ico file, every image made into an icon (an image that cannot
// be made into one keeps a null icon). Null for a file that is missing, short
// or not an icon file; shows nothing.
std::unique_ptr<IconSet> ReadIconFile(const std::string& path);

// True for a file that is read as an icon file (its name ends in .ico and it
// is no module) and is larger than gfx::kMaxIconFileSize: such a file is
// refused as beyond this program's limits, and callers say so.
bool IconFileBeyondLimits(const std::string& path);
// The same for the file mapped already, which path names.
bool IconFileBeyondLimits(const std::string& path, const pix::MappedFile& file);

// An icon file's directory over the mapped file: where each image block lies
// and whether ReadIconFile would make it into an icon, worked out from the
// headers without decoding a pixel. There is none exactly where ReadIconFile
// is null.
struct IconFileIndex {
    struct Image {
        size_t offset = 0;
        size_t size = 0;
        bool hasIcon = false;
    };
    std::shared_ptr<const pix::MappedFile> file;
    std::vector<Image> images;

    std::span<const uint8_t> block(size_t index) const {
        return file->bytes().subspan(images[index].offset, images[index].size);
    }
};
// The index, or the reason there is none: not an icon file, larger than
// gfx::kMaxIconFileSize, or a directory that is damaged (offsets in the file).
pix::Checked<std::unique_ptr<IconFileIndex>> ReadIconFileIndex(const std::string& path);
// The same over a file mapped already.
pix::Checked<std::unique_ptr<IconFileIndex>> ReadIconFileIndex(
    std::shared_ptr<const pix::MappedFile> file);

// The same without icons, for saving; null when it cannot be read (memory
// running out included).
std::unique_ptr<IconSet> ReadIconFileForSave(const std::string& path);
// The same for the icon file held in file (its mapping), which path names.
std::unique_ptr<IconSet> ReadIconFileForSave(std::span<const uint8_t> file,
                                             const std::string& path);

// A set holding the one RT_ICON image of the module with that identifier; the
// module is loaded privately for the call. Null when the module or the
// resource is missing.
std::unique_ptr<IconSet> ReadModuleIcon(const std::string& modulePath, uint16_t id);

// The same as ReadModuleIcon for a module that is loaded already.
std::unique_ptr<IconSet> ReadModuleIcon(const winres::Module& module, uint16_t id);

// A set holding one image made of an image block as a module stores it; null
// for an empty block.
std::unique_ptr<IconSet> IconSetOfBlock(std::span<const uint8_t> block,
                                        const std::string& moduleName);

// The image made into an icon at its own size, or null.
gfx::IconPtr MakeIconFromImage(const IconImage* image);

// Fills width, height, colours and the bitmap offsets from the image block;
// 1, or 0 when no image is given.
int AdjustImagePointers(IconImage* image);

// Appends the six-byte header of an icon file holding count images.
void WriteIconHeader(pix::ByteWriter& out, uint16_t count);

// Offset of image i's block in a written icon file.
uint32_t ImageOffset(const IconSet& set, size_t index);

// The icon file of the set as bytes: header, directory, blocks back to back,
// with biSizeImage written as 0.
std::vector<uint8_t> BuildIconFile(const IconSet& set);

// Writes the set as an .ico file; the target is replaced only when the whole
// file was written. False when the file could not be created or written.
pix::WriteResult WriteIconFile(pix::WriteSession& session, const IconSet& set,
                               const std::string& path);

// Writes the one-image icon file of an image block, byte for byte as
// WriteIconFile writes IconSetOfBlock of it, without copying the block.
pix::WriteResult WriteIconFileOfBlock(pix::WriteSession& session, std::span<const uint8_t> block,
                                      const std::string& path);

}  // namespace icons
