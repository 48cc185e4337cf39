#include "export/RowSaving.h"

#include <cerrno>

#include "export/Writers.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconGroups.h"
#include "icons/IconRender.h"
#include "platform/paths/Paths.h"

namespace iconexport {

namespace {

gfx::IconPtr CopyOf(const ListIcon& listIcon) {
    const gfx::Icon* icon = listIcon.get();
    return icon == nullptr ? nullptr : std::make_unique<gfx::Icon>(*icon);
}

std::optional<pix::WriteResult> WriteListIcon(pix::WriteSession& session,
                                              const ListIcon& listIcon32,
                                              const std::string& target) {
    const gfx::Icon* icon = listIcon32.get();
    if (icon == nullptr) {
        return std::nullopt;
    }
    return WriteHandleIcon(session, *icon, target);
}

// The image the record points at, made into an icon at its own size.
gfx::IconPtr OwnIcon(const icons::TFoundFile& row) {
    std::span<const uint8_t> block = row.Block();
    return block.empty() ? nullptr : gfx::CreateIconFromResourceEx(block, 0, 0);
}

// The row's image block when it is a PNG image that decodes; nullopt
// otherwise. Only images the program read itself count: an icon of the
// shell's extraction is no image resource of the file.
std::optional<std::vector<uint8_t>> StoredPngBlock(const icons::TFoundFile& row) {
    if (row.Kind != icons::kOwnImageKind) {
        return std::nullopt;
    }
    std::span<const uint8_t> block = row.Block();
    if (!gfx::IsPngBlock(block) || !gfx::CreateIconFromResourceEx(block, 0, 0)) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(block.begin(), block.end());
}

// The cursor file of a cursor row, made of the block and hot spot the record
// holds.
pix::WriteResult SaveCursorRow(pix::WriteSession& session, const icons::TFoundFile& row,
                               const std::string& target) {
    std::optional<icons::CursorImage> cursor = icons::CursorImageOf(row);
    if (!cursor) {
        return ImageUnreadable(target);
    }
    std::vector<uint8_t> bytes =
        icons::BuildCursorFile({{cursor->hotspotX, cursor->hotspotY, cursor->block}});
    if (bytes.empty()) {
        return ImageUnreadable(target);
    }
    return pix::WriteFileAtomically(session, target, bytes);
}

// The whole icon file a row of an icon file was read from, as the record's
// mapping holds it; nullopt when it is no icon file that can be saved. The
// save takes in every image of the file, so it commits only while all the
// file's bytes are still those read.
std::optional<pix::WriteResult> SaveWholeIconFile(pix::WriteSession& session,
                                                  const icons::TFoundFile& row,
                                                  const std::string& target) {
    const pix::MappedFile* file = row.Source ? row.Source->bytes.get() : nullptr;
    if (file == nullptr) {
        return std::nullopt;
    }
    auto set = icons::ReadIconFileForSave(file->bytes(), row.Path());
    // The set holds copies: the pages read need not stay in memory.
    file->dropResidentPages();
    if (!set) {
        return std::nullopt;
    }
    pix::WriteSession whole(session, [file] { return file->intact(0, file->size()); });
    return icons::WriteIconFile(whole, *set, target);
}

}  // namespace

pix::WriteResult ImageUnreadable(const std::string& target) {
    return pix::WriteResult::failed(target, EIO);
}

const gfx::Icon* ListIcon::get() const {
    if (!resolved_) {
        resolved_ = true;
        icon_ = list_ != nullptr && index_ >= 0 && index_ < list_->count() ? &list_->icon(index_)
                                                                           : nullptr;
    }
    return icon_;
}

std::string CursorTarget(const std::string& target) {
    if (platform::HasExtension(target, ".ico")) {
        return target.substr(0, target.size() - 4) + ".cur";
    }
    return target;
}

std::optional<pix::WriteResult> SaveRowAsIconFile(pix::WriteSession& session,
                                                  const icons::TFoundFile& row,
                                                  const ListIcon& listIcon32,
                                                  const std::string& target,
                                                  IconSourceFallback fallback) {
    if (icons::IsCursorRow(row)) {
        // A cursor is saved with its hot spot, or not at all: a list image
        // would lose it.
        return SaveCursorRow(session, row, target);
    }
    if (row.Kind == icons::kShellExtractionKind) {
        return WriteListIcon(session, listIcon32, target);
    }
    if (icons::IsIconFileRow(row)) {
        if (auto written = SaveWholeIconFile(session, row, target)) {
            return written;
        }
    } else if (!row.Block().empty()) {
        return icons::WriteIconFileOfBlock(session, row.Block(), target);
    }
    if (fallback == IconSourceFallback::ListIcon) {
        if (auto written = WriteListIcon(session, listIcon32, target)) {
            return written;
        }
    }
    return ImageUnreadable(target);
}

gfx::IconPtr FindRowIcon(const icons::TFoundFile& row, const ListIcon& listIcon32, RowIconUse use) {
    if (row.Kind == icons::kShellExtractionKind) {
        return CopyOf(listIcon32);
    }
    if (gfx::IconPtr icon = OwnIcon(row)) {
        return icon;
    }
    if (icons::IsIconFileRow(row) && use == RowIconUse::MultiSave) {
        return nullptr;
    }
    return CopyOf(listIcon32);
}

std::optional<std::vector<uint8_t>> RowPngBytes(const icons::TFoundFile& row,
                                                const ListIcon& listIcon32, RowIconUse use) {
    if (auto stored = StoredPngBlock(row)) {
        return stored;
    }
    auto icon = FindRowIcon(row, listIcon32, use);
    if (!icon) {
        return std::nullopt;
    }
    return PngFileBytes(*icon);
}

std::optional<pix::WriteResult> SaveRowAsPng(pix::WriteSession& session,
                                             const icons::TFoundFile& row,
                                             const ListIcon& listIcon32, RowIconUse use,
                                             const std::string& target) {
    auto png = RowPngBytes(row, listIcon32, use);
    if (!png) {
        return std::nullopt;
    }
    return pix::WriteFileAtomically(session, target, *png);
}

GuardedSave SaveIfIntact(pix::WriteSession& session, const icons::TFoundFile& row,
                         const GuardedWrite& save) {
    // The file written takes its place only when the image was still whole
    // once all its bytes were read; a save that wrote nothing is asked after.
    pix::WriteSession intact(session, [&row] { return row.Intact(); });
    std::optional<pix::WriteResult> result = save(intact);
    if (intact.refused() || (!intact.asked() && !row.Intact())) {
        return {std::nullopt, true};
    }
    return {std::move(result), false};
}

pix::WriteResult SaveIconAsPicture(pix::WriteSession& session, const gfx::Icon& icon,
                                   gfx::ColorRef background, PictureFormat format,
                                   const std::string& target) {
    auto picture = icons::RenderIconToBitmap(&icon, background);
    if (format == PictureFormat::Bitmap) {
        return WriteBitmapFile(session, *picture, target);
    }
    return WriteJpegFile(session, *picture, target);
}

}  // namespace iconexport
