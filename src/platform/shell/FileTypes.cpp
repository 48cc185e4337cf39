#include "platform/shell/FileTypes.h"

#include <fnmatch.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <algorithm>
#include <fstream>

#include "base/MappedFile.h"
#include "platform/paths/Paths.h"
#include "platform/ui/QtText.h"

namespace platform {

namespace {

// Windows module kinds that shared-mime-info knows only as unknown data.
struct ModuleType {
    std::string_view extension;
    std::string_view typeName;
    const char* iconName;
};

constexpr ModuleType kModuleTypes[] = {
    {".dll", "Windows library", "application-x-sharedlib"},
    {".ocx", "Windows ActiveX control", "application-x-sharedlib"},
    {".cpl", "Windows control panel item", "application-x-sharedlib"},
    {".drv", "Windows driver", "application-x-sharedlib"},
    {".sys", "Windows system driver", "application-x-sharedlib"},
    {".scr", "Windows screen saver", "application-x-executable"},
    {".bpl", "Borland package library", "application-x-sharedlib"},
    {".dpl", "Delphi package library", "application-x-sharedlib"},
    {".icl", "Windows icon library", "image-x-generic"},
};

const ModuleType* ModuleTypeOf(std::string_view fileName) {
    for (const ModuleType& type : kModuleTypes) {
        if (HasExtension(fileName, type.extension)) {
            return &type;
        }
    }
    return nullptr;
}

QMimeDatabase& MimeDatabase() {
    static QMimeDatabase database;
    return database;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool HasWildcard(std::string_view text) {
    return text.find_first_of("*?[") != std::string_view::npos;
}

// A globs2 line: weight:type:pattern, optionally followed by :flags.
std::optional<std::string> PatternOfLine(const std::string& line, bool& wellFormed) {
    wellFormed = true;
    if (line.empty() || line[0] == '#') {
        return std::nullopt;
    }
    size_t first = line.find(':');
    size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) {
        wellFormed = false;
        return std::nullopt;
    }
    size_t end = line.find(':', second + 1);
    if (end != std::string::npos && line.find(':', end + 1) != std::string::npos) {
        wellFormed = false;  // a pattern with a colon in it, or unknown fields
        return std::nullopt;
    }
    return line.substr(second + 1, end == std::string::npos ? end : end - second - 1);
}

}  // namespace

NamePatterns::NamePatterns() {
    // The folders Qt's MIME database reads. It falls back to a built-in
    // database when none of them holds the freedesktop.org types, and reads
    // the package files of a folder without a compiled database: neither
    // shows here, so the cache stays off then.
    const QStringList folders =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                  QStandardPaths::LocateDirectory);
    bool freedesktopTypes = false;
    for (const QString& folder : folders) {
        freedesktopTypes =
            freedesktopTypes ||
            QFileInfo::exists(folder + QStringLiteral("/packages/freedesktop.org.xml"));
        QString globs = folder + QStringLiteral("/globs2");
        if (QFileInfo::exists(globs)) {
            usable_ = usable_ && ReadGlobsFile(QStringToPath(globs));
        } else if (QFileInfo::exists(folder + QStringLiteral("/mime.cache")) ||
                   !QDir(folder + QStringLiteral("/packages"))
                        .entryList(QDir::Files | QDir::NoDotAndDotDot)
                        .isEmpty()) {
            usable_ = false;
        }
    }
    usable_ = usable_ && freedesktopTypes;
}

bool NamePatterns::ReadGlobsFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        return false;
    }
    std::string line;
    while (std::getline(file, line)) {
        bool wellFormed = true;
        std::optional<std::string> pattern = PatternOfLine(line, wellFormed);
        if (!wellFormed) {
            return false;
        }
        if (pattern) {
            AddPattern(*pattern);
        }
    }
    return true;
}

void NamePatterns::AddPattern(const std::string& pattern) {
    if (pattern.find_first_of("\\^") != std::string::npos) {
        usable_ = false;  // escapes and "[^" mean other things to fnmatch than to Qt
        return;
    }
    std::string lower = LowerAscii(pattern);
    std::string_view text = lower;
    if (text.starts_with("*.") && !HasWildcard(text.substr(2))) {
        longestEnding_ = std::max(longestEnding_, text.size() - 1);
    } else if (!HasWildcard(text)) {
        literals_.push_back(lower);
    } else if (text.ends_with('*') && !HasWildcard(text.substr(0, text.size() - 1))) {
        prefixes_.emplace_back(text.substr(0, text.size() - 1));
    } else if (text.starts_with('*') && !HasWildcard(text.substr(1))) {
        suffixes_.emplace_back(text.substr(1));
    } else {
        others_.push_back(lower);
    }
}

