#pragma once

// A file's icons added to a collection as the pane adds them.

#include <string>
#include <utility>

#include "icons/IconSources.h"

namespace bench {

// Appends every icon of the file to icons; a file without icons adds nothing.
inline void AppendFileIcons(icons::IconCollection& icons, const std::string& path) {
    if (icons::FileIcons read = icons::ReadFileIcons(path)) {
        icons.append(std::move(read.value()));
    }
}

}  // namespace bench
