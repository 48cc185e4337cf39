#pragma once

// Path rules of this host, one place each. The rest of the program asks these
// predicates instead of looking for drive letters or backslashes itself.

#include <string>
#include <string_view>

#include "base/Text.h"

namespace platform {

inline constexpr char kPathSeparator = '/';

// "A path on a drive": an absolute file-system path.
bool IsFileSystemPath(std::string_view path);

// A root ("C:\" elsewhere): "/" here.
bool IsRootPath(std::string_view path);

// The path of name inside folder (folder + "/" + name; "/" + name in the root).
std::string JoinPath(std::string_view folder, std::string_view name);

// A drive ("C:" elsewhere): the first component of an absolute path, which is
// the empty text before the leading separator here. A drive followed by the
// separator is that drive's root ("/").
bool IsDrivePrefix(std::string_view text);

// The process's current folder; empty when it cannot be read (it was removed,
// or a folder above it may not be searched).
std::string CurrentDirectory();

// The absolute form of path against the current folder, without "." and ".."
// steps and without a trailing separator (the root stays "/").
std::string AbsolutePath(std::string_view path);

// The folder that holds path: "/a" for "/a/b", "/" for "/a" and for "/".
std::string ParentFolderOf(std::string_view path);

// The folder to open to reach path's own entry: as ParentFolderOf, but "." for
// a bare name, which lies in the current folder.
std::string FolderHolding(std::string_view path);

// The folder part of path with its trailing separator ("/a/" for "/a/b"), the
// text a name is appended to; empty when path has no folder part.
std::string FolderPartOf(std::string_view path);

// The name after the last separator (the whole text when there is none).
std::string_view FileNameOf(std::string_view path);

// The extension of the file name with its dot (".ico"), or empty; a dot in a
// folder name does not count.
std::string_view FileExtensionOf(std::string_view path);

// ASCII upper case, as file extensions are compared.
using pix::UpperAscii;

// True when the file name's extension equals ext (with dot), case ignored.
bool HasExtension(std::string_view path, std::string_view ext);

}  // namespace platform
