#pragma once

// A file's icons added to a collection as the pane adds them: read with their
// reason, and appended when there are any.

#include <string>

#include "icons/IconSources.h"

namespace pixtest {

// Appends every icon of the file to icons; a file without icons adds nothing.
inline void AppendFileIcons(icons::IconCollection& icons, const std::string& path,
                            const icons::ReadProgress& progress = {}) {
    if (icons::FileIcons read = icons::ReadFileIcons(path, progress)) {
        icons.append(std::move(read.value()));
    }
}

}  // namespace pixtest
