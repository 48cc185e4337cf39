#pragma once

// The extraction of pixmarrow-extract: each input file's icons read, then
// listed or saved in the run's format (or its groups, or all images into one
// file), with every problem reported on standard error.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "cli/Options.h"
#include "icons/FoundIcon.h"
#include "icons/IconSources.h"

namespace cli {

class Extractor {
public:
    // Every file of the run is written through session, which says how
    // they are flushed and whether they replace existing files (--sync,
    // --force).
    Extractor(const Options& options, pix::WriteSession& session)
        : options_(options), session_(session) {}

    // Adds the file's icons to the collection and lists or saves them; false
    // when the file gave no icon or one could not be saved.
    bool process(const std::string& argument);

    // --combine: every image read into the one file, or to standard output
    // for "-"; false when it could not be written, an image was left out, or
    // an existing file was kept (nothing was written then).
    bool writeCombined();

private:
    // Lists or saves every group of the file; false when it has none or one
    // could not be saved.
    bool processGroups(const std::string& argument, const std::string& path);

    bool handleRow(int row);

    // The output path for a caption. A name another input of this run already
    // gave gets a suffix, so that neither icon is lost, and it is reported.
    std::string claimTarget(const std::string& caption, const std::string& extension,
                            const std::string& input);

    // The outcome of one icon's save: reported, and false when it failed.
    bool report(const std::optional<pix::WriteResult>& written, const icons::TFoundFile& found,
                const std::string& target) const;

    bool save(const icons::TFoundFile& found, int row, const std::string& caption);

    // The row written in the run's format; nullopt when it cannot be drawn.
    std::optional<pix::WriteResult> saveAs(pix::WriteSession& session,
                                           const icons::TFoundFile& found, int row,
                                           const std::string& target);

    // Whether the run keeps the regular file that exists at target (without
    // --force), said through tell. A target that is no regular file is not
    // kept here: its write refuses it, --force or not.
    template <typename Tell>
    bool keptWithoutForce(const std::string& target, Tell tell) const;

    // -v: one line per file written, on stdout.
    void reportWritten(const std::string& target) const;

    const Options& options_;
    pix::WriteSession& session_;
    icons::IconCollection collection_;
    // --combine: the records of every file, in the order read.
    std::vector<icons::TFoundFile> combined_;
    // Output paths of this run and the input that gave each.
    std::map<std::string, std::string> claimed_;
    int paneIndexBase_ = 0;
};

}  // namespace cli
