#pragma once

// The words for a system error number, in the program's two languages. The
// common reasons a file operation fails have texts of their own, so that they
// read the same on every machine whatever the system's locale; other numbers
// take the system's words (strerror). Plain C++.

#include <string>

namespace pix {

// The text of errno code: German when german is set, else English ("No such
// file or directory").
std::string ErrnoText(int code, bool german = false);

}  // namespace pix
