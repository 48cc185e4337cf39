#pragma once

// Saving one icon-pane row: as an icon file from the row's own source, or as a
// picture of its icon on a background colour. The save commands of the window
// and the command-line extractor both save through these.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "iconpane/FoundFile.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/Module.h"

namespace iconexport {

// A row's image in the 32 x 32 list, looked up only when a save needs it: most
// rows are saved from their own source, and the list makes its images on
// request.
class ListIcon {
public:
    ListIcon(const gfx::Icon* icon) : icon_(icon), resolved_(true) {}  // NOLINT: implicit
    ListIcon(const gfx::ImageListBase& list, int index) : list_(&list), index_(index) {}

    // The image, or null when the row has none.
    const gfx::Icon* get() const;

private:
    const gfx::ImageListBase* list_ = nullptr;
    int index_ = -1;
    mutable const gfx::Icon* icon_ = nullptr;
    mutable bool resolved_ = false;
};

// What an icon save does when the row's source cannot be read again.
enum class IconSourceFallback {
    ListIcon,  // write the row's 32 x 32 list image as a 16-colour icon file
    Nothing,   // write nothing
};

// True for a row of a cursor image.
bool IsCursorRow(const iconpane::TFoundFile& row);

// The target of a cursor row's save: a name ending in .ico ends in .cur.
std::string CursorTarget(const std::string& target);

// Writes the row as an icon file at target: a cursor image as a one-image
// cursor file with its hot spot (nothing when it cannot be read again); a
// shell-extracted icon (kind 1)
// from its 32 x 32 list image; a row of an .ico file as that whole file; a
// module row as a one-image file of its RT_ICON resource. listIcon32 is the
// row's image in the 32 x 32 list. True when a file was written. Raises
// CreateFileError when the list image's file cannot be created.
bool SaveRowAsIconFile(const iconpane::TFoundFile& row, const ListIcon& listIcon32,
                       const std::string& target, IconSourceFallback fallback);

// Which save asks for a row's icon: the multi-icon saves skip an icon file's
// image that cannot be made into an icon; the single save uses the list image.
enum class RowIconUse { MultiSave, SingleSave };

// The icon of a row for pictures: the list image for kind 1; a cursor's image
// at its own size; the image with
// the row's number for an .ico file; the module's resource at its own size
// otherwise (iconModule is reloaded with the row's file and stays loaded);
// the list image when those fail. Null when there is none. Consecutive rows of
// one unchanged file read it once: iconModule is kept when it holds that file
// already, and an icon file's directory is kept for the next row.
gfx::IconPtr FindRowIcon(const iconpane::TFoundFile& row, const ListIcon& listIcon32,
                         std::unique_ptr<winres::Module>& iconModule, RowIconUse use);

// The row's image as a PNG picture: an image stored as PNG in its icon file or
// module, byte for byte as stored; any other image (the icon FindRowIcon gives)
// at its own size with its transparency, as PngFileBytes makes it. nullopt when
// the row has no image.
std::optional<std::vector<uint8_t>> RowPngBytes(const iconpane::TFoundFile& row,
                                                const ListIcon& listIcon32,
                                                std::unique_ptr<winres::Module>& iconModule,
                                                RowIconUse use);

// RowPngBytes written to target; false (and nothing written) when the row has no
// image. Raises CreateFileError when the file cannot be created.
bool SaveRowAsPng(const iconpane::TFoundFile& row, const ListIcon& listIcon32,
                  std::unique_ptr<winres::Module>& iconModule, RowIconUse use,
                  const std::string& target);

enum class PictureFormat { Bitmap, Jpeg };

// The icon drawn at its own size on the background and written to target.
// Raises CreateFileError when the file cannot be created.
void SaveIconAsPicture(const gfx::Icon& icon, gfx::ColorRef background, PictureFormat format,
                       const std::string& target);

}  // namespace iconexport
