#pragma once

// Files the winres tests write into their working directory.

#include <cstdint>
#include <string>
#include <vector>

namespace winrestest {

// Writes the bytes to a file named after the running test (plus tag) in the
// working directory and returns its path.
std::string WriteTestFile(const std::vector<uint8_t>& bytes, const std::string& tag = "");

// The whole file, or empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

void PutU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void PutU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);

}  // namespace winrestest
