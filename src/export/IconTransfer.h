#pragma once

// Icons handed to other programs through the clipboard and by dragging: the
// first icon as a picture (PNG with its transparency, and a QImage) for image
// editors, and every icon as an .ico file for file managers. Other programs
// can only take files that exist, so the files are written into a private
// folder before they are offered.

#include <memory>
#include <string>
#include <vector>

#include "icons/FoundIcon.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/Module.h"

class QMimeData;

namespace iconexport {

// The folder that holds the files of the latest transfer of one kind (the
// clipboard, or dragging): made under $XDG_RUNTIME_DIR (or, without it, the
// user's cache folder) with a unique name, readable by its user only. The
// next transfer replaces it, and it is removed with this object, so files stay
// as long as another program may still ask for them and no longer.
class TransferFolder {
public:
    // kind names the folder ("clipboard", "drag").
    explicit TransferFolder(std::string kind);
    ~TransferFolder();
    TransferFolder(const TransferFolder&) = delete;
    TransferFolder& operator=(const TransferFolder&) = delete;

    // Removes the last transfer's folder and makes a new empty one; its path,
    // or an empty text when none can be made.
    std::string Renew();
    // The current folder, or an empty text before the first transfer.
    const std::string& path() const { return path_; }

private:
    void Remove();

    std::string kind_;
    std::string path_;
};

// A caption made safe as a file name: "/" and control characters become "_",
// "." and ".." become "_", an empty caption becomes "icon", and a long one is
// cut by FitFileName so that the name with its extension fits the file
// system's 255 bytes.
std::string SafeFileName(const std::string& caption, const std::string& extension);

// File names for the captions in order, each with its extension; a name taken
// already gets a number (name_2.ico, name_3.ico, ...).
std::vector<std::string> TransferFileNames(const std::vector<std::string>& captions,
                                           const std::string& extension);

// The data of a copy or a drag of the rows: the rows as .ico files written
// into folder (renewed first) under their captions, offered as file URIs
// (text/uri-list, x-special/gnome-copied-files, the paths as text), and the
// first row's picture as image/png and as a QImage. Null without rows. The
// caller owns the result.
QMimeData* MakeIconMimeData(const std::vector<icons::TFoundFile>& rows,
                            const gfx::ImageListBase& iconList32, TransferFolder& folder);

}  // namespace iconexport
