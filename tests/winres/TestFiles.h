#pragma once

// Files the winres tests write into their working directory.

#include <cstdint>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace winrestest {

// Writes the bytes to a file named after the running test (plus tag) in the
// working directory and returns its path.
std::string WriteTestFile(const std::vector<uint8_t>& bytes, const std::string& tag = "");

using pixtest::PutU16;
using pixtest::PutU32;
using pixtest::ReadFileBytes;

}  // namespace winrestest
