// The icon file readers and the writer fed by them.

#include <cstdint>

#include "FuzzFile.h"
#include "icons/IconFormats.h"
#include "icons/IconSources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzz::WriteInput(data, size, ".ico");
    if (auto set = icons::ReadIconFileForSave(path)) {
        (void)icons::BuildIconFile(*set);
    }
    icons::IconCollection collection;
    if (icons::FileIcons read = icons::ReadFileIcons(path)) {
        collection.append(std::move(read.value()));
    }
    // The pictures are made when asked for: ask for those of the first rows.
    for (int row = 0; row < collection.IconCount && row < 64; ++row) {
        (void)collection.ImageList5.icon(row);
        (void)collection.IconList16.icon(row);
    }
    return 0;
}
