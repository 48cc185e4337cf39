#pragma once

// The type of a file by its name: its type name in the shell's language
// (ShellLanguage.h) and its picture, from shared-mime-info by file name (the
// program's own names for the Windows module kinds that shared-mime-info does
// not know).
//
// Asking the MIME database is slow for a name it does not know (it tries every
// whole-name pattern, such as "README*", on it), far too slow for a folder of
// many thousand files. Most names are decided by their ending alone, though:
// when no whole-name pattern of the database can match a name, only the
// "*.ext" patterns can, and those see no more of the name than its ending from
// a dot on. The cache keeps the answers by that ending.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/shell/SystemImageList.h"

class QMimeType;

namespace platform {

struct FileType {
    std::string typeName;
    IconSpec icon;
    int iconIndex = -1;  // in the system image list; -1 until first asked for
};

// The patterns of the MIME database that can look at more of a name than its
// ending (literal names, prefixes, classes), read from the globs2 files of the
// XDG data folders, and the length of the longest "*.ext" pattern.
class NamePatterns {
public:
    // Reads the database's patterns; usable() is false when they cannot all
    // be read, and then no name counts as decided by its ending.
    NamePatterns();

    bool usable() const { return usable_; }

    // The ending of fileName that decides its type: the shortest part from a
    // dot on that is at least as long as every "*.ext" pattern, else the part
    // from the first dot (empty for a name without a dot). nullopt when a
    // whole-name pattern may match the name, or the name is not plain ASCII
    // (the database folds case by Unicode rules).
    std::optional<std::string_view> DecidingEnding(std::string_view fileName) const;

private:
    bool ReadGlobsFile(const std::string& path);
    void AddPattern(const std::string& pattern);
    bool MayMatchWholeName(std::string_view fileName) const;

    bool usable_ = true;
    size_t longestEnding_ = 0;
    std::vector<std::string> literals_;  // lower case
    std::vector<std::string> prefixes_;  // lower case, "README" of "README*"
    std::vector<std::string> suffixes_;  // lower case, "~" of "*~"
    std::vector<std::string> others_;    // for fnmatch
};

// File types by name, kept per deciding ending; at most capacity endings are
// kept (the cache starts over when full, and when the shell's language
// changes).
class FileTypeCache {
public:
    static constexpr size_t kDefaultCapacity = 1024;

    explicit FileTypeCache(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // The type of the file called fileName; the reference is valid until the
    // next call.
    FileType& TypeOf(std::string_view fileName);

    // Forgets every type and re-reads the database's patterns on next use, so
    // that types installed meanwhile are seen.
    void Forget();

    size_t size() const { return types_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    const NamePatterns& Patterns();

    size_t capacity_;
    bool german_ = false;  // the language of the kept type names
    std::optional<NamePatterns> patterns_;
    std::unordered_map<std::string, FileType, Hash, std::equal_to<>> types_;
    FileType uncached_;
};

// The description of a MIME type in the shell's language: the German or the
// English comment of the type's own file in the database, which holds every
// language's (Qt gives only the one of the process's locale); the English one
// when there is no German one, and Qt's when the file cannot be read.
std::string MimeComment(const QMimeType& mime);
std::string MimeComment(const char* mimeName);

// The German (or the English) comment of a type's own file of the MIME
// database, the English one when it has no German one; empty when the file
// has neither or cannot be read. Files larger than 1 MB are not read.
std::string CommentInTypeFile(const std::string& path, bool german);

// The type of a file by its name, looked up in the MIME database each time.
FileType LookUpFileType(std::string_view fileName);

// The type of a file whose name says nothing of it (no extension, and no
// pattern of the MIME database for the name), by the first bytes of its
// content, as a desktop file manager shows it. nullopt when the name has an
// extension or a type of its own, when the path is no regular file that can
// be read, or when the content is unknown as well. Reads at most
// kContentHeadSize bytes.
inline constexpr size_t kContentHeadSize = 4096;
std::optional<FileType> FileTypeByContent(const std::string& path);

// The program's cache of file types.
FileTypeCache& FileTypes();

}  // namespace platform
