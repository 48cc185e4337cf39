#include "support/CraftedFiles.h"

#include <cstdio>

#include "platform/winres/Module.h"
#include "support/PeBuilder.h"

namespace pixtest {

Bytes TinyImageBlock(uint32_t seed) {
    // Colour rows only: a 32-bit image may end without its mask.
    Bytes block = MakeDibBlock(1, 1, DibFormat::Argb32, [seed](int, int) {
        return 0xFF000000u | (seed * 2654435761u & 0xFFFFFFu);
    });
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
    pe.addIds(winres::RT_ICON, 2, 1, broken);
    size_t group = pe.addData(MakeGroupIconDir({{DirectoryEntryFor(good), 1}}));
    constexpr uint32_t kPerKind = kManyGroups / 2;
    std::vector<std::string> names;
    names.reserve(kPerKind);
    for (uint32_t i = 0; i < kPerKind; ++i) {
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
        blocks.push_back(TinyImageBlock(i));
    }
    return MakeIcoFile(blocks);
}

Bytes MakeSharedPngModule(uint32_t count) {
    PeBuilder pe;
    size_t image = pe.addData(MakePngBlock(1024, 1024, [](int, int) { return 0xFF3070B0u; }));
    pe.addIds(winres::RT_ICON, 1, count, image);
    return pe.build();
}

}  // namespace pixtest
