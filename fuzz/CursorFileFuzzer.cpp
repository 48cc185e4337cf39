// The cursor file readers (.cur and the first frame of .ani), the pane's
// entries of them and the cursor file written from them.

#include <cstdint>

#include "FuzzFile.h"
#include "icons/CursorFormats.h"
#include "icons/IconGroups.h"
#include "icons/IconSources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The same bytes as either kind of file: the name decides the reading.
    for (const char* extension : {".cur", ".ani"}) {
        std::string path = fuzz::WriteInput(data, size, extension);
        icons::IconCollection collection;
        if (icons::FileIcons read = icons::ReadFileIcons(path)) {
            collection.append(std::move(read.value()));
        }
        for (int row = 0; row < collection.IconCount && row < 64; ++row) {
            (void)collection.ImageList5.icon(row);
            (void)icons::CursorImageOf(collection.FoundIcons[static_cast<size_t>(row)]);
        }
        for (const icons::SourceGroup& group : icons::GroupsOfFile(path)) {
            (void)group.file.bytes();
        }
    }
    return 0;
}