bool NamePatterns::MayMatchWholeName(std::string_view fileName) const {
    // Case is ignored throughout: a pattern that only matches with its own
    // case then counts as matching, which merely skips the cache.
    const std::string lower = LowerAscii(fileName);
    std::string_view name = lower;
    auto equal = [&](const std::string& literal) { return name == literal; };
    auto prefix = [&](const std::string& start) { return name.starts_with(start); };
    auto suffix = [&](const std::string& end) { return name.ends_with(end); };
    auto glob = [&](const std::string& pattern) {
        return fnmatch(pattern.c_str(), lower.c_str(), FNM_NOESCAPE) == 0;
    };
    return std::any_of(literals_.begin(), literals_.end(), equal) ||
           std::any_of(prefixes_.begin(), prefixes_.end(), prefix) ||
           std::any_of(suffixes_.begin(), suffixes_.end(), suffix) ||
           std::any_of(others_.begin(), others_.end(), glob);
}

std::optional<std::string_view> NamePatterns::DecidingEnding(std::string_view fileName) const {
    if (!usable_ || !IsAscii(fileName) || fileName.find('\0') != std::string_view::npos ||
        MayMatchWholeName(fileName)) {
        return std::nullopt;
    }
    const size_t firstDot = fileName.find('.');
    if (firstDot == std::string_view::npos) {
        return fileName.substr(fileName.size());
    }
    size_t dot = fileName.rfind('.');
    while (dot > firstDot && fileName.size() - dot < longestEnding_) {
        dot = fileName.rfind('.', dot - 1);
    }
    return fileName.substr(dot);
}

FileType LookUpFileType(std::string_view fileName) {
    if (const ModuleType* type = ModuleTypeOf(fileName)) {
        return {std::string(type->typeName),
                {{QString::fromLatin1(type->iconName)}, QStyle::SP_FileIcon}};
    }
    // By name only: reading every file's content would make listing a large
    // folder slow, and the type names of this desktop go by extension too.
    QMimeType mime =
        MimeDatabase().mimeTypeForFile(PathToQString(fileName), QMimeDatabase::MatchExtension);
    return {ToUtf8(mime.comment()),
            {{mime.iconName(), mime.genericIconName()}, QStyle::SP_FileIcon}};
}

namespace {

constexpr std::string_view kUnknownMimeType = "application/octet-stream";

// The first bytes of a regular file; nullopt for anything else, which is
// never waited on nor read.
std::optional<QByteArray> ReadHead(const std::string& path) {
    pix::FileHead head = pix::ReadFileHead(path, kContentHeadSize);
    if (!head.ok()) {
        return std::nullopt;
    }
    return QByteArray(head.bytes.data(), static_cast<qsizetype>(head.bytes.size()));
}

bool NameSaysNothing(std::string_view fileName) {
    // A leading dot marks a hidden file, not an extension.
    if (fileName.empty() || fileName.find('.', 1) != std::string_view::npos) {
        return false;
    }
    return MimeDatabase()
               .mimeTypeForFile(PathToQString(fileName), QMimeDatabase::MatchExtension)
               .name() == QLatin1String(kUnknownMimeType);
}

}  // namespace

std::optional<FileType> FileTypeByContent(const std::string& path) {
    if (!IsFileSystemPath(path) || !NameSaysNothing(FileNameOf(path))) {
        return std::nullopt;
    }
    std::optional<QByteArray> head = ReadHead(path);
    if (!head) {
        return std::nullopt;
    }
    QMimeType mime = MimeDatabase().mimeTypeForData(*head);
    if (!mime.isValid() || mime.name() == QLatin1String(kUnknownMimeType)) {
        return std::nullopt;
    }
    return FileType{ToUtf8(mime.comment()),
                    {{mime.iconName(), mime.genericIconName()}, QStyle::SP_FileIcon}};
}

const NamePatterns& FileTypeCache::Patterns() {
    if (!patterns_) {
        patterns_.emplace();
    }
    return *patterns_;
}

FileType& FileTypeCache::TypeOf(std::string_view fileName) {
    std::optional<std::string_view> ending = Patterns().DecidingEnding(fileName);
    if (!ending) {
        uncached_ = LookUpFileType(fileName);
        return uncached_;
    }
    if (auto it = types_.find(*ending); it != types_.end()) {
        return it->second;
    }
    if (types_.size() >= capacity_) {
        types_.clear();
    }
    return types_.emplace(std::string(*ending), LookUpFileType(fileName)).first->second;
}

void FileTypeCache::Forget() {
    types_.clear();
    patterns_.reset();
}

FileTypeCache& FileTypes() {
    static FileTypeCache cache;
    return cache;
}

}  // namespace platform
