// pixmarrow-extract: lists and saves the icons of Windows modules, icon files
// and icon libraries, with the same engine and save routines as the window.

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/AtomicFile.h"
#include "base/CommandLine.h"
#include "base/MappedFile.h"
#include "base/Text.h"
#include "base/Version.h"
#include "export/CombinedIcon.h"
#include "export/GroupSaves.h"
#include "export/RowSaving.h"
#include "export/SaveTargets.h"
#include "export/Writers.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconGroups.h"
#include "icons/IconSources.h"
#include "platform/paths/Paths.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitSomeFileFailed = 1;
constexpr int kExitUsage = 2;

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

// The text with control characters escaped and backslashes doubled, so that
// a name holding a line break cannot forge a line of output.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static const char kHex[] = "0123456789abcdef";
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "pixmarrow-extract: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'pixmarrow-extract --help'.\n");
    return kExitUsage;
}

std::optional<gfx::ColorRef> ParseBackground(const std::string& text) {
    std::string hex = text.starts_with("#") ? text.substr(1) : text;
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    unsigned long rgb = std::stoul(hex, nullptr, 16);
    // RRGGBB to a colour value with red in the low byte.
    return static_cast<gfx::ColorRef>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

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

// Parses the arguments with the habits of the usual command-line tools (short
// options may be bundled, long ones take --name=value, -- ends the options,
// long options are written out whole); nullopt with the exit code set for
// --help, --version and usage errors.
std::optional<Options> ParseArguments(int argc, char** argv, int& exitCode) {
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
    opterr = 0;
    optind = 1;
    for (;;) {
        const pix::ReadOption read = pix::NextOption(argc, argv, ":lxo:f:b:rqvhV", kLongOptions);
        switch (read.code) {
            case -1:
                break;
            case 'l':
                options.list = true;
                break;
            case 'x':
                break;
            case 'o':
                options.outputDir = optarg;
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
                options.verbosity = Verbosity::Quiet;
                break;
            case 'v':
                options.verbosity = Verbosity::Verbose;
                break;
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
    for (int i = optind; i < argc; ++i) {
        options.files.emplace_back(argv[i]);
    }
    if (options.files.empty()) {
        exitCode = UsageError("no file given");
        return std::nullopt;
    }
    if (!options.combine.empty() &&
        (options.list || options.groups || options.outputGiven || options.formatGiven)) {
        exitCode = UsageError("--combine cannot be used with -l, --groups, -o or -f");
        return std::nullopt;
    }
    return options;
}

const char* ExtensionOf(Format format) {
    switch (format) {
        case Format::Bmp:
            return ".bmp";
        case Format::Jpg:
            return ".jpg";
        case Format::Png:
            return ".png";
        case Format::Ico:
            break;
    }
    return ".ico";
}

void Complain(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "pixmarrow-extract: %s: %s\n", Escaped(file).c_str(), reason.c_str());
}

// A message that reports no failure; -q leaves it out.
void Notice(const Options& options, const std::string& file, const std::string& text) {
    if (options.verbosity != Verbosity::Quiet) {
        Complain(file, text);
    }
}

std::string ReasonOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "no such file";
        case EACCES:
        case EPERM:
            return "permission denied";
        default:
            return std::strerror(error);
    }
}

// The file mapped once for everything the run reads of it, or null with the
// reason it cannot be read at all in reason. Opening it without blocking tells
// a file or a folder on the way that may not be read from one that is missing.
std::shared_ptr<const pix::MappedFile> OpenInput(const std::string& path, std::string& reason) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        reason = ReasonOf(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return nullptr;
    }
    int error = 0;
    auto file = pix::MappedFile::openShared(path, &error);
    if (!file) {
        reason = error == ENODEV ? "not a regular file" : ReasonOf(error);
        return nullptr;
    }
    if (icons::IconFileBeyondLimits(path, *file)) {
        reason = std::string("icon file larger than ") + gfx::kMaxIconFileSizeText +
                 ", beyond this program's limits";
        return nullptr;
    }
    return file;
}

