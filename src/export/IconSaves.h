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
#include "export/RowSaving.h"
#include "icons/FoundIcon.h"
#include "platform/gfx/Gfx.h"

namespace iconexport {

// Writes rows[k] to destFolder + names[k] + ".ico" (".cur" for a cursor), in
// order; a row whose own image cannot be written gets its list image as a
// 16-colour file. Existing files are replaced. Ends at the first file that
// cannot be written and returns that failure; the files written before stay.
pix::WriteResult SaveRowsAsIconFiles(const std::vector<icons::TFoundFile>& rows,
                                     const std::vector<std::string>& names,
                                     const std::string& destFolder,
                                     const gfx::ImageListBase& iconList32);

// Writes rows[k] as a picture on the background to destFolder + names[k] +
// ".bmp" or ".jpg"; a row without any icon is skipped. Ends at the first file
// that cannot be written, as above.
pix::WriteResult SaveRowsAsPictures(const std::vector<icons::TFoundFile>& rows,
                                    const std::vector<std::string>& names,
                                    const std::string& destFolder,
                                    const gfx::ImageListBase& iconList32, gfx::ColorRef background,
                                    PictureFormat format);

// Writes rows[k] as a transparent PNG picture to destFolder + names[k] +
// ".png" (RowPngBytes); a row without any image is skipped. Ends at the first
// file that cannot be written, as above.
pix::WriteResult SaveRowsAsPng(const std::vector<icons::TFoundFile>& rows,
                               const std::vector<std::string>& names, const std::string& destFolder,
                               const gfx::ImageListBase& iconList32);

// The single save of a row as an icon file at path: written from the row's
// own image, nothing when that cannot be made. A cursor goes to path with .cur
// in place of a final .ico. nullopt when nothing was written.
std::optional<pix::WriteResult> SaveRowAsIconFileAt(const icons::TFoundFile& row,
                                                    const std::string& path,
                                                    const gfx::ImageListBase& iconList32);

// The single save of a row as a picture at path (falling back to the list
// image); nullopt when the row has no icon at all.
std::optional<pix::WriteResult> SaveRowAsPictureAt(const icons::TFoundFile& row,
                                                   const std::string& path,
                                                   const gfx::ImageListBase& iconList32,
                                                   gfx::ColorRef background, PictureFormat format);

// The single save of a row as a PNG picture at path (falling back to the list
// image); nullopt when the row has no image at all.
std::optional<pix::WriteResult> SaveRowAsPngAt(const icons::TFoundFile& row,
                                               const std::string& path,
                                               const gfx::ImageListBase& iconList32);

}  // namespace iconexport
