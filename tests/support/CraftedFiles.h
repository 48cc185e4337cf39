#pragma once

// Small valid files that claim far more than they hold, the way a hostile or
// unlucky file does: many resources or images sharing a few bytes. Each must
// cost what its bytes are worth, not what its counts say.

#include <string>

#include "support/ImageBlocks.h"

namespace pixtest {

// A 32-bit 1 x 1 icon image without mask: 44 bytes.
Bytes TinyImageBlock(uint32_t seed = 0);

// A module whose RT_ICON identifiers 1 to count all point at one tiny image.
Bytes MakeSharedImageModule(uint32_t count = 60000);

// A module of 131,070 icon groups (65,535 named, 65,535 numbered) sharing one
// group directory that names image 1; image 2, the last, is damaged, so the
// shell's extraction of every group is added to the module's own image.
Bytes MakeManyGroupsModule();
inline constexpr int kManyGroups = 131070;

// An icon file of count distinct tiny images.
Bytes MakeManyImagesIconFile(uint32_t count = 65535);

// A module whose RT_ICON identifiers 1 to count all point at one PNG image of
// 1024 x 1024 of one colour (a few KB compressed).
Bytes MakeSharedPngModule(uint32_t count = 2000);

// A 32-bit 128 x 128 icon image with its mask: 67,624 bytes.
Bytes LargeImageBlock();

// A module of one icon group directory of entries entries, all naming image
// 1, shared by the groups with identifiers 1 to names. With present, image 1
// is LargeImageBlock(); else the module has no image at all.
Bytes MakeSharedGroupModule(uint16_t entries, uint32_t names, bool present = true);

// A module of two icon groups sharing one directory of one tiny image, named
// kLongGroupName and kLongGroupName + "A": 600 bytes and more in UTF-8, far
// beyond a file name's 255.
Bytes MakeLongGroupNamesModule();
inline constexpr int kLongGroupNameCharacters = 300;  // "é" each, two bytes in UTF-8
std::string LongGroupName();                          // the name in UTF-8

// A PNG image of side x side whose last data chunk has a wrong checksum.
Bytes BrokenPngBlock(int side, uint32_t seed = 0);

// A module of one icon group of entries entries, all naming one PNG image of
// 1024 x 1024 whose last data chunk has a wrong checksum: its header passes,
// its pixels cannot be decoded.
Bytes MakeBrokenPngGroupModule(uint16_t entries);

// A module of 2,000 icons sharing one tiny image, and a group naming the
// first, whose resource section comes after 65,534 empty sections.
Bytes MakeManySectionsModule();
inline constexpr uint16_t kLeadingSections = 65534;
inline constexpr uint16_t kManySectionsImages = 2000;

}  // namespace pixtest
