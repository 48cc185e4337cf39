#include "export/RowSaving.h"

#include "base/AtomicFile.h"
#include "base/MappedFile.h"
#include "export/Writers.h"
#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconGroups.h"
#include "icons/IconRender.h"
#include "icons/IconSources.h"
#include "platform/paths/Paths.h"

namespace iconexport {

namespace {

constexpr int kShellExtractionKind = icons::kShellExtractionKind;

bool IsIconFileRow(const iconpane::TFoundFile& row) {
    return platform::HasExtension(row.Path, ".ico");
}

uint16_t ResourceIdOf(const iconpane::TFoundFile& row) {
    return static_cast<uint16_t>(row.Number);
}

gfx::IconPtr CopyOf(const ListIcon& listIcon) {
    const gfx::Icon* icon = listIcon.get();
    return icon == nullptr ? nullptr : std::make_unique<gfx::Icon>(*icon);
}

bool WriteListIcon(const ListIcon& listIcon32, const std::string& target) {
    const gfx::Icon* icon = listIcon32.get();
    if (icon == nullptr) {
        return false;
    }
    WriteHandleIcon(*icon, target);
    return true;
}

// Sources read for the last rows, kept while the rows that follow come from
// the same unchanged file, so that saving many rows of one file reads its
// directory once instead of once per row.
struct SourceCache {
    std::string iconFilePath;
    pix::FileStamp iconFileStamp;
    std::unique_ptr<icons::IconFileIndex> iconFile;

    std::string modulePath;
    pix::FileStamp moduleStamp;
    std::unique_ptr<winres::Module> module;

    // The module last loaded into a caller's iconModule, and its file's stamp.
    const winres::Module* loadedModule = nullptr;
    pix::FileStamp loadedStamp;

