// pixmarrow-extract: lists and saves the icons of Windows modules, icon files
// and icon libraries, with the same engine and save routines as the window.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "export/RowSaving.h"
#include "export/Writers.h"
#include "iconpane/FoundFile.h"
#include "icons/IconFormats.h"
#include "icons/IconSources.h"
#include "platform/paths/Paths.h"

#ifndef PIXMARROW_VERSION
#define PIXMARROW_VERSION "0"
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitSomeFileFailed = 1;
constexpr int kExitUsage = 2;

enum class Format { Ico, Bmp, Jpg };

struct Options {
    bool list = false;
    bool force = false;
    std::string outputDir = ".";
    Format format = Format::Ico;
    gfx::ColorRef background = gfx::kWhite;
    std::vector<std::string> files;
};

const char* const kUsage =
    "Usage: pixmarrow-extract --list FILE...\n"
    "       pixmarrow-extract [-o DIR] [-f ico|bmp|jpg] [-b RRGGBB] [--force] FILE...\n"
    "\n"
    "Lists or saves every icon image of Windows programs and libraries (PE32,\n"
    "PE32+, 16-bit NE), icon files and icon libraries.\n"
    "\n"
    "  --list        print one line per icon: its entry, a tab, its caption;\n"
    "                control characters in them are escaped (\\n, \\t, \\r,\n"
    "                \\xHH) and a backslash is doubled, so each icon is one line\n"
    "  -o DIR        write the icons into DIR (created when missing; default .)\n"
    "  -f FORMAT     ico (default), bmp or jpg\n"
    "  -b RRGGBB     background of bmp and jpg pictures (default ffffff)\n"
    "  --force       replace existing files (default: keep them)\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "Each image of an icon file is saved as its own one-image icon file. Icon\n"
    "files larger than 64 MB are refused. When two files give the same output\n"
    "name, the later one is saved with a suffix (_2, _3, ...) and this is\n"
    "reported.\n"
    "\n"
    "Exit status: 0 when every file gave at least one icon, 1 when a file gave\n"
    "none or could not be saved, 2 for a usage error.\n";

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
    return std::nullopt;
}

// Parses the arguments; nullopt with the exit code set for --help, --version
// and usage errors.
std::optional<Options> ParseArguments(int argc, char** argv, int& exitCode) {
    Options options;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                exitCode = UsageError(std::string("option ") + name + " needs a value");
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (onlyFiles || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            exitCode = kExitOk;
            return std::nullopt;
        } else if (arg == "--version") {
            std::printf("pixmarrow-extract %s\n", PIXMARROW_VERSION);
            exitCode = kExitOk;
            return std::nullopt;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "-o") {
            auto dir = value("-o");
            if (!dir) {
                return std::nullopt;
            }
            options.outputDir = *dir;
        } else if (arg == "-f") {
            auto text = value("-f");
            if (!text) {
                return std::nullopt;
            }
            auto format = ParseFormat(*text);
            if (!format) {
                exitCode = UsageError("unknown format '" + *text + "' (ico, bmp or jpg)");
                return std::nullopt;
            }
            options.format = *format;
        } else if (arg == "-b") {
            auto text = value("-b");
            if (!text) {
                return std::nullopt;
            }
            auto colour = ParseBackground(*text);
            if (!colour) {
                exitCode = UsageError("background '" + *text + "' is not RRGGBB");
                return std::nullopt;
            }
            options.background = *colour;
        } else {
            exitCode = UsageError("unknown option '" + arg + "'");
            return std::nullopt;
        }
    }
    if (options.files.empty()) {
        exitCode = UsageError("no file given");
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
        case Format::Ico:
            break;
    }
    return ".ico";
}

void Complain(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "pixmarrow-extract: %s: %s\n", Escaped(file).c_str(), reason.c_str());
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

// The reason a file cannot be read at all, or empty when it can. It is
// opened once, without blocking, so that a file or a folder on the way that
// may not be read is told apart from one that is missing.
std::string UnreadableReason(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return ReasonOf(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return "not a regular file";
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return ReasonOf(errno);
    }
    ::close(fd);
    if (icons::IconFileBeyondLimits(path)) {
        return std::string("icon file larger than ") + gfx::kMaxIconFileSizeText +
               ", beyond this program's limits";
    }
    return {};
}

bool IsIconFileRow(const iconpane::TFoundFile& found) {
    return found.Kind == 0 && platform::HasExtension(found.Path, ".ico");
}

// A set holding a copy of one image of an icon file, to be written alone.
icons::IconSet OneImageSet(const icons::IconSet& file, size_t index) {
    icons::IconSet one;
    one.fileName = file.fileName;
    icons::IconImage& image = one.images.emplace_back();
    image.bits = file.images[index].bits;
    image.byteCount = static_cast<uint32_t>(image.bits.size());
    icons::AdjustImagePointers(&image);
    return one;
}

class Extractor {
public:
    explicit Extractor(const Options& options) : options_(options) {}

    // Adds the file's icons to the collection and lists or saves them; false
    // when the file gave no icon or one could not be saved.
    bool process(const std::string& argument) {
        if (std::string reason = UnreadableReason(argument); !reason.empty()) {
            Complain(argument, reason);
            return false;
        }
        std::string path = std::filesystem::absolute(argument).lexically_normal().string();
        collection_.GetAllIcons(path);
        if (collection_.IconCount == 0) {
            // Damaged, beyond the limits, not a module or icon file, or none.
            Complain(argument, icons::WhyNoIcons(path).text());
            return false;
        }
        iconFile_.reset();
        bool ok = true;
        for (int row = 0; row < collection_.IconCount; ++row) {
            ok = handleRow(row) && ok;
        }
        // Each file's icons are let go when the file is done, so memory stays
        // flat over any number of files; the pane index keeps counting.
        iconFile_.reset();
        paneIndexBase_ += collection_.IconCount;
        collection_.clear();
        return ok;
    }

private:
    // The row's entry with the pane index it has among the icons of all files.
    std::string EntryOfRow(int row) const {
        const std::string& entry = collection_.IconEntries[static_cast<size_t>(row)];
        return entry.substr(0, entry.rfind('|') + 1) + std::to_string(paneIndexBase_ + row);
    }

