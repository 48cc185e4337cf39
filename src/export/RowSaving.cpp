#include "export/RowSaving.h"

#include "export/Writers.h"
#include "icons/IconFormats.h"
#include "icons/IconRender.h"
#include "platform/paths/Paths.h"

namespace iconexport {

namespace {

constexpr int kShellExtractionKind = 1;

bool IsIconFileRow(const iconpane::TFoundFile& row) {
    return platform::HasExtension(row.Path, ".ico");
}

uint16_t ResourceIdOf(const iconpane::TFoundFile& row) {
    return static_cast<uint16_t>(row.Number);
}

gfx::IconPtr CopyOf(const gfx::Icon* icon) {
    return icon == nullptr ? nullptr : std::make_unique<gfx::Icon>(*icon);
}

bool WriteListIcon(const gfx::Icon* listIcon32, const std::string& target) {
    if (listIcon32 == nullptr) {
        return false;
    }
    WriteHandleIcon(*listIcon32, target);
    return true;
}

// The image with the row's number out of its icon file; nullopt when the file
// cannot be read, a null icon when the image cannot be made into one.
std::optional<gfx::IconPtr> IconFileImage(const iconpane::TFoundFile& row) {
    auto set = icons::ReadIconFile(row.Path);
    if (!set) {
        return std::nullopt;
    }
    if (row.Number < 0 || static_cast<size_t>(row.Number) >= set->images.size()) {
        return gfx::IconPtr();
    }
    return std::move(set->images[static_cast<size_t>(row.Number)].icon);
}

gfx::IconPtr ModuleImage(const iconpane::TFoundFile& row,
                         std::unique_ptr<winres::Module>& iconModule) {
    iconModule.reset();
    iconModule = winres::LoadDataModule(row.Path);
    if (!iconModule) {
        return nullptr;
    }
    return icons::LoadModuleIcon(*iconModule, ResourceIdOf(row), nullptr);
}

}  // namespace

bool SaveRowAsIconFile(const iconpane::TFoundFile& row, const gfx::Icon* listIcon32,
                       const std::string& target, IconSourceFallback fallback) {
    if (row.Kind == kShellExtractionKind) {
        return WriteListIcon(listIcon32, target);
    }
    if (IsIconFileRow(row)) {
        if (auto set = icons::ReadIconFileForSave(row.Path)) {
            return icons::WriteIconFile(*set, target);
        }
    }
    if (auto set = icons::ReadModuleIcon(row.Path, ResourceIdOf(row))) {
        return icons::WriteIconFile(*set, target);
    }
    return fallback == IconSourceFallback::ListIcon && WriteListIcon(listIcon32, target);
}

gfx::IconPtr FindRowIcon(const iconpane::TFoundFile& row, const gfx::Icon* listIcon32,
                         std::unique_ptr<winres::Module>& iconModule, RowIconUse use) {
    if (row.Kind == kShellExtractionKind) {
        return CopyOf(listIcon32);
    }
    if (IsIconFileRow(row)) {
        if (auto image = IconFileImage(row)) {
            if (*image || use == RowIconUse::MultiSave) {
                return std::move(*image);
            }
            return CopyOf(listIcon32);
        }
    } else if (auto icon = ModuleImage(row, iconModule)) {
        return icon;
    }
    return CopyOf(listIcon32);
}

void SaveIconAsPicture(const gfx::Icon& icon, gfx::ColorRef background, PictureFormat format,
                       const std::string& target) {
    auto picture = icons::RenderIconToBitmap(&icon, background);
    if (format == PictureFormat::Bitmap) {
        WriteBitmapFile(*picture, target);
    } else {
        WriteJpegFile(*picture, target);
    }
}

}  // namespace iconexport
