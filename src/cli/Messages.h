#pragma once

// The messages of pixmarrow-extract on standard error: each names the file it
// is about, escaped so that a name cannot forge a line of output.

#include <string>

#include "cli/Options.h"

namespace cli {

// The text with control characters escaped and backslashes doubled, so that
// a name holding a line break cannot forge a line of output.
std::string Escaped(const std::string& text);

// "pixmarrow-extract: FILE: REASON" on standard error.
void Complain(const std::string& file, const std::string& reason);

// A message that reports no failure; -q leaves it out.
void Notice(const Options& options, const std::string& file, const std::string& text);

// The words for a system error number of a file that cannot be read.
std::string ReasonOf(int error);

}  // namespace cli
