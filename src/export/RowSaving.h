#pragma once

// Saving one found icon: as an icon file from the image bytes the record
// points at, or as a picture of its icon on a background colour. The save
// commands of the window and the command-line extractor both save through
// these. Every save says what it wrote or why it could not.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "icons/FoundIcon.h"
#include "platform/gfx/Gfx.h"

namespace iconexport {

// A row's image in the 32 x 32 list, looked up only when a save needs it: most
// rows are saved from their own image bytes, and the list makes its images on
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

// What an icon save does when the row's own image cannot be written.
enum class IconSourceFallback {
    ListIcon,  // write the row's 32 x 32 list image as a 16-colour icon file
    Nothing,   // write nothing
};

// The target of a cursor row's save: a name ending in .ico ends in .cur.
std::string CursorTarget(const std::string& target);

// The failure of a save whose row's image cannot be read: the record holds no
// bytes of it, or they are no image.
pix::WriteResult ImageUnreadable(const std::string& target);

// Writes the row as an icon file at target, from the bytes its record holds
// (the mapping it was read from, which stays the bytes shown when the file is
// deleted or replaced since): a cursor image as a one-image cursor file with
// its hot spot; a shell-extracted icon (kind 1) from its 32 x 32 list image; a
// row of an .ico file as that whole file; a module row as a one-image file of
// its RT_ICON image. listIcon32 is the row's image in the 32 x 32 list.
// nullopt for a kind-1 row without a list image; ImageUnreadable when the
// row's image cannot be read (and, where the fallback allows, no list image
// takes its place); else the write's outcome.
std::optional<pix::WriteResult> SaveRowAsIconFile(pix::WriteSession& session,
                                                  const icons::TFoundFile& row,
                                                  const ListIcon& listIcon32,
                                                  const std::string& target,
                                                  IconSourceFallback fallback);

// Which save asks for a row's icon: the multi-icon saves skip an icon file's
// image that cannot be made into an icon; the single save uses the list image.
enum class RowIconUse { MultiSave, SingleSave };

// The icon of a row for pictures: the list image for kind 1; the image the
// record points at, at its own size; the list image when that cannot be made
// (except an icon file's image in a multi-icon save). Null when there is none.
gfx::IconPtr FindRowIcon(const icons::TFoundFile& row, const ListIcon& listIcon32, RowIconUse use);

// The row's image as a PNG picture: an image stored as PNG in its icon file or
// module, byte for byte as stored; any other image (the icon FindRowIcon gives)
// at its own size with its transparency, as PngFileBytes makes it. nullopt when
// the row has no image.
std::optional<std::vector<uint8_t>> RowPngBytes(const icons::TFoundFile& row,
                                                const ListIcon& listIcon32, RowIconUse use);

// RowPngBytes written to target; nullopt (and nothing written) when the row
// has no image.
std::optional<pix::WriteResult> SaveRowAsPng(pix::WriteSession& session,
                                             const icons::TFoundFile& row,
                                             const ListIcon& listIcon32, RowIconUse use,
                                             const std::string& target);

// A save that keeps nothing made of bytes the file lost while it was read: a
// file that shrinks under its mapping reads as zeros where it lost bytes, and
// a picture of those would be blank. save writes through the session it is
// given, a session within session whose files take the target's place only
// when the row's image is intact once its bytes were read (an existing target
// then stays as it was). A damaged row gets no result.
struct GuardedSave {
    std::optional<pix::WriteResult> result;  // what save returned
    bool damaged = false;
};
using GuardedWrite = std::function<std::optional<pix::WriteResult>(pix::WriteSession& session)>;
GuardedSave SaveIfIntact(pix::WriteSession& session, const icons::TFoundFile& row,
                         const GuardedWrite& save);

enum class PictureFormat { Bitmap, Jpeg };

// The icon drawn at its own size on the background and written to target.
pix::WriteResult SaveIconAsPicture(pix::WriteSession& session, const gfx::Icon& icon,
                                   gfx::ColorRef background, PictureFormat format,
                                   const std::string& target);

}  // namespace iconexport
