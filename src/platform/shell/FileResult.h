#pragma once

// The outcome of a file operation of the shell.

#include <string>
#include <utility>

namespace platform {

// What a file operation did: done, with the path it made where it makes one,
// or failed, with the reason in words for the user, in the shell's language
// (ShellLanguage.h; a cancel through progress
// is a failure too; its caller knows it from the progress).
struct FileResult {
    std::string path;
    std::string error;

    static FileResult done(std::string path = {}) { return {std::move(path), {}}; }
    static FileResult failed(std::string reason);
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

}  // namespace platform
