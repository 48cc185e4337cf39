#pragma once

// Files on the clipboard in the formats file managers exchange: text/uri-list
// and x-special/gnome-copied-files ("copy" or "cut", then one URI a line),
// with the paths as plain text, so that files copied here paste in a file
// manager and the other way round.

#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace platform {

struct ClipboardFiles {
    std::vector<std::string> paths;
    bool cut = false;
};

// The clipboard data for paths (the caller owns it).
QMimeData* MakeFileMimeData(const std::vector<std::string>& paths, bool cut);

// The local files of data: from x-special/gnome-copied-files when present
// (with its operation), else from the URI list (a copy). Nothing when data
// holds no local file.
std::optional<ClipboardFiles> ReadFileMimeData(const QMimeData* data);

void PutFilesOnClipboard(const std::vector<std::string>& paths, bool cut);
std::optional<ClipboardFiles> FilesOnClipboard();
void PutTextOnClipboard(const std::string& text);

}  // namespace platform