    bool handleRow(int row) {
        const std::string entry = EntryOfRow(row);
        auto found = iconpane::ParseFoundFile(entry);
        if (!found) {
            return false;
        }
        std::string caption = iconpane::FoundFileCaption(*found);
        if (options_.list) {
            std::printf("%s\t%s\n", Escaped(entry).c_str(), Escaped(caption).c_str());
            return true;
        }
        return save(*found, row, caption);
    }

    // The output path for a caption. A name another input of this run already
    // gave gets a suffix, so that neither icon is lost, and it is reported.
    std::string claimTarget(const std::string& caption, const std::string& input) {
        const std::string extension = ExtensionOf(options_.format);
        const std::filesystem::path folder(options_.outputDir);
        std::string target = (folder / (caption + extension)).string();
        auto [earlier, fresh] = claimed_.emplace(target, input);
        if (fresh) {
            return target;
        }
        for (int n = 2;; ++n) {
            std::string other = (folder / (caption + "_" + std::to_string(n) + extension)).string();
            if (claimed_.emplace(other, input).second) {
                Complain(input, "gives the name " + Escaped(target) + " as " +
                                    Escaped(earlier->second) + " does; saved as " + Escaped(other));
                return other;
            }
        }
    }

    // The icon file of the row's input, read once for all its rows (as a
    // reading for saving: the images are made into icons one at a time).
    const icons::IconSet* iconFileOf(const iconpane::TFoundFile& found) {
        if (!iconFile_ || iconFile_->fileName != found.Path) {
            iconFile_ = icons::ReadIconFileForSave(found.Path);
        }
        return iconFile_.get();
    }

    // An image of an icon file as a one-image icon file of its own; false when
    // the file or the image cannot be read again.
    std::optional<bool> saveIconFileImage(const iconpane::TFoundFile& found,
                                          const std::string& target) {
        const icons::IconSet* file = iconFileOf(found);
        if (file == nullptr || found.Number < 0 ||
            static_cast<size_t>(found.Number) >= file->images.size()) {
            return std::nullopt;
        }
        return icons::WriteIconFile(OneImageSet(*file, static_cast<size_t>(found.Number)), target);
    }

    bool save(const iconpane::TFoundFile& found, int row, const std::string& caption) {
        std::string target = claimTarget(caption, found.Path);
        std::error_code error;
        if (!options_.force && std::filesystem::exists(target, error)) {
            Complain(target, "exists, kept (--force replaces it)");
            return true;
        }
        const iconexport::ListIcon listIcon(collection_.IconList32, row);
        try {
            if (options_.format == Format::Ico) {
                std::optional<bool> written;
                if (IsIconFileRow(found)) {
                    written = saveIconFileImage(found, target);
                }
                if (!written) {
                    written = iconexport::SaveRowAsIconFile(
                        found, listIcon, target, iconexport::IconSourceFallback::ListIcon);
                }
                if (!*written) {
                    Complain(target, "could not be written");
                    return false;
                }
                return true;
            }
            gfx::IconPtr icon;
            const icons::IconSet* file = IsIconFileRow(found) ? iconFileOf(found) : nullptr;
            if (file != nullptr && found.Number >= 0 &&
                static_cast<size_t>(found.Number) < file->images.size()) {
                // The image out of the file read once for all its rows.
                icon = icons::MakeIconFromImage(&file->images[static_cast<size_t>(found.Number)]);
            } else {
                icon = iconexport::FindRowIcon(found, listIcon, collection_.IconModule,
                                               iconexport::RowIconUse::MultiSave);
            }
            if (!icon) {
                Complain(found.Path, "icon " + std::to_string(found.Number) + " cannot be drawn");
                return false;
            }
            auto format = options_.format == Format::Bmp ? iconexport::PictureFormat::Bitmap
                                                         : iconexport::PictureFormat::Jpeg;
            iconexport::SaveIconAsPicture(*icon, options_.background, format, target);
            return true;
        } catch (const iconexport::CreateFileError& e) {
            std::fprintf(stderr, "pixmarrow-extract: %s\n", Escaped(e.what()).c_str());
            return false;
        }
    }

    const Options& options_;
    icons::IconCollection collection_;
    std::unique_ptr<icons::IconSet> iconFile_;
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

}  // namespace

int main(int argc, char** argv) {
    int exitCode = kExitOk;
    auto options = ParseArguments(argc, argv, exitCode);
    if (!options) {
        return exitCode;
    }
    if (!options->list && !PrepareOutputFolder(options->outputDir)) {
        return kExitSomeFileFailed;
    }
    Extractor extractor(*options);
    bool allOk = true;
    {
        // The files of a run reach the disk together, with one sync at the end.
        pix::DeferredSync sync;
        for (const std::string& file : options->files) {
            allOk = extractor.process(file) && allOk;
        }
        if (!sync.finish()) {
            Complain(options->outputDir, "could not be synced to disk");
            allOk = false;
        }
    }
    return allOk ? kExitOk : kExitSomeFileFailed;
}
