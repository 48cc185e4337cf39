#pragma once

// What the file operations, the copy engine and the trash share: the reasons
// they give, in the shell's language, and the system calls they make alike.
// Internal to the shell layer.

#include <string>
#include <string_view>

#include "platform/shell/FileCopy.h"

namespace platform::fileops {

// "what: " and the reason, in the shell's language: the system's text of an
// error number, or the given words.
std::string ErrnoReason(const std::string& what, int code);
std::string Reason(const std::string& what, std::string_view german, std::string_view english);

// True when path names an object (a dangling link too).
bool Exists(const std::string& path);

// Writes all of text to fd; false on an error.
bool WriteAll(int fd, std::string_view text);

// A rename that never replaces an existing object: 0 or the error number.
int RenameNoReplace(const std::string& from, const std::string& to);

std::string WithoutTrailingSlashes(std::string path);

// Counts, then copies from to target (which is free) through a hidden working
// name in workFolder; done when target holds the whole copy. Nothing is left
// behind otherwise; when the progress stopped it, the reason is "from:
// cancelled".
FileResult CopyWholeTo(const std::string& from, const std::string& target,
                       const std::string& workFolder, OperationProgress* progress);

}  // namespace platform::fileops