// The words for a write that failed. A target that is no regular file (a
// device, FIFO, socket or symbolic link) was not touched.
std::string WriteFailureText(const pix::WriteResult& written) {
    if (written.error == pix::kNotRegularFile) {
        return "not a regular file, left as it is";
    }
    return "could not be written: " + written.reason();
}

class Extractor {
public:
    explicit Extractor(const Options& options) : options_(options) {}

    // Adds the file's icons to the collection and lists or saves them; false
    // when the file gave no icon or one could not be saved.
    bool process(const std::string& argument) {
        std::string reason;
        auto file = OpenInput(argument, reason);
        if (!file) {
            Complain(argument, reason);
            return false;
        }
        std::string path = std::filesystem::absolute(argument).lexically_normal().string();
        if (options_.groups) {
            file.reset();
            return processGroups(argument, path);
        }
        collection_.GetAllIcons(path, file);
        if (collection_.IconCount == 0) {
            // Damaged, beyond the limits, not a module or icon file, or none.
            Complain(argument, icons::WhyNoIcons(path, std::move(file)).text());
            return false;
        }
        file.reset();
        bool ok = true;
        for (int row = 0; row < collection_.IconCount; ++row) {
            if (options_.combine.empty()) {
                ok = handleRow(row) && ok;
            } else {
                combined_.push_back(collection_.FoundIcons[static_cast<size_t>(row)]);
            }
        }
        // Each file's icons are let go when the file is done, so memory stays
        // flat over any number of files; the pane index keeps counting.
        paneIndexBase_ += collection_.IconCount;
        collection_.clear();
        return ok;
    }

    // --combine: every image read into the one file, or to standard output
    // for "-"; false when it could not be written, an image was left out, or
    // an existing file was kept (nothing was written then).
    bool writeCombined() {
        const std::string& target = options_.combine;
        const bool toStandardOutput = target == "-";
        if (toStandardOutput && ::isatty(STDOUT_FILENO)) {
            Complain(target, "an icon file is not written to a terminal");
            return false;
        }
        if (!toStandardOutput && keptWithoutForce(target, Complain)) {
            return false;
        }
        if (combined_.empty()) {
            return false;
        }
        iconexport::CombinedIcon file = iconexport::CombineImages(combined_);
        if (file.problem != iconexport::CombineProblem::None) {
            Complain(target, iconexport::CombineProblemText(file.problem, /*german=*/false));
            return false;
        }
        if (file.unreadable > 0) {
            Complain(target, std::to_string(file.unreadable) +
                                 " image(s) could not be read and are left out");
        }
        if (toStandardOutput) {
            if (!file.bytes.empty()) {
                pix::NoteOutput(std::fwrite(file.bytes.data(), file.bytes.size(), 1, stdout) == 1
                                    ? 0
                                    : EOF);
            }
            return file.unreadable == 0;
        }
        if (pix::WriteResult written = pix::WriteFileAtomically(target, file.bytes); !written) {
            Complain(target, WriteFailureText(written));
            return false;
        }
        reportWritten(target);
        return file.unreadable == 0;
    }

private:
    // Lists or saves every group of the file; false when it has none or one
    // could not be saved.
    bool processGroups(const std::string& argument, const std::string& path) {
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
            if (!group.file.missing().empty()) {
                Notice(options_, argument,
                       "group " + Escaped(group.name) + " names missing images, left out: " +
                           icons::IdentifierList(group.file.missing()));
            }
            if (options_.list) {
                pix::NoteOutput(std::printf("%s\t%d\n",
                                            Escaped(group.name + group.extension).c_str(),
                                            group.file.imageCount()));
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
            if (!budget.take(group.file)) {
                const iconexport::GroupSaveStop stop = budget.stop();
                Complain(argument, "stopped, " + pix::GroupedNumber(stop.groupsLeft, ',') +
                                       " group(s) not written: " + stop.reason());
                ok = false;
                break;
            }
            std::string target = claimTarget(group.name, group.extension, path);
            if (keptWithoutForce(target, [this](const std::string& file, const std::string& text) {
                    Notice(options_, file, text);
                })) {
                continue;
            }
            if (pix::WriteResult written = group.file.write(target); !written) {
                Complain(target, WriteFailureText(written));
                ok = false;
                continue;
            }
            reportWritten(target);
        }
        return ok;
    }

