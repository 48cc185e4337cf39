#pragma once

// The graphics services the icon engine needs from the platform: icon objects
// made from icon image blocks, their information, drawing them onto opaque
// bitmaps, and image lists of a fixed size. Plain C++, no display needed.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/ReadError.h"

namespace pix {
class MappedFile;
}
namespace winres {
class Module;
}

namespace gfx {

// A pixel as 0xAARRGGBB (the layout of QImage::Format_ARGB32).
using Argb = uint32_t;
// A colour value with red in the low byte, then green, then blue (16777215 is
// white), as settings and callers hand colours around.
using ColorRef = uint32_t;

inline constexpr ColorRef kWhite = 0xFFFFFF;

inline Argb ArgbFromColorRef(ColorRef c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// Limits of this reader, apart from what is malformed: larger images are
// refused so that no image block can make us allocate without bound.
inline constexpr int kMaxImageDimension = 1024;

// Icon files (.ico) larger than this are not read at all, as beyond this
// program's limits: real ones stay far below it, and every image of a larger
// one would cost time and memory out of all proportion.
inline constexpr uint64_t kMaxIconFileSize = uint64_t{64} << 20;
inline constexpr const char* kMaxIconFileSizeText = "64 MB";

// The leading fields of a BITMAPINFOHEADER, as stored at the start of an icon
// image block.
struct DibHeader {
    uint32_t size = 0;   // biSize
    int32_t width = 0;   // biWidth
    int32_t height = 0;  // biHeight: colour bitmap and mask stacked
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    uint32_t clrUsed = 0;
};

// The header of an image block that starts with a BITMAPINFOHEADER (40 bytes
// or more); nullopt for anything else, PNG included.
std::optional<DibHeader> ReadDibHeader(std::span<const uint8_t> block);

// The facts of a PNG image block's IHDR chunk.
struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int bitsPerPixel = 0;  // bit depth times channels: 32 for 8-bit RGBA
};

bool IsPngBlock(std::span<const uint8_t> block);

// Bytes of one row of a bitmap of that width and bit count, rows padded to
// whole 32-bit words, and of a whole bitmap of that height; nullopt when a
// count is negative or the size does not fit in size_t. Every size of a
// bitmap in the program is worked out here.
std::optional<size_t> DibRowBytes(int width, int bitCount);
std::optional<size_t> DibImageBytes(int width, int height, int bitCount);
std::optional<PngHeader> ReadPngHeader(std::span<const uint8_t> block);

// An icon (the HICON of the original platform). Pixels are kept top row first.
// A mask bit of 1 means "transparent" (the AND mask); where hasAlpha() is true
// the colour pixels' alpha decides transparency instead of the mask.
class Icon {
public:
    Icon(int width, int height, std::vector<Argb> colour, std::vector<uint8_t> mask, bool hasAlpha,
         bool monochrome);

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    // Made from a 1-bit image: its mask bitmap on the original platform holds
    // the AND and the XOR mask stacked.
    bool isMonochrome() const { return monochrome_; }

    // width * height pixels, top row first; alpha meaningful only with hasAlpha().
    const std::vector<Argb>& colour() const { return colour_; }
    // width * height bytes, 0 or 1, top row first.
    const std::vector<uint8_t>& mask() const { return mask_; }

