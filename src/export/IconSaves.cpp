#include "export/IconSaves.h"

#include <algorithm>

#include "base/AtomicFile.h"

namespace iconexport {

namespace {

const char* ExtensionOf(PictureFormat format) {
    return format == PictureFormat::Bitmap ? ".bmp" : ".jpg";
}

// Rows and names pair up in order; the dialog lists one name per row.
size_t PairCount(const std::vector<PaneRow>& rows, const std::vector<std::string>& names) {
    return std::min(rows.size(), names.size());
}

}  // namespace

void SaveRowsAsIconFiles(const std::vector<PaneRow>& rows, const std::vector<std::string>& names,
                         const std::string& destFolder, const gfx::ImageListBase& iconList32) {
    // The save's files reach the disk together, with one sync at the end.
    pix::DeferredSync sync;
    for (size_t k = 0; k < PairCount(rows, names); ++k) {
        const char* extension = IsCursorRow(rows[k].file) ? ".cur" : ".ico";
        SaveRowAsIconFile(rows[k].file, ListIcon(iconList32, rows[k].imageIndex),
                          destFolder + names[k] + extension, IconSourceFallback::ListIcon);
    }
}

void SaveRowsAsPictures(const std::vector<PaneRow>& rows, const std::vector<std::string>& names,
                        const std::string& destFolder, const gfx::ImageListBase& iconList32,
                        std::unique_ptr<winres::Module>& iconModule, gfx::ColorRef background,
                        PictureFormat format) {
    pix::DeferredSync sync;
    for (size_t k = 0; k < PairCount(rows, names); ++k) {
        auto icon = FindRowIcon(rows[k].file, ListIcon(iconList32, rows[k].imageIndex), iconModule,
                                RowIconUse::MultiSave);
        if (icon) {
            SaveIconAsPicture(*icon, background, format,
                              destFolder + names[k] + ExtensionOf(format));
        }
    }
}

void SaveRowsAsPng(const std::vector<PaneRow>& rows, const std::vector<std::string>& names,
                   const std::string& destFolder, const gfx::ImageListBase& iconList32,
                   std::unique_ptr<winres::Module>& iconModule) {
    pix::DeferredSync sync;
    for (size_t k = 0; k < PairCount(rows, names); ++k) {
        SaveRowAsPng(rows[k].file, ListIcon(iconList32, rows[k].imageIndex), iconModule,
                     RowIconUse::MultiSave, destFolder + names[k] + ".png");
    }
}

bool SaveRowAsIconFileAt(const PaneRow& row, const std::string& path,
                         const gfx::ImageListBase& iconList32) {
    const std::string target = IsCursorRow(row.file) ? CursorTarget(path) : path;
    return SaveRowAsIconFile(row.file, ListIcon(iconList32, row.imageIndex), target,
                             IconSourceFallback::Nothing);
}

void SaveRowAsPictureAt(const PaneRow& row, const std::string& path,
                        const gfx::ImageListBase& iconList32,
                        std::unique_ptr<winres::Module>& iconModule, gfx::ColorRef background,
                        PictureFormat format) {
    auto icon = FindRowIcon(row.file, ListIcon(iconList32, row.imageIndex), iconModule,
                            RowIconUse::SingleSave);
    if (icon) {
        SaveIconAsPicture(*icon, background, format, path);
    }
}

void SaveRowAsPngAt(const PaneRow& row, const std::string& path,
                    const gfx::ImageListBase& iconList32,
                    std::unique_ptr<winres::Module>& iconModule) {
    SaveRowAsPng(row.file, ListIcon(iconList32, row.imageIndex), iconModule, RowIconUse::SingleSave,
                 path);
}

}  // namespace iconexport
