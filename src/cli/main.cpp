// pixmarrow-extract: lists and saves the icons of Windows modules, icon files
// and icon libraries, with the same engine and save routines as the window.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/AtomicFile.h"
#include "base/CommandLine.h"
#include "cli/Extractor.h"
#include "cli/FolderWalk.h"
#include "cli/Messages.h"
#include "cli/Options.h"

namespace cli {
namespace {

bool PrepareOutputFolder(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir, error)) {
        Complain(dir, "cannot create the folder");
        return false;
    }
    return true;
}

// "files done / total" on stderr, shown only when stderr is a terminal and
// messages are wanted. The line is erased before each file so that the file's
// messages start on a line of their own.
class ProgressLine {
public:
    ProgressLine(const Options& options, size_t total)
        : total_(total),
          shown_(options.verbosity != Verbosity::Quiet && total > 1 && ::isatty(2) == 1) {}
    ~ProgressLine() { erase(); }

    void erase() {
        if (shown_ && drawn_) {
            std::fputs("\r\033[K", stderr);
            drawn_ = false;
        }
    }
    void draw(size_t done) {
        if (shown_) {
            pix::NoteOutput(std::fflush(stdout));
            std::fprintf(stderr, "\r\033[K%zu / %zu files", done, total_);
            std::fflush(stderr);
            drawn_ = true;
        }
    }

private:
    size_t total_;
    bool shown_;
    bool drawn_ = false;
};

int Run(int argc, char** argv) {
    int exitCode = kExitOk;
    auto options = ParseArguments(argc, argv, exitCode);
    if (!options) {
        return exitCode;
    }
    if (!options->list && options->combine.empty() && !PrepareOutputFolder(options->outputDir)) {
        return kExitSomeFileFailed;
    }
    bool allOk = true;
    const std::vector<std::string> files = FilesToProcess(*options, allOk);
    {
        // Each file appears whole or not at all; only --sync flushes them, and
        // then only the files of the run, not the whole file system.
        pix::WriteSession session(
            options->sync ? pix::WriteSession::Flush::WrittenFiles : pix::WriteSession::Flush::None,
            options->force ? pix::WriteSession::Existing::Replace
                           : pix::WriteSession::Existing::Keep);
        Extractor extractor(*options, session);
        ProgressLine progress(*options, files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            progress.erase();
            allOk = extractor.process(files[i]) && allOk;
            progress.draw(i + 1);
        }
        progress.erase();
        if (!options->combine.empty()) {
            allOk = extractor.writeCombined() && allOk;
        }
        if (!session.finish()) {
            Complain(options->outputDir, "could not be flushed to disk");
            allOk = false;
        }
    }
    return allOk ? kExitOk : kExitSomeFileFailed;
}

}  // namespace
}  // namespace cli

// Every write to standard output is checked, up to its closing: a list or a
// report that did not reach its file fails the run.
int main(int argc, char** argv) {
    const int exitCode = cli::Run(argc, argv);
    if (!pix::CloseStandardOutput("pixmarrow-extract") && exitCode == cli::kExitOk) {
        return cli::kExitSomeFileFailed;
    }
    return exitCode;
}
