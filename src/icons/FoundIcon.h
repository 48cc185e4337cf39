#pragma once

// One found icon: the record the engine makes for every icon or cursor image
// it finds in a file, which the icon pane, the saves, the clipboard and the
// command-line extractor read as it is. It names the image (file, number,
// kind, depth, size) and says where its bytes lie, in a mapping of the file
// that all the records of one reading share, so that nothing has to find the
// image again by its path: the mapping stays the bytes that were read when
// the file is later deleted or replaced by another under its name.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/MappedFile.h"

namespace icons {

// The kinds of record: an image read by the program itself from a module or
// an icon file, an icon of the shell's extraction, and a cursor image (of a
// module's RT_CURSOR resources, a .cur file or an .ani file's first frame).
inline constexpr int kOwnImageKind = 0;
inline constexpr int kShellExtractionKind = 1;
inline constexpr int kCursorImageKind = 2;

// The file a reading found icons in, shared by all its records.
struct IconSource {
    std::string path;
    std::string baseName;  // the file name without a dot and three letters
    // The file the bytes are of, when not path itself: the resource module a
    // system library's icons are read from.
    std::string readFrom;
    std::shared_ptr<const pix::MappedFile> bytes;
};

struct TFoundFile {
    int Number = 0;  // resource identifier, or the image's position in its file
    int Kind = kOwnImageKind;
    int Bits = 0;
    int Width = 0;
    int Height = 0;
    int Index = 0;  // the pane position, given when a collection takes the record
    bool Png = false;
    // A cursor image's hot spot, read with the record: a save of the cursor
    // needs nothing of its file but the record.
    uint16_t HotspotX = 0;
    uint16_t HotspotY = 0;
    // The image block: [Offset, Offset + Size) of the source's bytes. An icon
    // of the shell's extraction is made at the extraction's size.
    size_t Offset = 0;
    size_t Size = 0;
    bool ShellSize = false;
    std::shared_ptr<const IconSource> Source;

    const std::string& Path() const;
    const std::string& BaseName() const;
    // The image block's bytes; empty without a source or when the block does
    // not lie inside it.
    std::span<const uint8_t> Block() const;
    // False when the image block may no longer be the file's bytes: the file
    // shrank under the reading's mapping (pix::MappedFile::intact), so that
    // what is made of the block now would be made of zeros.
    bool Intact() const;
};

// A record without image bytes, for a file that names its icons only (and
// for tests): the source holds the path and its base name.
std::shared_ptr<const IconSource> MakeIconSource(const std::string& path,
                                                 std::shared_ptr<const pix::MappedFile> bytes,
                                                 const std::string& readFrom = {});

// The file name without its last four characters (a dot and a three-letter
// extension); names of four characters or fewer give nothing.
std::string BaseNameOf(std::string_view path);

// The entry line of a record: path|number|kind|bits|width|height|pane index.
std::string IconEntryOf(const TFoundFile& file);

// BaseName-Number(Height-Bits), for example shell32-1(32-4); a cursor image
// has a C before its number: user32-C105(32-1).
std::string FoundFileCaption(const TFoundFile& file);

bool IsCursorRow(const TFoundFile& file);
// An image the program read itself out of an icon file (not a module's).
bool IsIconFileRow(const TFoundFile& file);

}  // namespace icons
