#pragma once

// The command line of pixmarrow-extract: its options, their parsing and the
// help text.

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFileFailed = 1;
inline constexpr int kExitUsage = 2;

enum class Format { Ico, Bmp, Jpg, Png };

enum class Verbosity { Quiet, Normal, Verbose };

struct Options {
    bool list = false;
    bool force = false;
    bool recursive = false;
    bool groups = false;
    bool outputGiven = false;
    bool formatGiven = false;
    std::string combine;  // --combine: the one icon file of all images
    bool sync = false;
    Verbosity verbosity = Verbosity::Normal;
    std::string outputDir = ".";
    Format format = Format::Ico;
    gfx::ColorRef background = gfx::kWhite;
    std::vector<std::string> files;
};

// Parses the arguments with the habits of the usual command-line tools (short
// options may be bundled, long ones take --name=value, -- ends the options,
// long options are written out whole); nullopt with the exit code set for
// --help, --version and usage errors.
std::optional<Options> ParseArguments(int argc, char** argv, int& exitCode);

}  // namespace cli
