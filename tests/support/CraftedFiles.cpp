/*
 * Builds modules, icon files and single image blocks in memory whose counts, names or damage are
 * extreme while the bytes stay few. The economy comes from sharing: a block is added to the
 * builder once, and the place returned is then attached to as many resource IDs or names as
 * wanted. Group directories refer to images by ID, so an ID can also be left without data on
 * purpose.
 */
#include "support/CraftedFiles.h"

#include <algorithm>
#include <cstdio>

#include "platform/winres/Module.h"
#include "support/PeBuilder.h"

namespace pixtest {

Bytes TinyImageBlock(uint32_t seed) {
    // Colour rows only: a 32-bit image may end without its mask.
    Bytes block = MakeDibBlock(1, 1, DibFormat::Argb32, [seed](int, int) {
        // Opaque, with a colour drawn from the seed: 0 gives FF000000 and 1 gives FF3779B1. The
        // multiplier is odd, so seeds below 2^24 all give different colours.
        return 0xFF000000u | (seed * 2654435761u & 0xFFFFFFu);
    });
    // Keeps the header and the single 4-byte pixel and cuts off the mask.
    block.resize(dib::kHeaderSize + 4);
    return block;
}

Bytes MakeSharedImageModule(uint32_t count) {
    PeBuilder pe;
    size_t image = pe.addData(TinyImageBlock());
    pe.addIds(winres::RT_ICON, 1, count, image);
    return pe.build();
}

Bytes MakeManyGroupsModule() {
    PeBuilder pe;
    Bytes good = TinyImageBlock();
    size_t image = pe.addData(good);
    size_t broken = pe.addData(Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    pe.addIds(winres::RT_ICON, 1, 1, image);
    // ID 2 holds text instead of an image. The group below refers to ID 1 only, so its images stay
    // readable.
    pe.addIds(winres::RT_ICON, 2, 1, broken);
    size_t group = pe.addData(MakeGroupIconDir({{DirectoryEntryFor(good), 1}}));
    // Half of the groups get names and half get numbers, so kManyGroups has to be even for the
    // total to come out right.
    constexpr uint32_t kPerKind = kManyGroups / 2;
    std::vector<std::string> names;
    names.reserve(kPerKind);
    for (uint32_t i = 0; i < kPerKind; ++i) {
        // "G", five digits and the closing zero take 7 bytes: 12 becomes "G00012". The padding
        // keeps the names in ascending order.
        char name[8];
        std::snprintf(name, sizeof name, "G%05u", i);
        names.emplace_back(name);
    }
    pe.addNames(winres::RT_GROUP_ICON, names, group);
    pe.addIds(winres::RT_GROUP_ICON, 1, kPerKind, group);
    return pe.build();
}

Bytes MakeManyImagesIconFile(uint32_t count) {
    std::vector<Bytes> blocks;
    blocks.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The index as seed makes the images differ, so none can pass for another.
        blocks.push_back(TinyImageBlock(i));
    }
    return MakeIcoFile(blocks);
}

Bytes MakeSharedPngModule(uint32_t count) {
    PeBuilder pe;
    // One flat colour packs into little data but unpacks to 1024 x 1024 x 4 bytes, 4 MiB, for each
    // ID that is decoded.
    size_t image = pe.addData(MakePngBlock(1024, 1024, [](int, int) { return 0xFF3070B0u; }));
    pe.addIds(winres::RT_ICON, 1, count, image);
    return pe.build();
}

Bytes LargeImageBlock() {
    return MakeDibBlock(128, 128, DibFormat::Argb32, [](int x, int y) {
        // x * 2 reaches at most 254 and y at most 127, so neither spills into the next colour
        // byte.
        return 0xFF000000u | uint32_t(x * 2) << 8 | uint32_t(y);
    });
}

Bytes MakeSharedGroupModule(uint16_t entries, uint32_t names, bool present) {
    PeBuilder pe;
    const Bytes image = LargeImageBlock();
    // When not present, the groups still name image 1, but no such resource exists.
    if (present) {
        pe.addIds(winres::RT_ICON, 1, 1, pe.addData(image));
    }
    // Every member names image 1, so one stored block is reached entries times from each group.
    std::vector<GroupEntry> members(entries, GroupEntry{DirectoryEntryFor(image), 1});
    pe.addIds(winres::RT_GROUP_ICON, 1, names, pe.addData(MakeGroupIconDir(members)));
    return pe.build();
}

std::string LongGroupName() {
    std::string name;
    for (int i = 0; i < kLongGroupNameCharacters; ++i) {
        // One character but two bytes, so the result is twice kLongGroupNameCharacters bytes long.
        name += "\xC3\xA9";  // é
    }
    return name;
}

Bytes MakeLongGroupNamesModule() {
    PeBuilder pe;
    const Bytes image = TinyImageBlock();
    pe.addIds(winres::RT_ICON, 1, 1, pe.addData(image));
    // The builder stores each byte of a name as one UTF-16 unit: 0xE9 is é.
    const std::string latin1(kLongGroupNameCharacters, '\xE9');
    // The two names agree in all of the first kLongGroupNameCharacters characters; cutting them at
    // that length would make them the same.
    pe.addNames(winres::RT_GROUP_ICON, {latin1, latin1 + "A"},
                pe.addData(MakeGroupIconDir({{DirectoryEntryFor(image), 1}})));
    return pe.build();
}

Bytes BrokenPngBlock(int side, uint32_t seed) {
    Bytes png = MakePngBlock(side, side, [seed](int x, int y) {
        return 0xFF000000u | (uint32_t(x * 7 + y * 13) + seed * 2654435761u) % 0xFFFFFFu;
    });
    // The chunks after the signature: length, type, data, checksum each.
    auto lengthAt = [&png](size_t at) {
        // PNG stores its lengths high byte first.
        return size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 |
               png[at + 3];
    };
    size_t lastData = 0;
    // Starts after the 8-byte signature. Each chunk has 12 bytes besides its data: length, type
    // and checksum at 4 bytes each.
    for (size_t at = 8; at + 12 <= png.size(); at += 12 + lengthAt(at)) {
        if (std::equal(png.begin() + at + 4, png.begin() + at + 8, "IDAT")) {
            lastData = at;
        }
    }
    // Past the 4 bytes of length and 4 of type plus the data lies the first checksum byte; for a
    // chunk at 50 with 100 data bytes that is 158. Inverting it always changes it, and since it
    // belongs to the last data chunk, the pixel data before it is intact.
    png[lastData + 8 + lengthAt(lastData)] ^= 0xFF;
    return png;
}

Bytes MakeBrokenPngGroupModule(uint16_t entries) {
    const Bytes png = BrokenPngBlock(1024);
    PeBuilder pe;
    pe.addIds(winres::RT_ICON, 1, 1, pe.addData(png));
    // All members lead to the same damaged image, so no entry of the group offers a good one to
    // fall back on.
    std::vector<GroupEntry> members(entries, GroupEntry{DirectoryEntryFor(png), 1});
    pe.addIds(winres::RT_GROUP_ICON, 1, 1, pe.addData(MakeGroupIconDir(members)));
    return pe.build();
}

Bytes MakeManySectionsModule() {
    PeBuilder pe;
    const Bytes image = TinyImageBlock();
    pe.addIds(winres::RT_ICON, 1, kManySectionsImages, pe.addData(image));
    pe.addIds(winres::RT_GROUP_ICON, 1, 1,
              pe.addData(MakeGroupIconDir({{DirectoryEntryFor(image), 1}})));
    // Has to be set before build(), which turns what was collected into the finished bytes.
    pe.setLeadingSections(kLeadingSections);
    return pe.build();
}

}  // namespace pixtest