    bool handleRow(int row) {
        // The record with the pane index it has among the icons of all files.
        icons::TFoundFile found = collection_.FoundIcons[static_cast<size_t>(row)];
        found.Index = paneIndexBase_ + row;
        std::string caption = icons::FoundFileCaption(found);
        if (options_.list) {
            pix::NoteOutput(std::printf("%s\t%s\n", Escaped(icons::IconEntryOf(found)).c_str(),
                                        Escaped(caption).c_str()));
            return true;
        }
        return save(found, row, caption);
    }

    // The output path for a caption. A name another input of this run already
    // gave gets a suffix, so that neither icon is lost, and it is reported.
    std::string claimTarget(const std::string& caption, const std::string& extension,
                            const std::string& input) {
        const std::filesystem::path folder(options_.outputDir);
        std::string target = (folder / iconexport::NumberedFileName(caption, extension)).string();
        auto [earlier, fresh] = claimed_.emplace(target, input);
        if (fresh) {
            return target;
        }
        for (int n = 2;; ++n) {
            std::string other =
                (folder / iconexport::NumberedFileName(caption, extension, n)).string();
            if (claimed_.emplace(other, input).second) {
                Notice(options_, input,
                       "gives the name " + Escaped(target) + " as " + Escaped(earlier->second) +
                           " does; saved as " + Escaped(other));
                return other;
            }
        }
    }

    // An image of an icon file is saved as a one-image icon file of its own,
    // not as the whole file the window saves.
    static std::optional<pix::WriteResult> SaveAsIconFile(const icons::TFoundFile& found,
                                                          const iconexport::ListIcon& listIcon,
                                                          const std::string& target) {
        if (icons::IsIconFileRow(found)) {
            if (!found.Block().empty()) {
                return icons::WriteIconFileOfBlock(found.Block(), target);
            }
        }
        return iconexport::SaveRowAsIconFile(found, listIcon, target,
                                             iconexport::IconSourceFallback::ListIcon);
    }

