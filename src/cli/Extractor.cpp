/*
 * Turns each input path into listed lines, saved images, saved groups or records for one combined
 * file. process runs once per input: it maps and checks the file, then hands the path to
 * processGroups or appends the icons to collection_ and goes through the rows. A row is listed or
 * saved by handleRow, or copied to combined_, which writeCombined makes into one file after the
 * last process call. claimed_ and paneIndexBase_ carry over between inputs, so output names stay
 * distinct and pane indexes keep rising. Failures end as a message and a false result.
 */
#include "cli/Extractor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/CommandLine.h"
#include "base/MappedFile.h"
#include "base/Text.h"
#include "cli/Messages.h"
#include "export/CombinedIcon.h"
#include "export/GroupSaves.h"
#include "export/RowSaving.h"
#include "export/SaveTargets.h"
#include "export/Writers.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconGroups.h"

namespace cli {

namespace {

const char* ExtensionOf(Format format) {
    switch (format) {
        case Format::Bmp:
            return ".bmp";
        case Format::Jpg:
            return ".jpg";
        case Format::Png:
            return ".png";
        // Leaves the switch for the return below, which also gives the function a value after it.
        case Format::Ico:
            break;
    }
    return ".ico";
}

// The file mapped once for everything the run reads of it, or null with the
// reason it cannot be read at all.
struct Input {
    std::shared_ptr<const pix::MappedFile> file;
    std::string reason;  // why file is null
};

// Opening the file without blocking tells a file or a folder on the way that
// may not be read from one that is missing.
Input OpenInput(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file is accepted as input, while a
    // folder, device or FIFO is turned away before the file is mapped.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return {nullptr, ReasonOf(errno)};
    }
    if (!S_ISREG(info.st_mode)) {
        return {nullptr, "not a regular file"};
    }
    auto opened = pix::MappedFile::open(path);
    if (!opened) {
        return {nullptr, opened.error().text()};
    }
    auto file = std::make_shared<const pix::MappedFile>(std::move(*opened));
    if (icons::IconFileBeyondLimits(path, *file)) {
        return {nullptr, std::string("icon file larger than ") + gfx::kMaxIconFileSizeText +
                             ", beyond this program's limits"};
    }
    return {std::move(file), {}};
}

// The words for a write that failed. A target that is no regular file (a
// device, FIFO, socket or symbolic link) was not touched.
std::string WriteFailureText(const pix::WriteResult& written) {
    if (written.error == pix::kNotRegularFile) {
        return "not a regular file, left as it is";
    }
    return "could not be written: " + written.reason();
}

// An image of an icon file is saved as a one-image icon file of its own,
// not as the whole file the window saves.
std::optional<pix::WriteResult> SaveAsIconFile(pix::WriteSession& session,
                                               const icons::TFoundFile& found,
                                               const iconexport::ListIcon& listIcon,
                                               const std::string& target) {
    if (icons::IsIconFileRow(found)) {
        // A row of an icon file without a block of its own falls through to the general path
        // below, as rows of modules do.
        if (!found.Block().empty()) {
            return icons::WriteIconFileOfBlock(session, found.Block(), target);
        }
    }
    return iconexport::SaveRowAsIconFile(session, found, listIcon, target,
                                         iconexport::IconSourceFallback::ListIcon);
}

}  // namespace

template <typename Tell>
bool Extractor::keptWithoutForce(const std::string& target, Tell tell) const {
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a regular file does not count as one
    // here. The error code overload keeps a missing target from throwing; it simply is no regular
    // file, and the result is false.
    if (options_.force ||
        !std::filesystem::is_regular_file(std::filesystem::symlink_status(target, error))) {
        return false;
    }
    tell(target, "exists, kept (--force replaces it)");
    return true;
}

bool Extractor::process(const std::string& argument) {
    auto [file, reason] = OpenInput(argument);
    if (!file) {
        Complain(argument, reason);
        return false;
    }
    // Records carry this absolute path, while messages about the argument keep the spelling the
    // user typed. The normalising is purely textual: "./a/../b.dll" ends in "b.dll", and links are
    // not resolved.
    std::string path = std::filesystem::absolute(argument).lexically_normal().string();
    if (options_.groups) {
        // The mapping has served its checks; GroupSavesOfFile works from the path, so this one is
        // let go first.
        file.reset();
        return processGroups(argument, path);
    }
    icons::FileIcons read = icons::ReadFileIcons(path, std::move(file));
    if (!read) {
        // Damaged, beyond the limits, not a module or icon file, or none.
        Complain(argument, read.error().text());
        return false;
    }
    collection_.append(std::move(read.value()));
    bool ok = true;
    // collection_ was cleared at the end of the previous input, so the rows from 0 on belong to
    // this file alone.
    for (int row = 0; row < collection_.IconCount; ++row) {
        if (options_.combine.empty()) {
            // handleRow stands left of && so that it runs for the remaining rows after one has
            // failed.
            ok = handleRow(row) && ok;
        } else {
            // A copy, since collection_ is cleared below and the combined file is made only once
            // all inputs are read.
            combined_.push_back(collection_.FoundIcons[static_cast<size_t>(row)]);
        }
    }
    // Each file's icons are let go when the file is done, so memory stays
    // flat over any number of files; the pane index keeps counting.
    paneIndexBase_ += collection_.IconCount;
    // Must come after IconCount is added to the base. With inputs of 3 and 5 icons, the second
    // one's rows 0 to 4 get the pane indexes 3 to 7.
    collection_.clear();
    return ok;
}

