#pragma once

// 16-bit NE modules (Windows 3.x executables, libraries and icon libraries):
// the resource table of the NE header.

#include <cstddef>
#include <memory>
#include <string>

#include "base/MappedFile.h"
#include "base/ReadError.h"
#include "platform/winres/Module.h"

namespace winres::detail {

// Opens the NE file whose "NE" header lies at neOffset; damaged when the
// header does not fit in the file.
pix::Checked<std::unique_ptr<Module>> OpenNeModule(std::shared_ptr<const pix::MappedFile> file,
                                                   std::string path, size_t neOffset);

}  // namespace winres::detail
