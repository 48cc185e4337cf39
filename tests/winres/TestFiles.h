#pragma once

// Files the winres tests write into their working directory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winres/Module.h"
#include "support/TestFiles.h"

namespace winrestest {

// Writes the bytes to a file named after the running test (plus tag) in the
// working directory and returns its path.
std::string WriteTestFile(const std::vector<uint8_t>& bytes, const std::string& tag = "");

// The module at path, or null when it does not open.
inline std::unique_ptr<winres::Module> OpenModule(const std::string& path) {
    auto module = winres::Module::open(path);
    return module ? std::move(module.value()) : nullptr;
}

using pixtest::PutU16;
using pixtest::PutU32;
using pixtest::ReadFileBytes;

}  // namespace winrestest