bool Extractor::writeCombined() {
    const std::string& target = options_.combine;
    const bool toStandardOutput = target == "-";
    if (toStandardOutput && ::isatty(STDOUT_FILENO)) {
        Complain(target, "an icon file is not written to a terminal");
        return false;
    }
    // Complain is passed here, not Notice: keeping the old file means the run's only output is not
    // written, so the message appears even with -q and the result is false.
    if (!toStandardOutput && keptWithoutForce(target, Complain)) {
        return false;
    }
    // Silent, because process has already reported each input whose icons could not be read.
    if (combined_.empty()) {
        return false;
    }
    iconexport::CombinedIcon file = iconexport::CombineImages(combined_);
    if (file.problem != iconexport::CombineProblem::None) {
        Complain(target, iconexport::CombineProblemText(file.problem, /*german=*/false));
        return false;
    }
    // Unreadable images do not stop the write: the file is made from the others, and the result is
    // false at the end.
    if (file.unreadable > 0) {
        Complain(target,
                 std::to_string(file.unreadable) + " image(s) could not be read and are left out");
    }
    if (toStandardOutput) {
        // fwrite returns 0 for a block of size 0, which the test below would take for a failure.
        // The bytes go out as one block, so a short write also counts as 0 and is passed on as
        // EOF.
        if (!file.bytes.empty()) {
            pix::NoteOutput(
                std::fwrite(file.bytes.data(), file.bytes.size(), 1, stdout) == 1 ? 0 : EOF);
        }
        // Returns before reportWritten, whose line would otherwise end up in standard output
        // behind the bytes of the icon file.
        return file.unreadable == 0;
    }
    if (pix::WriteResult written = pix::WriteFileAtomically(session_, target, file.bytes);
        !written) {
        Complain(target, WriteFailureText(written));
        return false;
    }
    reportWritten(target);
    return file.unreadable == 0;
}

bool Extractor::processGroups(const std::string& argument, const std::string& path) {
    std::vector<iconexport::GroupSave> saves = iconexport::GroupSavesOfFile(path);
    if (saves.empty()) {
        Complain(argument, "holds no icon or cursor group");
        return false;
    }
    // The budget of each input's groups: one hostile file stops only its
    // own groups, and the files after it are saved whole.
    iconexport::GroupSaveBudget budget(saves);
    bool ok = true;
    for (const iconexport::GroupSave& group : saves) {
        // Comes before the listing branch, so missing images are mentioned with -l too.
        if (!group.file.missing().empty()) {
            Notice(options_, argument,
                   "group " + Escaped(group.name) + " names missing images, left out: " +
                       icons::IdentifierList(group.file.missing()));
        }
        if (options_.list) {
            pix::NoteOutput(std::printf("%s\t%d\n", Escaped(group.name + group.extension).c_str(),
                                        group.file.imageCount()));
            // Listing leaves the loop body here: a group without images is printed with a count of
            // 0 and is no failure, and no budget is used.
            continue;
        }
        if (group.file.imageCount() == 0) {
            Complain(argument, "group " + Escaped(group.name) + " holds no image");
            ok = false;
            continue;
        }
        if (group.file.beyondLimits()) {
            Complain(argument, "group " + Escaped(group.name) + " not written: its file " +
                                   group.file.refusal());
            ok = false;
            continue;
        }
        // Asked only after the empty and oversized groups are sorted out, so those take nothing
        // from the budget. A refusal ends the loop, and one message covers the groups left.
        if (!budget.take(group.file)) {
            const iconexport::GroupSaveStop stop = budget.stop();
            Complain(argument, "stopped, " + pix::GroupedNumber(stop.groupsLeft, ',') +
                                   " group(s) not written: " + stop.reason());
            ok = false;
            break;
        }
        std::string target = claimTarget(group.name, group.extension, path);
        // Unlike in writeCombined, a kept file is only a notice, which -q hides, and ok stays as
        // it was.
        if (keptWithoutForce(target, [this](const std::string& file, const std::string& text) {
                Notice(options_, file, text);
            })) {
            continue;
        }
        if (pix::WriteResult written = group.file.write(session_, target); !written) {
            Complain(target, WriteFailureText(written));
            ok = false;
            continue;
        }
        reportWritten(target);
    }
    return ok;
}

