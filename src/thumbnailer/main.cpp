// pixmarrow-thumbnailer: a file manager's thumbnail of a Windows program,
// library, icon library or icon file: the icon the file shows on a Windows
// desktop, as a PNG picture.

#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CommandLine.h"
#include "base/Version.h"
#include "thumbnailer/Thumbnail.h"

namespace {

constexpr int kExitOk = 0;
// Covers more than a file without icons: an input that stat cannot reach, a target that is refused
// or cannot be written, and a standard output that fails to close end with this status too.
constexpr int kExitNoThumbnail = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "Usage: pixmarrow-thumbnailer [-s SIZE] INPUT OUTPUT\n"
    "\n"
    "Writes the icon of a Windows program or library, icon library or icon file\n"
    "as a PNG picture with alpha, at most SIZE x SIZE pixels (default 128).\n"
    "A file without icons gives no picture and exit status 1.\n"
    "\n"
    "  -s, --size SIZE  the picture's size (1 to 1024)\n"
    "  -h, --help       show this text\n"
    "  -V, --version    show the version\n";

// Returns the usage status, so that the caller can report the error and leave in one statement.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "pixmarrow-thumbnailer: %s\nTry 'pixmarrow-thumbnailer --help'.\n",
                 message.c_str());
    return kExitUsage;
}

int Run(int argc, char** argv) {
    static const option kLongOptions[] = {
        {"size", required_argument, nullptr, 's'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    // Turns off getopt's own messages; the cases below report the errors through UsageError
    // instead.
    opterr = 0;
    int size = 128;
    // The leading colon in the short options makes getopt tell a missing value (':') from an
    // unknown option ('?').
    for (pix::ReadOption read;
         (read = pix::NextOption(argc, argv, ":s:hV", kLongOptions)).code != -1;) {
        switch (read.code) {
            case 's': {
                char* end = nullptr;
                long value = std::strtol(optarg, &end, 10);
                // The first test catches text without a number, the second trailing characters, as
                // in 64x. A number too large for long comes back as LONG_MAX or LONG_MIN and fails
                // the range test, so errno need not be read and the cast below loses nothing.
                if (end == optarg || *end != '\0' || value < 1 || value > 1024) {
                    return UsageError("size '" + std::string(optarg) + "' is not 1 to 1024");
                }
                size = static_cast<int>(value);
                break;
            }
            // Help and version end the run as soon as they are read, so INPUT and OUTPUT may be
            // absent.
            case 'h':
                pix::NoteOutput(std::fputs(kUsage, stdout));
                return kExitOk;
            case 'V':
                pix::NoteOutput(std::printf("pixmarrow-thumbnailer %s\n", pix::kVersion));
                return kExitOk;
            case ':':
                return UsageError("option '" + read.text + "' needs a value");
            case '=':
                return UsageError("option '" + read.text + "' takes no value");
            default:
                return UsageError("unknown option '" + read.text + "'");
        }
    }
    if (argc - optind != 2) {
        return UsageError("give INPUT and OUTPUT");
    }
    const std::string input = argv[optind];
    const std::string output = argv[optind + 1];
    // Checked first because the nullopt of MakeThumbnail carries no reason: a missing file would
    // be reported as one without an icon. ENOTDIR, where a part of the path before the name is not
    // a folder, counts as missing too.
    if (struct stat info{}; ::stat(input.c_str(), &info) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        std::fprintf(stderr, "pixmarrow-thumbnailer: %s: %s\n", input.c_str(),
                     missing ? "no such file" : std::strerror(errno));
        return kExitNoThumbnail;
    }
    auto picture = thumbnail::MakeThumbnail(input, size);
    if (!picture) {
        std::fprintf(stderr, "pixmarrow-thumbnailer: %s: no icon\n", input.c_str());
        return kExitNoThumbnail;
    }
    switch (thumbnail::WritePng(*picture, output)) {
        case thumbnail::WriteOutcome::Written:
            break;
        case thumbnail::WriteOutcome::NotRegularFile:
            std::fprintf(stderr, "pixmarrow-thumbnailer: %s: not a regular file, left as it is\n",
                         output.c_str());
            return kExitNoThumbnail;
        case thumbnail::WriteOutcome::Failed:
            std::fprintf(stderr, "pixmarrow-thumbnailer: %s: cannot be written\n", output.c_str());
            return kExitNoThumbnail;
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    const int exitCode = Run(argc, argv);
    // The close stands first in the condition so that it runs whatever Run returned. Its failure
    // changes only a success into status 1; an earlier 1 or 2 is kept.
    if (!pix::CloseStandardOutput("pixmarrow-thumbnailer") && exitCode == kExitOk) {
        return kExitNoThumbnail;
    }
    return exitCode;
}
