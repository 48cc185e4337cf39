#pragma once

// The saves of selected icons: the dialog's multi-icon saves, one file per
// record into a folder under the names the dialog lists, and the single save
// to a chosen path. Each record is saved by the routines of RowSaving.h, which
// the command-line extractor uses too. A record's Index finds its pictures in
// the collection's image lists.

#include <optional>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "export/ExistingTargets.h"
#include "export/RowSaving.h"
#include "icons/FoundIcon.h"
#include "platform/gfx/Gfx.h"

namespace iconexport {

// What a multi-icon save did: the first file it could not write (ok when it
// wrote every file it was to write), how many files it wrote, and whether the
// user stopped it at an existing file.
struct RowsSaveResult : pix::WriteResult {
    size_t filesWritten = 0;
    bool cancelled = false;
};

// The multi-icon saves below ask existing (when given) before a file of a
// target's name is replaced: a skipped target is left as it is, and a cancel
// ends the save there. Without existing, existing files are replaced. Each
// save ends at the first file that cannot be written and returns that
// failure; the files written before stay.

// Writes rows[k] to destFolder + names[k] + ".ico" (".cur" for a cursor), in
// order; a row whose own image cannot be written gets its list image as a
// 16-colour file, and one without either fails the save (ImageUnreadable).
RowsSaveResult SaveRowsAsIconFiles(const std::vector<icons::TFoundFile>& rows,
                                   const std::vector<std::string>& names,
                                   const std::string& destFolder,
                                   const gfx::ImageListBase& iconList32,
                                   ExistingTargets* existing = nullptr);

// Writes rows[k] as a picture on the background to destFolder + names[k] +
// ".bmp" or ".jpg"; a row without any icon is skipped.
RowsSaveResult SaveRowsAsPictures(const std::vector<icons::TFoundFile>& rows,
                                  const std::vector<std::string>& names,
                                  const std::string& destFolder,
                                  const gfx::ImageListBase& iconList32, gfx::ColorRef background,
                                  PictureFormat format, ExistingTargets* existing = nullptr);

// Writes rows[k] as a transparent PNG picture to destFolder + names[k] +
// ".png" (RowPngBytes); a row without any image is skipped.
RowsSaveResult SaveRowsAsPng(const std::vector<icons::TFoundFile>& rows,
                             const std::vector<std::string>& names, const std::string& destFolder,
                             const gfx::ImageListBase& iconList32,
                             ExistingTargets* existing = nullptr);

// The single saves below say what they wrote or why not: a row whose image
// cannot be read or drawn, or whose file shrank while it was read, fails with
// ImageUnreadable and writes nothing.

// The single save of a row as an icon file at path, written from the row's
// own image. A cursor goes to path with .cur in place of a final .ico.
pix::WriteResult SaveRowAsIconFileAt(const icons::TFoundFile& row, const std::string& path,
                                     const gfx::ImageListBase& iconList32);

// The single save of a row as a picture at path (falling back to the list
// image).
pix::WriteResult SaveRowAsPictureAt(const icons::TFoundFile& row, const std::string& path,
                                    const gfx::ImageListBase& iconList32, gfx::ColorRef background,
                                    PictureFormat format);

// The single save of a row as a PNG picture at path (falling back to the list
// image).
pix::WriteResult SaveRowAsPngAt(const icons::TFoundFile& row, const std::string& path,
                                const gfx::ImageListBase& iconList32);

}  // namespace iconexport