    // The image block decoded last, so that rows sharing one block (a module
    // may point many identifiers at the same bytes) decode it once.
    std::string decodedPath;
    pix::FileStamp decodedStamp;
    size_t decodedOffset = 0;
    size_t decodedSize = 0;
    gfx::IconPtr decoded;
};

SourceCache& Sources() {
    thread_local SourceCache cache;
    return cache;
}

const icons::IconFileIndex* IconFileIndexOf(const std::string& path) {
    SourceCache& cache = Sources();
    auto stamp = pix::StampOf(path);
    if (!cache.iconFile || cache.iconFilePath != path || !stamp || *stamp != cache.iconFileStamp) {
        cache.iconFile.reset();
        cache.iconFile = icons::ReadIconFileIndex(path);
        cache.iconFilePath = path;
        cache.iconFileStamp = stamp.value_or(pix::FileStamp{});
    }
    return cache.iconFile.get();
}

const winres::Module* ModuleOf(const std::string& path) {
    SourceCache& cache = Sources();
    auto stamp = pix::StampOf(path);
    if (!cache.module || cache.modulePath != path || !stamp || *stamp != cache.moduleStamp) {
        cache.module.reset();
        cache.module = winres::LoadDataModule(path);
        cache.modulePath = path;
        cache.moduleStamp = stamp.value_or(pix::FileStamp{});
    }
    return cache.module.get();
}

// The image with the row's number out of its icon file; nullopt when the file
// cannot be read, a null icon when the image cannot be made into one.
std::optional<gfx::IconPtr> IconFileImage(const iconpane::TFoundFile& row) {
    const icons::IconFileIndex* index = IconFileIndexOf(row.Path);
    if (index == nullptr) {
        return std::nullopt;
    }
    return icons::ReadIconFileImage(*index, row.Number);
}

gfx::IconPtr ModuleImage(const iconpane::TFoundFile& row,
                         std::unique_ptr<winres::Module>& iconModule) {
    SourceCache& cache = Sources();
    auto stamp = pix::StampOf(row.Path);
    const bool current = iconModule && iconModule.get() == cache.loadedModule &&
                         iconModule->path() == row.Path && stamp && *stamp == cache.loadedStamp;
    if (!current) {
        iconModule.reset();
        iconModule = winres::LoadDataModule(row.Path);
        cache.loadedModule = iconModule.get();
        cache.loadedStamp = stamp.value_or(pix::FileStamp{});
    }
    if (!iconModule) {
        return nullptr;
    }
    auto location = iconModule->find(winres::RT_ICON, ResourceIdOf(row));
    std::span<const uint8_t> data =
        location ? iconModule->data(*location) : std::span<const uint8_t>();
    if (data.empty()) {
        return nullptr;
    }
    if (!stamp) {
        return gfx::CreateIconFromResourceEx(data, 0, 0);
    }
    if (!cache.decoded || cache.decodedPath != row.Path || cache.decodedStamp != *stamp ||
        cache.decodedOffset != location->offset || cache.decodedSize != location->size) {
        cache.decoded.reset();
        cache.decoded = gfx::CreateIconFromResourceEx(data, 0, 0);
        cache.decodedPath = row.Path;
        cache.decodedStamp = *stamp;
        cache.decodedOffset = location->offset;
        cache.decodedSize = location->size;
    }
    return cache.decoded ? std::make_unique<gfx::Icon>(*cache.decoded) : nullptr;
}

// The row's image block as its icon file or module stores it, when that block
// is a PNG image that decodes; nullopt otherwise. Only rows of images the
// program read itself have a block: other kinds name no icon image resource.
std::optional<std::vector<uint8_t>> StoredPngBlock(const iconpane::TFoundFile& row) {
    if (row.Kind != icons::kOwnImageKind) {
        return std::nullopt;
    }
    std::span<const uint8_t> block;
    if (IsIconFileRow(row)) {
        const icons::IconFileIndex* index = IconFileIndexOf(row.Path);
        if (index == nullptr || row.Number < 0 ||
            static_cast<size_t>(row.Number) >= index->images.size()) {
            return std::nullopt;
        }
        block = index->block(static_cast<size_t>(row.Number));
    } else if (const winres::Module* module = ModuleOf(row.Path)) {
        if (auto location = module->find(winres::RT_ICON, ResourceIdOf(row))) {
            block = module->data(*location);
        }
    }
    if (!gfx::IsPngBlock(block) || !gfx::CreateIconFromResourceEx(block, 0, 0)) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(block.begin(), block.end());
}

}  // namespace

const gfx::Icon* ListIcon::get() const {
    if (!resolved_) {
        resolved_ = true;
        icon_ = list_ != nullptr && index_ >= 0 && index_ < list_->count() ? &list_->icon(index_)
                                                                           : nullptr;
    }
    return icon_;
}

bool IsCursorRow(const iconpane::TFoundFile& row) {
    return row.Kind == icons::kCursorImageKind;
}

std::string CursorTarget(const std::string& target) {
    if (platform::HasExtension(target, ".ico")) {
        return target.substr(0, target.size() - 4) + ".cur";
    }
    return target;
}

bool SaveRowAsIconFile(const iconpane::TFoundFile& row, const ListIcon& listIcon32,
                       const std::string& target, IconSourceFallback fallback) {
    if (IsCursorRow(row)) {
        // A cursor is saved with its hot spot, or not at all: a list image
        // would lose it.
        auto cursor = icons::ReadCursorImage(row.Path, row.Number);
        if (!cursor) {
            return false;
        }
        std::vector<uint8_t> bytes =
            icons::BuildCursorFile({{cursor->hotspotX, cursor->hotspotY, cursor->block}});
        return !bytes.empty() && pix::WriteFileAtomically(target, bytes);
    }
    if (row.Kind == kShellExtractionKind) {
        return WriteListIcon(listIcon32, target);
    }
    if (IsIconFileRow(row)) {
        if (auto set = icons::ReadIconFileForSave(row.Path)) {
            return icons::WriteIconFile(*set, target);
        }
    }
    if (const winres::Module* module = ModuleOf(row.Path)) {
        if (auto set = icons::ReadModuleIcon(*module, ResourceIdOf(row))) {
            return icons::WriteIconFile(*set, target);
        }
    }
    return fallback == IconSourceFallback::ListIcon && WriteListIcon(listIcon32, target);
}

gfx::IconPtr FindRowIcon(const iconpane::TFoundFile& row, const ListIcon& listIcon32,
                         std::unique_ptr<winres::Module>& iconModule, RowIconUse use) {
    if (row.Kind == kShellExtractionKind) {
        return CopyOf(listIcon32);
    }
    if (IsCursorRow(row)) {
        auto cursor = icons::ReadCursorImage(row.Path, row.Number);
        gfx::IconPtr icon = cursor ? gfx::CreateIconFromResourceEx(cursor->block, 0, 0) : nullptr;
        return icon ? std::move(icon) : CopyOf(listIcon32);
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

std::optional<std::vector<uint8_t>> RowPngBytes(const iconpane::TFoundFile& row,
                                                const ListIcon& listIcon32,
                                                std::unique_ptr<winres::Module>& iconModule,
                                                RowIconUse use) {
    if (auto stored = StoredPngBlock(row)) {
        return stored;
    }
    auto icon = FindRowIcon(row, listIcon32, iconModule, use);
    if (!icon) {
        return std::nullopt;
    }
    return PngFileBytes(*icon);
}

bool SaveRowAsPng(const iconpane::TFoundFile& row, const ListIcon& listIcon32,
                  std::unique_ptr<winres::Module>& iconModule, RowIconUse use,
                  const std::string& target) {
    auto png = RowPngBytes(row, listIcon32, iconModule, use);
    if (!png) {
        return false;
    }
    WriteFileBytes(*png, target);
    return true;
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
