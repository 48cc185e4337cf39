/*
 * Turns rows of found icons into files, many at a time into a folder or one at a chosen path. The
 * multi-row functions differ in the lambda they hand to SaveEachRow, which owns the loop, the
 * shared write session, the count of files and the stops. The single-row functions hand theirs to
 * SaveSingleRow, which opens a session of its own. Both helpers run the lambda through
 * SaveIfIntact and read an empty optional as "nothing written": the loop goes on to the next row,
 * the single save reports it as ImageUnreadable.
 */
#include "export/IconSaves.h"

#include <algorithm>
#include <functional>

namespace iconexport {

namespace {

const char* ExtensionOf(PictureFormat format) {
    // A format other than Bitmap gets .jpg, so a new PictureFormat needs a case of its own here.
    return format == PictureFormat::Bitmap ? ".bmp" : ".jpg";
}

// Saves each row under its name in order, as one run of writes that flushes
// nothing (each file appears whole or not at all); rows and names pair up in order, as the dialog
// lists one name per row. save returns nullopt for a row it wrote nothing for. Ends at the first
// failure and at a cancel.
using RowSave = std::function<std::optional<pix::WriteResult>(
    pix::WriteSession& session, const icons::TFoundFile& row, const std::string& base)>;
RowsSaveResult SaveEachRow(const std::vector<icons::TFoundFile>& rows,
                           const std::vector<std::string>& names, const std::string& destFolder,
                           ExistingTargets* existing, const RowSave& save) {
    // The result starts as a success that names the folder. It stays so when there are no rows or
    // when each row is skipped; filesWritten is then 0.
    RowsSaveResult outcome{pix::WriteResult::written(destFolder)};
    pix::WriteSession session(pix::WriteSession::Flush::None);
    // The shorter list sets the end: with three rows and two names, k runs over 0 and 1 and the
    // third row is not reached.
    for (size_t k = 0; k < std::min(rows.size(), names.size()); ++k) {
        // A row whose file shrank while it was read shows blank and is not saved.
        std::optional<pix::WriteResult> result =
            SaveIfIntact(session, rows[k], [&](pix::WriteSession& intact) {
                // Folder and name are joined as plain text, so destFolder must end in a separator:
                // "/out/" and "a" give "/out/a", while "/out" would give "/outa". The save adds
                // the ending.
                return save(intact, rows[k], destFolder + names[k]);
            }).result;
        if (result && !result->ok()) {
            // Only the base part is assigned, so filesWritten keeps its count: when the third row
            // fails after two good ones, the caller gets that failure together with filesWritten
            // 2.
            static_cast<pix::WriteResult&>(outcome) = *result;
            return outcome;
        }
        if (result) {
            ++outcome.filesWritten;
        }
        // The user is asked inside save, through MayWrite, so a cancel shows only once the row has
        // run. The base part stays a success that names the folder, and callers must look at
        // cancelled as well.
        if (existing != nullptr && existing->cancelled()) {
            outcome.cancelled = true;
            break;
        }
    }
    return outcome;
}

// One row saved to target, flushed to disk with its folder: what save wrote,
// or ImageUnreadable when it wrote nothing (the row has no image, or its file
// shrank while it was read).
pix::WriteResult SaveSingleRow(const icons::TFoundFile& row, const std::string& target,
                               const GuardedWrite& save) {
    pix::WriteSession session;
    std::optional<pix::WriteResult> result = SaveIfIntact(session, row, save).result;
    // target only names the file in the error. The save writes to the path it captured itself, so
    // callers must pass the same one here.
    return result ? std::move(*result) : ImageUnreadable(target);
}

}  // namespace

RowsSaveResult SaveRowsAsIconFiles(const std::vector<icons::TFoundFile>& rows,
                                   const std::vector<std::string>& names,
                                   const std::string& destFolder,
                                   const gfx::ImageListBase& iconList32,
                                   ExistingTargets* existing) {
    return SaveEachRow(rows, names, destFolder, existing,
                       [&](pix::WriteSession& session, const auto& row,
                           const std::string& base) -> std::optional<pix::WriteResult> {
                           // The ending is chosen for each row, so a mixed selection gives .ico
                           // and .cur files side by side.
                           const std::string target =
                               base + (icons::IsCursorRow(row) ? ".cur" : ".ico");
                           if (!MayWrite(existing, target)) {
                               return std::nullopt;
                           }
                           // Unlike the picture saves below, a row without any image is not
                           // skipped here: its failure comes back as a result and ends the run.
                           return SaveRowAsIconFile(session, row, ListIcon(iconList32, row.Index),
                                                    target, IconSourceFallback::ListIcon);
                       });
}

RowsSaveResult SaveRowsAsPictures(const std::vector<icons::TFoundFile>& rows,
                                  const std::vector<std::string>& names,
                                  const std::string& destFolder,
                                  const gfx::ImageListBase& iconList32, gfx::ColorRef background,
                                  PictureFormat format, ExistingTargets* existing) {
    return SaveEachRow(rows, names, destFolder, existing,
                       [&](pix::WriteSession& session, const auto& row,
                           const std::string& base) -> std::optional<pix::WriteResult> {
                           auto icon = FindRowIcon(row, ListIcon(iconList32, row.Index),
                                                   RowIconUse::MultiSave);
                           const std::string target = base + ExtensionOf(format);
                           // The icon is checked first, so the user is not asked about replacing a
                           // file that this row could not supply anyway.
                           if (!icon || !MayWrite(existing, target)) {
                               return std::nullopt;
                           }
                           return SaveIconAsPicture(session, *icon, background, format, target);
                       });
}

RowsSaveResult SaveRowsAsPng(const std::vector<icons::TFoundFile>& rows,
                             const std::vector<std::string>& names, const std::string& destFolder,
                             const gfx::ImageListBase& iconList32, ExistingTargets* existing) {
    return SaveEachRow(rows, names, destFolder, existing,
                       [&](pix::WriteSession& session, const auto& row,
                           const std::string& base) -> std::optional<pix::WriteResult> {
                           auto png = RowPngBytes(row, ListIcon(iconList32, row.Index),
                                                  RowIconUse::MultiSave);
                           const std::string target = base + ".png";
                           // The PNG bytes are complete in memory before the question is asked, so
                           // the write that follows depends on no further reading of the row.
                           if (!png || !MayWrite(existing, target)) {
                               return std::nullopt;
                           }
                           return pix::WriteFileAtomically(session, target, *png);
                       });
}

pix::WriteResult SaveRowAsIconFileAt(const icons::TFoundFile& row, const std::string& path,
                                     const gfx::ImageListBase& iconList32) {
    // The name is settled before the save, so the write and a possible ImageUnreadable name the
    // same file.
    const std::string target = icons::IsCursorRow(row) ? CursorTarget(path) : path;
    return SaveSingleRow(row, target, [&](pix::WriteSession& session) {
        return SaveRowAsIconFile(session, row, ListIcon(iconList32, row.Index), target,
                                 IconSourceFallback::Nothing);
    });
}

pix::WriteResult SaveRowAsPictureAt(const icons::TFoundFile& row, const std::string& path,
                                    const gfx::ImageListBase& iconList32, gfx::ColorRef background,
                                    PictureFormat format) {
    // The return type of the lambda is spelled out because nullopt and a write result have
    // different types, from which none could be deduced.
    return SaveSingleRow(
        row, path, [&](pix::WriteSession& session) -> std::optional<pix::WriteResult> {
            auto icon = FindRowIcon(row, ListIcon(iconList32, row.Index), RowIconUse::SingleSave);
            if (!icon) {
                return std::nullopt;
            }
            return SaveIconAsPicture(session, *icon, background, format, path);
        });
}

pix::WriteResult SaveRowAsPngAt(const icons::TFoundFile& row, const std::string& path,
                                const gfx::ImageListBase& iconList32) {
    return SaveSingleRow(row, path, [&](pix::WriteSession& session) {
        return SaveRowAsPng(session, row, ListIcon(iconList32, row.Index), RowIconUse::SingleSave,
                            path);
    });
}

}  // namespace iconexport
