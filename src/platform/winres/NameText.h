#pragma once

// Resource names as files spell them, turned into UTF-8: PE files store names
// as UTF-16LE, NE files as bytes of the Windows ANSI code page.

#include <string>

#include "base/ByteReader.h"

namespace winres::detail {

// UTF-16LE code units (two bytes each; an odd last byte is ignored) to UTF-8.
// An unpaired surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(const pix::ByteReader& units);

// Windows-1252 bytes to UTF-8. The five bytes that code page leaves undefined
// become U+FFFD.
std::string Cp1252ToUtf8(const pix::ByteReader& chars);

}  // namespace winres::detail
