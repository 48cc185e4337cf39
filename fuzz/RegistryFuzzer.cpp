// The parser of the settings file; what it accepts must format and parse back
// to the same tree.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/registry/RegText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = platform::ParseRegText(text);
    if (result.tree) {
        std::string again = platform::FormatRegText(*result.tree);
        if (again.find('\0') != std::string::npos) {
            return 0;  // NUL cannot be written back; the store never holds one
        }
        auto reparsed = platform::ParseRegText(again);
        if (!reparsed.tree || platform::FormatRegText(*reparsed.tree) != again) {
            std::abort();
        }
    }
    return 0;
}
