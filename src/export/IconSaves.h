#pragma once

// The saves of selected icon-pane rows: the dialog's multi-icon saves, one file
// per row into a folder under the names the dialog lists, and the single save
// to a chosen path. Each row is saved by the routines of RowSaving.h, which the
// command-line extractor uses too.

#include <memory>
#include <string>
#include <vector>

#include "export/RowSaving.h"
#include "iconpane/PaneRows.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/Module.h"

namespace iconexport {

// The rows are the pane's selected rows in pane order; a row's image index
// finds its pictures in the image lists.
using iconpane::PaneRow;

// Writes rows[k] to destFolder + names[k] + ".ico" (".cur" for a cursor), in
// order; a row whose
// source cannot be read again gets its list image as a 16-colour file. Existing
// files are replaced. Raises CreateFileError at the first list image whose file
// cannot be created; the files written before stay.
void SaveRowsAsIconFiles(const std::vector<PaneRow>& rows, const std::vector<std::string>& names,
                         const std::string& destFolder, const gfx::ImageListBase& iconList32);

// Writes rows[k] as a picture on the background to destFolder + names[k] +
// ".bmp" or ".jpg"; a row without any icon is skipped. iconModule is the
// collection's module, reloaded for module rows. Raises CreateFileError at the
// first file that cannot be created; the files written before stay.
void SaveRowsAsPictures(const std::vector<PaneRow>& rows, const std::vector<std::string>& names,
                        const std::string& destFolder, const gfx::ImageListBase& iconList32,
                        std::unique_ptr<winres::Module>& iconModule, gfx::ColorRef background,
                        PictureFormat format);

// Writes rows[k] as a transparent PNG picture to destFolder + names[k] +
// ".png" (RowPngBytes); a row without any image is skipped. Raises
// CreateFileError at the first file that cannot be created; the files written
// before stay.
void SaveRowsAsPng(const std::vector<PaneRow>& rows, const std::vector<std::string>& names,
                   const std::string& destFolder, const gfx::ImageListBase& iconList32,
                   std::unique_ptr<winres::Module>& iconModule);

// The single save of a row as an icon file at path: written from the row's
// source, nothing when that cannot be read. A cursor goes to path with .cur
// in place of a final .ico. True when a file was written.
bool SaveRowAsIconFileAt(const PaneRow& row, const std::string& path,
                         const gfx::ImageListBase& iconList32);

// The single save of a row as a picture at path (falling back to the list
// image). Raises CreateFileError when the file cannot be created.
void SaveRowAsPictureAt(const PaneRow& row, const std::string& path,
                        const gfx::ImageListBase& iconList32,
                        std::unique_ptr<winres::Module>& iconModule, gfx::ColorRef background,
                        PictureFormat format);

// The single save of a row as a PNG picture at path (falling back to the list
// image). Raises CreateFileError when the file cannot be created.
void SaveRowAsPngAt(const PaneRow& row, const std::string& path,
                    const gfx::ImageListBase& iconList32,
                    std::unique_ptr<winres::Module>& iconModule);

}  // namespace iconexport