    // The outcome of one icon's save: reported, and false when it failed.
    bool report(const std::optional<pix::WriteResult>& written, const icons::TFoundFile& found,
                const std::string& target) const {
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

    bool save(const icons::TFoundFile& found, int row, const std::string& caption) {
        const bool cursorFile = options_.format == Format::Ico && icons::IsCursorRow(found);
        std::string target =
            claimTarget(caption, cursorFile ? ".cur" : ExtensionOf(options_.format), found.Path());
        // The file may shrink while it is read: its lost bytes read as zeros,
        // and no blank picture is written in the image's place. Without
        // --force the run's writes keep an existing file in the step that
        // places the new one.
        iconexport::GuardedSave saved =
            iconexport::SaveIfIntact(found, [&] { return saveAs(found, row, target); });
        if (saved.damaged) {
            Complain(found.Path(), "icon " + std::to_string(found.Number) +
                                       " is damaged: the file shrank while it was read");
            return false;
        }
        if (saved.result && saved.result->error == EEXIST && !options_.force) {
            Notice(options_, target, "exists, kept (--force replaces it)");
            return true;
        }
        return report(saved.result, found, target);
    }

    // The row written in the run's format; nullopt when it cannot be drawn.
    std::optional<pix::WriteResult> saveAs(const icons::TFoundFile& found, int row,
                                           const std::string& target) {
        const iconexport::ListIcon listIcon(collection_.IconList32, row);
        if (options_.format == Format::Ico) {
            return SaveAsIconFile(found, listIcon, target);
        }
        if (options_.format == Format::Png) {
            return iconexport::SaveRowAsPng(found, listIcon, iconexport::RowIconUse::MultiSave,
                                            target);
        }
        gfx::IconPtr icon =
            iconexport::FindRowIcon(found, listIcon, iconexport::RowIconUse::MultiSave);
        if (!icon) {
            return std::nullopt;
        }
        auto format = options_.format == Format::Bmp ? iconexport::PictureFormat::Bitmap
                                                     : iconexport::PictureFormat::Jpeg;
        return iconexport::SaveIconAsPicture(*icon, options_.background, format, target);
    }

    // Whether the run keeps the regular file that exists at target (without
    // --force), said through tell. A target that is no regular file is not
    // kept here: its write refuses it, --force or not.
    template <typename Tell>
    bool keptWithoutForce(const std::string& target, Tell tell) const {
        std::error_code error;
        if (options_.force ||
            !std::filesystem::is_regular_file(std::filesystem::symlink_status(target, error))) {
            return false;
        }
        tell(target, "exists, kept (--force replaces it)");
        return true;
    }

    // -v: one line per file written, on stdout.
    void reportWritten(const std::string& target) const {
        if (options_.verbosity == Verbosity::Verbose) {
            pix::NoteOutput(std::printf("%s\n", Escaped(target).c_str()));
        }
    }

    const Options& options_;
    icons::IconCollection collection_;
    // --combine: the records of every file, in the order read.
    std::vector<icons::TFoundFile> combined_;
    // Output paths of this run and the input that gave each.
    std::map<std::string, std::string> claimed_;
    int paneIndexBase_ = 0;
};

bool PrepareOutputFolder(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (!std::filesystem::is_directory(dir, error)) {
        Complain(dir, "cannot create the folder");
        return false;
    }
    return true;
}

// Adds every file below the folder, sorted by name within each folder. Symbolic
// links to folders are not followed, so no link can lead the walk in a
// circle; links to files are taken. A folder that cannot be listed is reported
// and skipped; false then.
bool AddFolderFiles(const std::filesystem::path& folder, std::vector<std::string>& files) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        Complain(folder.string(), ReasonOf(error.value()));
        return false;
    }
    std::vector<std::filesystem::directory_entry> entries;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        entries.push_back(*it);
    }
    if (error) {
        Complain(folder.string(), ReasonOf(error.value()));
        return false;
    }
    std::sort(entries.begin(), entries.end());
    bool ok = true;
    for (const auto& entry : entries) {
        std::error_code typeError;
        if (entry.is_symlink(typeError)) {
            if (!entry.is_directory(typeError)) {
                files.push_back(entry.path().string());
            }
        } else if (entry.is_directory(typeError)) {
            ok = AddFolderFiles(entry.path(), files) && ok;
        } else if (entry.is_regular_file(typeError)) {
            files.push_back(entry.path().string());
        }
    }
    return ok;
}

// The files of the run: the arguments, with the folders among them replaced by
// the files below them when -r is given.
std::vector<std::string> FilesToProcess(const Options& options, bool& allOk) {
    if (!options.recursive) {
        return options.files;
    }
    std::vector<std::string> files;
    for (const std::string& argument : options.files) {
        std::error_code error;
        if (std::filesystem::is_directory(argument, error)) {
            allOk = AddFolderFiles(argument, files) && allOk;
        } else {
            files.push_back(argument);
        }
    }
    return files;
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
    Extractor extractor(*options);
    {
        // Each file appears whole or not at all; only --sync flushes them, and
        // then only the files of the run, not the whole file system.
        pix::WriteRun run(
            options->sync ? pix::WriteRun::Flush::WrittenFiles : pix::WriteRun::Flush::None,
            options->force ? pix::WriteRun::Existing::Replace : pix::WriteRun::Existing::Keep);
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
        if (!run.finish()) {
            Complain(options->outputDir, "could not be flushed to disk");
            allOk = false;
        }
    }
    return allOk ? kExitOk : kExitSomeFileFailed;
}

}  // namespace

// Every write to standard output is checked, up to its closing: a list or a
// report that did not reach its file fails the run.
int main(int argc, char** argv) {
    const int exitCode = Run(argc, argv);
    if (!pix::CloseStandardOutput("pixmarrow-extract") && exitCode == kExitOk) {
        return kExitSomeFileFailed;
    }
    return exitCode;
}