    Argb pixel(int x, int y) const { return colour_[static_cast<size_t>(y) * width_ + x]; }
    bool transparentMaskBit(int x, int y) const {
        return mask_[static_cast<size_t>(y) * width_ + x] != 0;
    }

private:
    int width_;
    int height_;
    std::vector<Argb> colour_;
    std::vector<uint8_t> mask_;
    bool hasAlpha_;
    bool monochrome_;
};

using IconPtr = std::unique_ptr<Icon>;

// CreateIconFromResourceEx: an icon image block (BITMAPINFOHEADER with 1, 4, 8,
// 16, 24 or 32 bits and its AND mask, or a PNG image) made into an icon. A
// desired size of 0 x 0 keeps the image's own size; another size scales it (a
// single 0 keeps that dimension). Null for a block that is damaged, truncated
// or beyond the limits above. A 32-bit block that ends right after its colour
// bitmap has a mask of all 0; any other block needs its whole mask. A 32-bit
// image uses its alpha only when some pixel's alpha is not 0. PNG images always
// carry alpha; their mask is derived from it (alpha below 128 is 1).
IconPtr CreateIconFromResourceEx(std::span<const uint8_t> block, int desiredWidth,
                                 int desiredHeight);

// Whether CreateIconFromResourceEx would give an icon for the block, judged
// from its header and structure without decoding pixels: exact for
// BITMAPINFOHEADER images; a PNG image whose compressed data is damaged passes
// here and fails only when it is decoded.
bool CanMakeIcon(std::span<const uint8_t> block);

// The same check with its reason: nullopt when an icon can be made, else why
// not, with offsets counted from the start of the block.
std::optional<pix::ReadError> CheckIconImage(std::span<const uint8_t> block);

// The image's own length, where data that holds it may run on past it (a
// 16-bit module pads its resources to whole alignment units): a bitmap's
// header, colour table, colour bitmap and mask (a 32-bit image without its
// mask ends after its colours), a PNG image's chunks up to IEND. Nullopt
// when an icon cannot be made of the block.
std::optional<size_t> ImageBlockLength(std::span<const uint8_t> block);

// GetIconInfo plus the size of its mask bitmap: the icon's own size for a colour
// icon, twice its height for a monochrome icon.
struct IconInfo {
    bool isColour = true;
    int maskWidth = 0;
    int maskHeight = 0;
};
std::optional<IconInfo> GetIconInfo(const Icon* icon);

// The system's standard icon size (SM_CXICON, SM_CYICON).
inline constexpr int kSystemIconSize = 32;

// An opaque bitmap; pixels 0xFFRRGGBB, top row first.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, Argb fill);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<Argb>& pixels() const { return pixels_; }
    Argb pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void setPixel(int x, int y, Argb value) {
        pixels_[static_cast<size_t>(y) * width_ + x] = value | 0xFF000000u;
    }

    // Changes the size as setting a bitmap object's width and height does: the
    // picture stays unscaled in the top-left corner, new area is filled with
    // fill, what lies beyond the new size is cut off.
    void setSize(int width, int height, Argb fill = 0xFFFFFFFFu);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Argb> pixels_;
};

// DrawIconEx(DI_NORMAL) at (0, 0) at the icon's own size: where the icon has
// alpha it is blended over the target; otherwise a mask bit of 0 puts the
// colour pixel and a mask bit of 1 XORs the colour pixel into the target (so
// black leaves the background). Parts outside the target are clipped.
void DrawIcon(Bitmap& target, const Icon& icon);

// Scales with good quality: area averaging when shrinking, bilinear when
// enlarging, each axis on its own. The result carries alpha (transparency
// survives as alpha 0; a mask bit of 1 counts as alpha 0) and a mask derived
// from it (alpha below 128 is 1). The same size gives an exact copy. Null (or
// an empty bitmap) for a size below 1 or above kMaxImageDimension.
IconPtr ScaleIcon(const Icon& icon, int width, int height);
Bitmap ScaleBitmap(const Bitmap& bitmap, int width, int height);

// The icon's pixels as straight (not premultiplied) 8-bit red, green, blue and
// alpha, top row first: its alpha where it has alpha, else opaque where the
// mask bit is 0 and all 0 where it is 1 (what the colour bitmap holds there,
// black or a colour to invert, has no place in RGBA).
std::vector<uint8_t> IconRgba(const Icon& icon);

// The PNG file of width x height pixels given as IconRgba gives them, 8 bits
// per sample with alpha. nullopt when a side is below 1, the pixels are not
// width x height x 4 bytes or libpng fails. The one PNG writer of the program.
std::optional<std::vector<uint8_t>> EncodePng(int width, int height, std::span<const uint8_t> rgba);

// What readers of an image list use: its size, its count and its images.
class ImageListBase {
public:
    virtual ~ImageListBase() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int count() const = 0;
    // Image i as an icon; i must be in range.
    virtual const Icon& icon(int index) const = 0;
    // ImageList_GetIcon: a copy of image i, or null when i is out of range.
    virtual IconPtr getIcon(int index) const = 0;
};

// An image list of a fixed size; every image added is scaled to that size.
class ImageList final : public ImageListBase {
public:
    ImageList(int width, int height);

    int width() const override { return width_; }
    int height() const override { return height_; }
    int count() const override { return static_cast<int>(images_.size()); }

