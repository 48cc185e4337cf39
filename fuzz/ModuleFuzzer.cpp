// The module reader (PE32, PE32+, NE) through enumeration, icon loading, the
// shell's icon extraction, the icon and cursor groups and the cursor images.

#include <cstdint>
#include <vector>

#include "FuzzFile.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconGroups.h"
#include "icons/IconSources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteInput(data, size, ".dll");
    if (auto opened = winres::Module::open(path)) {
        const std::unique_ptr<winres::Module>& module = opened.value();
        for (uint16_t type : {winres::RT_ICON, winres::RT_GROUP_ICON, winres::RT_CURSOR,
                              winres::RT_GROUP_CURSOR, uint16_t{10}}) {
            for (const winres::ResourceName& name : module->enumNames(type)) {
                if (auto location = module->find(type, name.id)) {
                    (void)module->data(*location);
                }
            }
        }
    }
    icons::IconCollection collection;
    if (icons::FileIcons read = icons::ReadFileIcons(path)) {
        collection.append(std::move(read.value()));
    }
    // The pictures are made when asked for: ask for those of the first rows.
    for (int row = 0; row < collection.IconCount && row < 64; ++row) {
        (void)collection.ImageList5.icon(row);
        (void)collection.IconList16.icon(row);
        (void)icons::CursorImageOf(collection.FoundIcons[static_cast<size_t>(row)]);
    }
    (void)icons::IconCollection::TestIcons(path);
    if (!collection.FoundIcons.empty()) {
        (void)icons::ReadModuleIcon(path, 1);
        (void)icons::IconSetOfBlock(collection.FoundIcons.front().Block(), path);
    }
    // Group files are made when written: make those of the first groups.
    std::vector<icons::SourceGroup> groups = icons::GroupsOfFile(path);
    for (size_t i = 0; i < groups.size() && i < 16; ++i) {
        (void)groups[i].file.bytes();
    }
    return 0;
}
