#pragma once

// The words for a system error number, in the program's two languages. The
// common reasons a file operation fails have texts of their own, so that they
// read the same on every machine whatever the system's locale; other numbers
// take the system's words (strerror). Plain C++.

#include <string>

namespace pix {

// A reason of this program's own beside the system's error numbers: the
// target of a write exists and is no regular file (a device, a FIFO, a
// socket, a folder or a symbolic link), and is left as it is.
inline constexpr int kNotRegularFile = 0x10000;

// The text of errno code: German when german is set, else English ("No such
// file or directory").
std::string ErrnoText(int code, bool german = false);

}  // namespace pix