    // Adds an icon (scaled to the list's size, copied when it has that size) or
    // an opaque bitmap (an icon without mask and alpha); returns the new image's
    // index, or -1 when the image is empty.
    int add(const Icon& icon);
    int add(const Bitmap& bitmap);

    // Image i as an icon; i must be in range.
    const Icon& icon(int index) const override { return *images_.at(static_cast<size_t>(index)); }
    // ImageList_GetIcon: a copy of image i, or null when i is out of range.
    IconPtr getIcon(int index) const override;

    void clear() { images_.clear(); }

private:
    int width_;
    int height_;
    std::vector<IconPtr> images_;
};

// An image list of a fixed size whose images are made on first request and
// kept in a cache of at most `capacity` images, the least recently asked for
// leaving first. Images are kept per key, so rows sharing a key share one.
class LazyImageList final : public ImageListBase {
public:
    // count: the number of rows; keyOf: a row's key; make: the image of a key
    // at the list's size (null when it cannot be made; the list then gives a
    // blank image of its size).
    LazyImageList(int width, int height, size_t capacity, std::function<int()> count,
                  std::function<uint32_t(int)> keyOf, std::function<IconPtr(uint32_t)> make);
    LazyImageList(const LazyImageList&) = delete;
    LazyImageList& operator=(const LazyImageList&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    int count() const override { return count_(); }

    // Image i; i must be in range (std::out_of_range otherwise). The reference
    // stays valid for at least the next capacity - 1 requests to this list.
    const Icon& icon(int index) const override;
    // ImageList_GetIcon: a copy of image i, or null when i is out of range.
    IconPtr getIcon(int index) const override;

    // Forgets every cached image (the rows are the collection's).
    void clear();
    size_t cachedCount() const { return cache_.size(); }

private:
    using Entry = std::pair<uint32_t, std::unique_ptr<Icon>>;

    int width_;
    int height_;
    size_t capacity_;
    std::function<int()> count_;
    std::function<uint32_t(int)> keyOf_;
    std::function<IconPtr(uint32_t)> make_;
    mutable std::list<Entry> recent_;  // most recently asked for first
    mutable std::unordered_map<uint32_t, std::list<Entry>::iterator> cache_;
};

// The shell's icon extraction (ExtractIconExA, large icons only). For a PE or NE
// module or an NE icon library: one icon per icon group (RT_GROUP_ICON), in
// directory order, each the group's image that fits 32 x 32 best at the highest
// colour depth, made into a 32 x 32 icon. For an .ico file (known by its
// header): one icon. For anything else: none.
// ExtractIconCount is the number of groups (1 for an .ico file). ExtractIcons
// gives the icons of groups firstIndex to firstIndex + count - 1 that could be
// made, in order: a group whose chosen image is missing or damaged (or that is
// named by a string, which the module reader cannot look up) is left out, so
// later icons move up. A negative index gives none.
int ExtractIconCount(const std::string& path);
std::vector<IconPtr> ExtractIcons(const std::string& path, int firstIndex, int count);
// The same for the file mapped already, which path names.
std::vector<IconPtr> ExtractIcons(const std::string& path,
                                  std::shared_ptr<const pix::MappedFile> file, int firstIndex,
                                  int count);
// Where the icons of ExtractIcons(path, 0, all) come from, without making
// them: per icon the chosen image block's offset and size in the file, for the
// groups whose image can be made into an icon (CanMakeIcon). The icon itself is
// CreateIconFromResourceEx of the block at 32 x 32.
struct ExtractedBlock {
    size_t offset = 0;
    size_t size = 0;
    // For a module: the position of the icon's group among the module's
    // RT_GROUP_ICON names.
    size_t groupIndex = 0;
};
inline constexpr int kExtractedIconSize = 32;
std::vector<ExtractedBlock> ExtractIconBlocks(const std::string& path);
// The same for the file mapped already, which path names.
std::vector<ExtractedBlock> ExtractIconBlocks(const std::string& path,
                                              std::shared_ptr<const pix::MappedFile> file);
// The same for a module opened already.
std::vector<ExtractedBlock> ExtractIconBlocks(const winres::Module& module);

// ExtractIconA: the icon at index, or null.
IconPtr ExtractIcon(const std::string& path, int index);
// The same for the file mapped already, which path names.
IconPtr ExtractIcon(const std::string& path, std::shared_ptr<const pix::MappedFile> file,
                    int index);

}  // namespace gfx
