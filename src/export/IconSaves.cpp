#include "export/IconSaves.h"

#include <algorithm>
#include <functional>

namespace iconexport {

namespace {

const char* ExtensionOf(PictureFormat format) {
    return format == PictureFormat::Bitmap ? ".bmp" : ".jpg";
}

// Saves each row under its name in order, with one sync at the end for all
// the files; rows and names pair up in order, as the dialog lists one name
// per row. Ends at the first failure.
using RowSave = std::function<std::optional<pix::WriteResult>(const icons::TFoundFile& row,
                                                              const std::string& base)>;
pix::WriteResult SaveEachRow(const std::vector<icons::TFoundFile>& rows,
                             const std::vector<std::string>& names, const std::string& destFolder,
                             const RowSave& save) {
    pix::DeferredSync sync;
    for (size_t k = 0; k < std::min(rows.size(), names.size()); ++k) {
        std::optional<pix::WriteResult> result = save(rows[k], destFolder + names[k]);
        if (result && !result->ok()) {
            return *result;
        }
    }
    if (!sync.finish()) {
        return pix::WriteResult::failed(destFolder, EIO);
    }
    return pix::WriteResult::written(destFolder);
}

}  // namespace

pix::WriteResult SaveRowsAsIconFiles(const std::vector<icons::TFoundFile>& rows,
                                     const std::vector<std::string>& names,
                                     const std::string& destFolder,
                                     const gfx::ImageListBase& iconList32) {
    return SaveEachRow(rows, names, destFolder, [&](const auto& row, const std::string& base) {
        const char* extension = icons::IsCursorRow(row) ? ".cur" : ".ico";
        return SaveRowAsIconFile(row, ListIcon(iconList32, row.Index), base + extension,
                                 IconSourceFallback::ListIcon);
    });
}

pix::WriteResult SaveRowsAsPictures(const std::vector<icons::TFoundFile>& rows,
                                    const std::vector<std::string>& names,
                                    const std::string& destFolder,
                                    const gfx::ImageListBase& iconList32, gfx::ColorRef background,
                                    PictureFormat format) {
    return SaveEachRow(
        rows, names, destFolder,
        [&](const auto& row, const std::string& base) -> std::optional<pix::WriteResult> {
            auto icon = FindRowIcon(row, ListIcon(iconList32, row.Index), RowIconUse::MultiSave);
            if (!icon) {
                return std::nullopt;
            }
            return SaveIconAsPicture(*icon, background, format, base + ExtensionOf(format));
        });
}

pix::WriteResult SaveRowsAsPng(const std::vector<icons::TFoundFile>& rows,
                               const std::vector<std::string>& names, const std::string& destFolder,
                               const gfx::ImageListBase& iconList32) {
    return SaveEachRow(rows, names, destFolder, [&](const auto& row, const std::string& base) {
        return SaveRowAsPng(row, ListIcon(iconList32, row.Index), RowIconUse::MultiSave,
                            base + ".png");
    });
}

std::optional<pix::WriteResult> SaveRowAsIconFileAt(const icons::TFoundFile& row,
                                                    const std::string& path,
                                                    const gfx::ImageListBase& iconList32) {
    const std::string target = icons::IsCursorRow(row) ? CursorTarget(path) : path;
    return SaveRowAsIconFile(row, ListIcon(iconList32, row.Index), target,
                             IconSourceFallback::Nothing);
}

std::optional<pix::WriteResult> SaveRowAsPictureAt(const icons::TFoundFile& row,
                                                   const std::string& path,
                                                   const gfx::ImageListBase& iconList32,
                                                   gfx::ColorRef background, PictureFormat format) {
    auto icon = FindRowIcon(row, ListIcon(iconList32, row.Index), RowIconUse::SingleSave);
    if (!icon) {
        return std::nullopt;
    }
    return SaveIconAsPicture(*icon, background, format, path);
}

std::optional<pix::WriteResult> SaveRowAsPngAt(const icons::TFoundFile& row,
                                               const std::string& path,
                                               const gfx::ImageListBase& iconList32) {
    return SaveRowAsPng(row, ListIcon(iconList32, row.Index), RowIconUse::SingleSave, path);
}

}  // namespace iconexport
