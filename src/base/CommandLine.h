#pragma once

// The command-line habits the programs share: options read as getopt_long
// reads them but with long options under their whole names only, and standard
// output checked to the end, so that a full disk or a closed pipe is reported
// instead of losing output without a word.

#include <getopt.h>

#include <string>

namespace pix {

// What NextOption read.
struct ReadOption {
    // As getopt_long returns it: the option's value, -1 at the end, ':' for a
    // missing value, '?' for an unknown option (an abbreviated long name
    // among them), and '=' for a value given to a long option that takes none.
    int code = -1;
    // For ':', '?' and '=': the option as written, without a value
    // ("--list", "-z").
    std::string text;
};

// The next option of argv, read with getopt_long (opterr is to be 0 and the
// short options start with ':'), except that a long option is taken only
// when written out whole: "--lis" is an unknown option, not "--list".
ReadOption NextOption(int argc, char** argv, const char* shortOptions, const option* longOptions);

// Notes that a write to standard output failed, with errno as its reason,
// when result is negative (as printf returns) or EOF (as fputs does).
void NoteOutput(int result);

// Flushes and closes standard output and tells whether every write to it
// reached its file; on failure "PROGRAM: write error: REASON" goes to
// standard error. The last thing a program does before it exits.
bool CloseStandardOutput(const char* program);

}  // namespace pix