bool Extractor::handleRow(int row) {
    // The record with the pane index it has among the icons of all files.
    icons::TFoundFile found = collection_.FoundIcons[static_cast<size_t>(row)];
    found.Index = paneIndexBase_ + row;
    std::string caption = icons::FoundFileCaption(found);
    if (options_.list) {
        // Both fields are escaped, so the only raw tab is the separator and the only raw line feed
        // ends the line.
        pix::NoteOutput(std::printf("%s\t%s\n", Escaped(icons::IconEntryOf(found)).c_str(),
                                    Escaped(caption).c_str()));
        return true;
    }
    // row stays the index within collection_, which saveAs needs for the image list; found.Index
    // counts over all inputs.
    return save(found, row, caption);
}

std::string Extractor::claimTarget(const std::string& caption, const std::string& extension,
                                   const std::string& input) {
    const std::filesystem::path folder(options_.outputDir);
    std::string target = (folder / iconexport::NumberedFileName(caption, extension)).string();
    // emplace leaves an existing entry alone and returns it, so earlier names the input that took
    // the path first. Map iterators survive later insertions, which keeps earlier valid in the
    // loop below.
    auto [earlier, fresh] = claimed_.emplace(target, input);
    if (fresh) {
        return target;
    }
    for (int n = 2;; ++n) {
        std::string other = (folder / iconexport::NumberedFileName(caption, extension, n)).string();
        // Numbered names are claimed as well. If the plain name and number 2 are taken, number 3
        // is tried, and a later caption that yields one of these names has to move on in turn.
        if (claimed_.emplace(other, input).second) {
            Notice(options_, input,
                   "gives the name " + Escaped(target) + " as " + Escaped(earlier->second) +
                       " does; saved as " + Escaped(other));
            return other;
        }
    }
}

bool Extractor::report(const std::optional<pix::WriteResult>& written,
                       const icons::TFoundFile& found, const std::string& target) const {
    // An empty optional means there was no image to write, so the message names the source file; a
    // failed write names the target instead.
    if (!written) {
        Complain(found.Path(), "icon " + std::to_string(found.Number) + " cannot be drawn");
        return false;
    }
    if (!*written) {
        Complain(target, WriteFailureText(*written));
        return false;
    }
    reportWritten(target);
    return true;
}

bool Extractor::save(const icons::TFoundFile& found, int row, const std::string& caption) {
    // Only the ico format has a cursor variant; a cursor image saved as png, bmp or jpg gets that
    // format's extension.
    const bool cursorFile = options_.format == Format::Ico && icons::IsCursorRow(found);
    std::string target =
        claimTarget(caption, cursorFile ? ".cur" : ExtensionOf(options_.format), found.Path());
    // The file may shrink while it is read: its lost bytes read as zeros,
    // and no blank picture is written in the image's place. Without
    // --force the run's writes keep an existing file in the step that
    // places the new one.
    iconexport::GuardedSave saved = iconexport::SaveIfIntact(
        session_, found,
        [&](pix::WriteSession& intact) { return saveAs(intact, found, row, target); });
    // Tested before the write result, so that a shrunken input is reported as such and not as an
    // ordinary success or write error.
    if (saved.damaged) {
        Complain(found.Path(), "icon " + std::to_string(found.Number) +
                                   " is damaged: the file shrank while it was read");
        return false;
    }
    // Without --force, EEXIST means the old file was kept, which is no failure. With --force it
    // goes on to report and counts as one.
    if (saved.result && saved.result->error == EEXIST && !options_.force) {
        Notice(options_, target, "exists, kept (--force replaces it)");
        return true;
    }
    return report(saved.result, found, target);
}

std::optional<pix::WriteResult> Extractor::saveAs(pix::WriteSession& session,
                                                  const icons::TFoundFile& found, int row,
                                                  const std::string& target) {
    // Refers to the current input's image list by row, so the save has to happen before process
    // clears collection_.
    const iconexport::ListIcon listIcon(collection_.IconList32, row);
    if (options_.format == Format::Ico) {
        return SaveAsIconFile(session, found, listIcon, target);
    }
    if (options_.format == Format::Png) {
        return iconexport::SaveRowAsPng(session, found, listIcon, iconexport::RowIconUse::MultiSave,
                                        target);
    }
    // Only bmp and jpg get this far. They are drawn over options_.background, which the ico and
    // png branches do not use.
    gfx::IconPtr icon = iconexport::FindRowIcon(found, listIcon, iconexport::RowIconUse::MultiSave);
    if (!icon) {
        return std::nullopt;
    }
    auto format = options_.format == Format::Bmp ? iconexport::PictureFormat::Bitmap
                                                 : iconexport::PictureFormat::Jpeg;
    return iconexport::SaveIconAsPicture(session, *icon, options_.background, format, target);
}

void Extractor::reportWritten(const std::string& target) const {
    if (options_.verbosity == Verbosity::Verbose) {
        pix::NoteOutput(std::printf("%s\n", Escaped(target).c_str()));
    }
}

}  // namespace cli
