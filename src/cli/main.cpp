// pixmarrow-extract: lists and saves the icons of Windows modules, icon files
// and icon libraries, with the same engine and save routines as the window.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/AtomicFile.h"
#include "export/RowSaving.h"
#include "export/Writers.h"
#include "iconpane/FoundFile.h"
#include "icons/IconSources.h"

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
    "  --list        print one line per icon: its entry, a tab, its caption\n"
    "  -o DIR        write the icons into DIR (created when missing; default .)\n"
    "  -f FORMAT     ico (default), bmp or jpg\n"
    "  -b RRGGBB     background of bmp and jpg pictures (default ffffff)\n"
    "  --force       replace existing files (default: keep them)\n"
    "  --help        show this text\n"
    "  --version     show the version\n"
    "\n"
    "Exit status: 0 when every file gave at least one icon, 1 when a file gave\n"
    "none or could not be saved, 2 for a usage error.\n";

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
    std::fprintf(stderr, "pixmarrow-extract: %s: %s\n", file.c_str(), reason.c_str());
}

// The reason a file cannot be read at all, or empty when it can.
std::string UnreadableReason(const std::string& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return "no such file";
    }
    if (!std::filesystem::is_regular_file(status)) {
        return "not a regular file";
    }
    return {};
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
        // Each file's icons are let go when the file is done, so memory stays
        // flat over any number of files; the pane index keeps counting.
        collection_.clear();
        collection_.GetAllIcons(path);
        if (collection_.IconCount == 0) {
            Complain(argument, "no icons found");
            return false;
        }
        bool ok = true;
        for (int row = 0; row < collection_.IconCount; ++row) {
            ok = handleRow(row) && ok;
        }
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
            std::printf("%s\t%s\n", entry.c_str(), caption.c_str());
            return true;
        }
        return save(*found, row, caption);
    }

    bool save(const iconpane::TFoundFile& found, int row, const std::string& caption) {
        std::string target =
            (std::filesystem::path(options_.outputDir) / (caption + ExtensionOf(options_.format)))
                .string();
        std::error_code error;
        if (!options_.force && std::filesystem::exists(target, error)) {
            Complain(target, "exists, kept (--force replaces it)");
            return true;
        }
        const iconexport::ListIcon listIcon(collection_.IconList32, row);
        try {
            if (options_.format == Format::Ico) {
                if (!iconexport::SaveRowAsIconFile(found, listIcon, target,
                                                   iconexport::IconSourceFallback::ListIcon)) {
                    Complain(target, "could not be written");
                    return false;
                }
                return true;
            }
            auto icon = iconexport::FindRowIcon(found, listIcon, collection_.IconModule,
                                                iconexport::RowIconUse::MultiSave);
            if (!icon) {
                Complain(found.Path, "icon " + std::to_string(found.Number) + " cannot be drawn");
                return false;
            }
            auto format = options_.format == Format::Bmp ? iconexport::PictureFormat::Bitmap
                                                         : iconexport::PictureFormat::Jpeg;
            iconexport::SaveIconAsPicture(*icon, options_.background, format, target);
            return true;
        } catch (const iconexport::CreateFileError& e) {
            std::fprintf(stderr, "pixmarrow-extract: %s\n", e.what());
            return false;
        }
    }

    const Options& options_;
    icons::IconCollection collection_;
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
