/*
 * Turns the command line into an Options value, or into an exit code when the run should not
 * start. ParseArguments first takes the options one by one through pix::NextOption, with
 * ParseFormat and ParseBackground checking their values, then collects the files, and last tests
 * the rules that concern several options together. Each wrong input goes through UsageError, which
 * prints the message and returns the code to hand on.
 */
#include "cli/Options.h"

#include <getopt.h>

#include <cstdio>
#include <string>

#include "base/CommandLine.h"
#include "base/Version.h"

namespace cli {

namespace {

// Printed with fputs, not as a format string, so a percent sign would need no doubling. The text
// repeats facts kept elsewhere, such as the option table below and the escapes made by Escaped,
// and has to change along with them.
const char* const kUsage =
    "Usage: pixmarrow-extract -l [--groups] [-r] FILE...\n"
    "       pixmarrow-extract [-x] [-o DIR] [-f ico|bmp|jpg|png] [-b RRGGBB]\n"
    "                         [--force] [--sync] [-r] [-q|-v] FILE...\n"
    "       pixmarrow-extract --groups [-o DIR] [--force] [--sync] [-r] [-q|-v] FILE...\n"
    "       pixmarrow-extract --combine OUT.ico [--force] [--sync] [-r] [-q|-v] FILE...\n"
    "\n"
    "Lists or saves every icon and cursor image of Windows programs and libraries\n"
    "(PE32, PE32+, 16-bit NE), icon files (.ico), cursor files (.cur, and the\n"
    "first frame of animated cursors, .ani) and icon libraries.\n"
    "\n"
    "  -l, --list          print one line per icon: its entry, a tab, its caption;\n"
    "                      control characters in them are escaped (\\n, \\t, \\r,\n"
    "                      \\xHH) and a backslash is doubled, so each icon is one line;\n"
    "                      cursor images have kind 2 and a C before their number\n"
    "  -x, --extract       save the icons (the default without --list)\n"
    "  -o, --output DIR    write the icons into DIR (created when missing; default .)\n"
    "  -f, --format FORMAT ico (default), bmp, jpg or png (transparent, at the\n"
    "                      image's own size; an image stored as PNG as stored)\n"
    "  -b, --background RRGGBB\n"
    "                      background of bmp and jpg pictures (default ffffff)\n"
    "      --groups        save whole groups instead of single images: each icon\n"
    "                      group of a module as one .ico file and each cursor group\n"
    "                      as one .cur file, named FILE-GROUP (an icon or cursor\n"
    "                      file is one group, named FILE); with -l, list the groups\n"
    "      --combine OUT   write every image that -l lists, in that order, into the\n"
    "                      one icon file OUT, each image as stored (a cursor file\n"
    "                      with hot spots when all are cursor images); OUT - writes\n"
    "                      it to standard output\n"
    "      --force         replace existing files (default: keep them); a name that\n"
    "                      is no regular file (a device, FIFO, symbolic link) is\n"
    "                      never replaced\n"
    "      --sync          flush each file written to the disk before the run ends\n"
    "                      (default: leave that to the system, as cp does; every\n"
    "                      file appears whole or not at all either way)\n"
    "  -r, --recursive     process every file below the folders given (symbolic\n"
    "                      links to folders are not followed)\n"
    "  -q, --quiet         print no messages but errors\n"
    "  -v, --verbose       print the name of every file written\n"
    "  -h, --help          show this text\n"
    "  -V, --version       show the version\n"
    "  --                  the arguments after it are files, even when they start with -\n"
    "\n"
    "On a terminal, a progress line counts the files done. Each image of an icon\n"
    "file is saved as its own one-image icon file; each cursor image as a\n"
    "one-image .cur file with its hot spot. Icon files larger than 64 MB\n"
    "are refused. When two files give the same output name, the later one is\n"
    "saved with a suffix (_2, _3, ...) and this is reported. A name longer than\n"
    "the file system's 255 bytes is cut, its suffix and extension kept. The\n"
    "groups of one file are written up to 64 times its size together (at least\n"
    "32 MB); the groups after that are not written, and this is reported.\n"
    "\n"
    "Exit status: 0 when every file gave at least one icon, 1 when a file gave\n"
    "none or could not be saved or the output could not be written, 2 for a\n"
    "usage error.\n";

// Returns the exit code so that callers can print and set exitCode in one statement.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "pixmarrow-extract: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'pixmarrow-extract --help'.\n");
    return kExitUsage;
}

std::optional<gfx::ColorRef> ParseBackground(const std::string& text) {
    // A single leading # is dropped, so "#ff8000" and "ff8000" mean the same.
    std::string hex = text.starts_with("#") ? text.substr(1) : text;
    // This check is what keeps stoul below from throwing, and from accepting forms it would
    // otherwise take, such as a sign, a 0x prefix or leading blanks. Six digits also bound the
    // value at 0xFFFFFF.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    unsigned long rgb = std::stoul(hex, nullptr, 16);
    // RRGGBB to a colour value with red in the low byte.
    return static_cast<gfx::ColorRef>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// The match is exact: "PNG" and "jpeg" are refused, and the caller turns the empty result into a
// usage error.
std::optional<Format> ParseFormat(const std::string& text) {
    if (text == "ico") {
        return Format::Ico;
    }
    if (text == "bmp") {
        return Format::Bmp;
    }
    if (text == "jpg") {
        return Format::Jpg;
    }
    if (text == "png") {
        return Format::Png;
    }
    return std::nullopt;
}

}  // namespace

// An empty result means stop, not necessarily failure: help and version return it too, with
// kExitOk. exitCode is written only on those returns, so it has no meaning when options are
// returned.
std::optional<Options> ParseArguments(int argc, char** argv, int& exitCode) {
    // Options without a short letter start at 256, above every character code, so they cannot
    // collide with a letter in the switch.
    enum LongOnly { kForce = 256, kGroups, kCombine, kSync };
    static const option kLongOptions[] = {
        {"list", no_argument, nullptr, 'l'},
        {"extract", no_argument, nullptr, 'x'},
        {"output", required_argument, nullptr, 'o'},
        {"format", required_argument, nullptr, 'f'},
        {"background", required_argument, nullptr, 'b'},
        {"force", no_argument, nullptr, kForce},
        {"groups", no_argument, nullptr, kGroups},
        {"combine", required_argument, nullptr, kCombine},
        {"sync", no_argument, nullptr, kSync},
        {"recursive", no_argument, nullptr, 'r'},
        {"quiet", no_argument, nullptr, 'q'},
        {"verbose", no_argument, nullptr, 'v'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    Options options;
    // getopt's own messages are turned off, since the cases below word them through UsageError.
    opterr = 0;
    // getopt keeps its position in a global; setting it makes the scan begin at the first argument
    // after the program name.
    optind = 1;
    for (;;) {
        // The leading colon asks getopt to tell a missing value (':') from an unknown option.
        // Letters followed by a colon take a value, and they have to agree with kLongOptions.
        const pix::ReadOption read = pix::NextOption(argc, argv, ":lxo:f:b:rqvhV", kLongOptions);
        switch (read.code) {
            case -1:
                // Leaves only the switch; the test after it ends the loop.
                break;
            case 'l':
                options.list = true;
                break;
            // Accepted without effect: saving is what happens when options.list is false, so -l
            // together with -x still lists.
            case 'x':
                break;
            case 'o':
                options.outputDir = optarg;
                // Remembers that -o was given at all, which the value cannot show when it equals
                // the default. The --combine check below relies on this, and on formatGiven in the
                // same way.
                options.outputGiven = true;
                break;
            case 'f': {
                auto format = ParseFormat(optarg);
                if (!format) {
                    exitCode = UsageError("unknown format '" + std::string(optarg) +
                                          "' (ico, bmp, jpg or png)");
                    return std::nullopt;
                }
                options.format = *format;
                options.formatGiven = true;
                break;
            }
            case 'b': {
                auto colour = ParseBackground(optarg);
                if (!colour) {
                    exitCode = UsageError("background '" + std::string(optarg) + "' is not RRGGBB");
                    return std::nullopt;
                }
                // A repeated option overwrites the earlier value, here as for -o, -f and
                // --combine.
                options.background = *colour;
                break;
            }
            case kForce:
                options.force = true;
                break;
            case kGroups:
                options.groups = true;
                break;
            case kCombine:
                options.combine = optarg;
                // An empty name stands for "no --combine" in the rest of the program, so
                // "--combine=" would otherwise be ignored and the icons saved one by one.
                if (options.combine.empty()) {
                    exitCode = UsageError("--combine needs a file name");
                    return std::nullopt;
                }
                break;
            case kSync:
                options.sync = true;
                break;
            case 'r':
                options.recursive = true;
                break;
            case 'q':
                // -q and -v set the same field, so the later of the two wins.
                options.verbosity = Verbosity::Quiet;
                break;
            case 'v':
                options.verbosity = Verbosity::Verbose;
                break;
            // Acts as soon as it is reached: options after it are not looked at, and no file is
            // needed, because that check comes after the loop.
            case 'h':
                pix::NoteOutput(std::fputs(kUsage, stdout));
                exitCode = kExitOk;
                return std::nullopt;
            case 'V':
                pix::NoteOutput(std::printf("pixmarrow-extract %s\n", pix::kVersion));
                exitCode = kExitOk;
                return std::nullopt;
            case ':':
                exitCode = UsageError("option '" + read.text + "' needs a value");
                return std::nullopt;
            case '=':
                exitCode = UsageError("option '" + read.text + "' takes no value");
                return std::nullopt;
            default:
                exitCode = UsageError("unknown option '" + read.text + "'");
                return std::nullopt;
        }
        if (read.code == -1) {
            break;
        }
    }
    // After the scan, optind is the index of the first argument that is not an option; the files
    // keep their order from there on.
    for (int i = optind; i < argc; ++i) {
        options.files.emplace_back(argv[i]);
    }
    if (options.files.empty()) {
        exitCode = UsageError("no file given");
        return std::nullopt;
    }
    // Tested after the loop, so the order of the options does not matter. -b is not among them and
    // has no effect on a combined file, whose images are not drawn on a background.
    if (!options.combine.empty() &&
        (options.list || options.groups || options.outputGiven || options.formatGiven)) {
        exitCode = UsageError("--combine cannot be used with -l, --groups, -o or -f");
        return std::nullopt;
    }
    return options;
}

}  // namespace cli
