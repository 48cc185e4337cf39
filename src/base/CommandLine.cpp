#include "base/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace pix {

namespace {

// The errno of the first failed write to standard output; 0 while none failed.
int outputError = 0;

// The name of "--name" or "--name=value".
std::string_view LongName(std::string_view written) {
    written.remove_prefix(2);
    return written.substr(0, written.find('='));
}

const option* FindLong(const option* longOptions, std::string_view name) {
    for (const option* o = longOptions; o->name != nullptr; ++o) {
        if (name == o->name) {
            return o;
        }
    }
    return nullptr;
}

}  // namespace

ReadOption NextOption(int argc, char** argv, const char* shortOptions, const option* longOptions) {
    int index = -1;
    ReadOption read;
    read.code = getopt_long(argc, argv, shortOptions, longOptions, &index);
    const bool failed = read.code == '?' || read.code == ':';
    if (read.code == -1 || (index < 0 && !failed)) {
        return read;  // the end, or a short option read well
    }
    // The argument getopt_long has just read; a value given apart from its
    // long option follows it.
    const char* written = optind >= 1 ? argv[optind - 1] : "";
    if (index >= 0 && optarg != nullptr && optarg == written && optind >= 2) {
        written = argv[optind - 2];
    }
    const std::string_view text = written;
    const bool isLong = text.starts_with("--");
    if (isLong) {
        read.text = "--" + std::string(LongName(text));
    } else if (optopt != 0) {
        read.text = std::string("-") + static_cast<char>(optopt);
    } else {
        read.text = text;
    }
    if (!isLong) {
        return read;
    }
    const option* whole = FindLong(longOptions, LongName(text));
    if (whole == nullptr) {
        // getopt_long took an abbreviation, or found no option at all.
        read.code = '?';
    } else if (read.code == '?' && whole->has_arg == no_argument &&
               text.find('=') != std::string_view::npos) {
        read.code = '=';
    }
    return read;
}

void NoteOutput(int result) {
    if (result < 0 && outputError == 0) {
        outputError = errno != 0 ? errno : EIO;
    }
}

bool CloseStandardOutput(const char* program) {
    int error = outputError;
    if (std::fflush(stdout) != 0 && error == 0) {
        error = errno;
    }
    if (std::ferror(stdout) != 0 && error == 0) {
        error = EIO;
    }
    if (std::fclose(stdout) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        return true;
    }
    std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(error));
    return false;
}

}  // namespace pix
