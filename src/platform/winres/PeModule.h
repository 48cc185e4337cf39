#pragma once

// PE32 and PE32+ modules: the resource tree found through the optional
// header's data directory and the section table.

#include <cstddef>
#include <memory>
#include <string>

#include "base/MappedFile.h"
#include "base/ReadError.h"
#include "platform/winres/Module.h"

namespace winres::detail {

// Opens the PE file whose "PE\0\0" signature lies at peOffset; damaged when
// its headers or section table do not fit in the file or the optional header
// is neither PE32 nor PE32+.
pix::Checked<std::unique_ptr<Module>> OpenPeModule(std::shared_ptr<const pix::MappedFile> file,
                                                   std::string path, size_t peOffset);

}  // namespace winres::detail
