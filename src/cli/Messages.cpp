/*
 * Formats the program's messages and escapes names for output; Notice goes through Complain, so
 * both share one line format.
 */
#include "cli/Messages.h"

#include <cstdio>

#include "base/ReadError.h"

namespace cli {

std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up do not turn negative, pass the < 0x20 test and index
    // kHex out of range.
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static const char kHex[] = "0123456789abcdef";
                    out += "\\x";
                    // Byte 0x1B gives 1 and b, so "\x1b" is written.
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

void Complain(const std::string& file, const std::string& reason) {
    // Only file is escaped here; callers escape names they put into reason.
    std::fprintf(stderr, "pixmarrow-extract: %s: %s\n", Escaped(file).c_str(), reason.c_str());
}

void Notice(const Options& options, const std::string& file, const std::string& text) {
    if (options.verbosity != Verbosity::Quiet) {
        Complain(file, text);
    }
}

std::string ReasonOf(int error) {
    return pix::ReadError::SystemReason(error);
}

}  // namespace cli
