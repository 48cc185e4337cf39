#include "platform/shell/FileTypes.h"

#include <fnmatch.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <algorithm>
#include <fstream>
#include <mutex>

#include "base/MappedFile.h"
#include "platform/paths/Paths.h"
#include "platform/shell/ShellLanguage.h"
#include "platform/ui/QtText.h"

namespace platform {

namespace {

// Windows module kinds that shared-mime-info knows only as unknown data.
struct ModuleType {
    std::string_view extension;
    std::string_view germanName;
    std::string_view typeName;
    const char* iconName;
};

constexpr ModuleType kModuleTypes[] = {
    {".dll", "Windows-Bibliothek", "Windows library", "application-x-sharedlib"},
    {".ocx", "Windows-ActiveX-Steuerelement", "Windows ActiveX control", "application-x-sharedlib"},
    {".cpl", "Windows-Systemsteuerungselement", "Windows control panel item",
     "application-x-sharedlib"},
    {".drv", "Windows-Treiber", "Windows driver", "application-x-sharedlib"},
    {".sys", "Windows-Systemtreiber", "Windows system driver", "application-x-sharedlib"},
    {".scr", "Windows-Bildschirmschoner", "Windows screen saver", "application-x-executable"},
    {".bpl", "Borland-Paketbibliothek", "Borland package library", "application-x-sharedlib"},
    {".dpl", "Delphi-Paketbibliothek", "Delphi package library", "application-x-sharedlib"},
    {".icl", "Windows-Iconbibliothek", "Windows icon library", "image-x-generic"},
    {".mun", "Windows-Ressourcenmodul", "Windows resource module", "application-x-sharedlib"},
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

// The folders of the MIME database, the user's first.
QStringList MimeFolders() {
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"),
                                     QStandardPaths::LocateDirectory);
}

// A type's file of the database is small; anything larger is no such file.
constexpr qint64 kMaxTypeFileSize = 1 << 20;

struct Comments {
    QString german;
    QString english;

    // The German one when asked for and there, else the English one.
    const QString& in(bool wantGerman) const {
        return wantGerman && !german.isEmpty() ? german : english;
    }
};

// The descriptions of a type in its own file of the database,
// MIME/MEDIA/SUBTYPE.xml, which holds those of every language: the comment
// without xml:lang is the English one, xml:lang="de" the German one.
Comments ReadComments(const QString& path) {
    Comments comments;
    // Only a regular file is opened: a pipe would wait for a writer.
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kMaxTypeFileSize ||
        !file.open(QIODevice::ReadOnly)) {
        return comments;
    }
    QXmlStreamReader reader(file.read(kMaxTypeFileSize));
    // Only the comments of the mime-type element itself (depth 2), not those
    // of the glob or magic elements inside it.
    int depth = 0;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        ++depth;
        if (depth != 2 || reader.name() != QLatin1String("comment")) {
            continue;
        }
        const QString language = reader.attributes().value(QStringLiteral("xml:lang")).toString();
        const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
        --depth;  // readElementText consumed the end of the element
        if (language.isEmpty() && comments.english.isEmpty()) {
            comments.english = text;
        } else if (language == QLatin1String("de") && comments.german.isEmpty()) {
            comments.german = text;
        }
    }
    return comments;
}

bool IsTypeName(const QString& name) {
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    return slash > 0 && slash == name.lastIndexOf(QLatin1Char('/')) && slash + 1 < name.size() &&
           !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

Comments CommentsOfType(const QString& name) {
    if (IsTypeName(name)) {
        for (const QString& folder : MimeFolders()) {
            const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
            if (QFileInfo::exists(path)) {
                return ReadComments(path);
            }
        }
    }
    return {};
}

}  // namespace

std::string MimeComment(const QMimeType& mime) {
    // Read once per type; listings and the worker threads ask often.
    static std::mutex mutex;
    static std::unordered_map<QString, Comments> known;
    Comments comments;
    {
        std::lock_guard lock(mutex);
        auto it = known.find(mime.name());
        if (it == known.end()) {
            it = known.emplace(mime.name(), CommentsOfType(mime.name())).first;
        }
        comments = it->second;
    }
    const QString& comment = comments.in(ShellGermanTexts());
    return ToUtf8(comment.isEmpty() ? mime.comment() : comment);
}

std::string CommentInTypeFile(const std::string& path, bool german) {
    return ToUtf8(ReadComments(PathToQString(path)).in(german));
}

std::string MimeComment(const char* mimeName) {
    return MimeComment(MimeDatabase().mimeTypeForName(QString::fromLatin1(mimeName)));
}

NamePatterns::NamePatterns() {
    // The folders Qt's MIME database reads. It falls back to a built-in
    // database when none of them holds the freedesktop.org types, and reads
    // the package files of a folder without a compiled database: neither
    // shows here, so the cache stays off then.
    const QStringList folders = MimeFolders();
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
        return {std::string(ShellText(type->germanName, type->typeName)),
                {{QString::fromLatin1(type->iconName)}, QStyle::SP_FileIcon}};
    }
    // By name only: reading every file's content would make listing a large
    // folder slow, and the type names of this desktop go by extension too.
    QMimeType mime =
        MimeDatabase().mimeTypeForFile(PathToQString(fileName), QMimeDatabase::MatchExtension);
    return {MimeComment(mime), {{mime.iconName(), mime.genericIconName()}, QStyle::SP_FileIcon}};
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
    return FileType{MimeComment(mime),
                    {{mime.iconName(), mime.genericIconName()}, QStyle::SP_FileIcon}};
}

const NamePatterns& FileTypeCache::Patterns() {
    if (!patterns_) {
        patterns_.emplace();
    }
    return *patterns_;
}

FileType& FileTypeCache::TypeOf(std::string_view fileName) {
    if (const bool german = ShellGermanTexts(); german != german_) {
        types_.clear();
        german_ = german;
    }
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
