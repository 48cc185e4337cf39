/*
 * Turns selected rows or a whole file into a list of group saves, then writes that list as
 * separate icon and cursor files. Collecting fixes each group's source, name and extension;
 * writing adds the folder, settles name clashes, asks about existing files and keeps to a byte
 * budget derived from the sizes of the sources. The budget is computed from the full list before
 * the first file is written, and what was written, left out or refused comes back in one report.
 */
#include "export/GroupSaves.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "base/AtomicFile.h"
#include "base/Text.h"
#include "export/SaveTargets.h"
#include "platform/paths/Paths.h"

namespace iconexport {

namespace {

const char* ExtensionOf(icons::GroupKind kind) {
    return kind == icons::GroupKind::Cursor ? ".cur" : ".ico";
}

GroupSave SaveOf(const std::string& path, icons::SourceGroup group) {
    GroupSave save;
    save.source = path;
    save.label = group.label;
    save.name = GroupFileName(path, group.label);
    save.extension = ExtensionOf(group.kind);
    // The group is this function's own copy, so its file can be moved out; the label is read
    // before that.
    save.file = std::move(group.file);
    return save;
}

}  // namespace

std::string GroupFileName(const std::string& sourcePath, const std::string& label) {
    std::string base = icons::BaseNameOf(sourcePath);
    if (label.empty()) {
        return base;
    }
    std::string safe = label;
    for (char& c : safe) {
        // The cast matters where char is signed: bytes of a UTF-8 letter would be negative, count
        // as below 0x20 and be replaced. A label "A/B" from tool.dll gives "tool-A_B".
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '_';
        }
    }
    return base + "-" + safe;
}

uint64_t GroupSaveBudgetOf(uint64_t sourceBytes) {
    // The division guards the product against wrapping round. A source of 1,000,000 bytes gives
    // 64,000,000; one of 100,000 gives 6,400,000, which is raised to the least budget of
    // 33,554,432.
    const uint64_t scaled = sourceBytes <= UINT64_MAX / kGroupSaveBudgetFactor
                                ? sourceBytes * kGroupSaveBudgetFactor
                                : UINT64_MAX;
    return std::max(scaled, kLeastGroupSaveBudget);
}

GroupSaveBudget::GroupSaveBudget(const std::vector<GroupSave>& saves) {
    std::set<std::string> sources;
    uint64_t sourceBytes = 0;
    for (const GroupSave& save : saves) {
        // Groups of the same file share its bytes, so a source counts once however many groups
        // come from it.
        if (sources.insert(save.source).second) {
            sourceBytes += save.file.sourceSize();
        }
        writable_ += save.file.writable() ? 1 : 0;
    }
    total_ = GroupSaveBudgetOf(sourceBytes);
}

bool GroupSaveBudget::take(const icons::GroupFile& file) {
    // Since used_ never passes total_, the subtraction cannot wrap, whereas adding the size to
    // used_ could.
    if (file.size() > total_ - used_) {
        return false;
    }
    used_ += file.size();
    ++taken_;
    return true;
}

std::string GroupSaveStop::reason(bool german) const {
    if (german) {
        return "mehr als die Grenze dieser Speicherung von " + pix::GroupedNumber(budget, '.') +
               " Bytes (" + std::to_string(kGroupSaveBudgetFactor) +
               "-mal so groß wie die Dateien, aus denen die Gruppen stammen, mindestens " +
               std::to_string(kLeastGroupSaveBudget >> 20) + " MB)";
    }
    return "beyond this save's limit of " + pix::GroupedNumber(budget, ',') + " bytes (" +
           std::to_string(kGroupSaveBudgetFactor) +
           " times the size of the files the groups come from, at least " +
           std::to_string(kLeastGroupSaveBudget >> 20) + " MB)";
}

std::vector<GroupSave> GroupSavesOfRows(const std::vector<icons::TFoundFile>& rows) {
    // The rows by file, in the order of each file's first row: each file's
    // groups are read once for all its rows.
    std::vector<std::string> paths;
    // The map finds a file's rows but sorts by path; paths keeps the order in which the files
    // first appear.
    std::map<std::string, std::vector<size_t>> rowsOfPath;
    for (size_t r = 0; r < rows.size(); ++r) {
        auto [it, fresh] = rowsOfPath.try_emplace(rows[r].Path());
        if (fresh) {
            paths.push_back(rows[r].Path());
        }
        it->second.push_back(r);
    }
    struct Found {
        size_t row;
        GroupSave save;
    };
    std::vector<Found> found;
    for (const std::string& path : paths) {
        const std::vector<size_t>& fileRows = rowsOfPath[path];
        std::vector<std::pair<int, int>> entries;
        entries.reserve(fileRows.size());
        for (size_t r : fileRows) {
            entries.emplace_back(rows[r].Number, rows[r].Kind);
        }
        // The kind of the file's first selected row decides how it is opened. A file that cannot
        // be opened adds no groups, and the others go on.
        auto groups =
            icons::FileGroups::open(path, rows[fileRows.front()].Kind == icons::kCursorImageKind);
        if (!groups) {
            continue;
        }
        for (const icons::FileGroups::EntryPlace& place : groups->placesOfEntries(entries)) {
            // The place's entry is an index into entries, which runs parallel to fileRows, so it
            // leads back to the row in the selection.
            found.push_back({fileRows[place.entry], SaveOf(path, groups->group(place.place))});
        }
    }
    // The groups in the order of the rows that hold them.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.row < b.row; });
    std::vector<GroupSave> saves;
    saves.reserve(found.size());
    for (Found& one : found) {
        saves.push_back(std::move(one.save));
    }
    return saves;
}

std::vector<GroupSave> GroupSavesOfFile(const std::string& path) {
    std::vector<GroupSave> saves;
    for (icons::SourceGroup& group : icons::GroupsOfFile(path)) {
        saves.push_back(SaveOf(path, std::move(group)));
    }
    return saves;
}

GroupSaveReport WriteGroupSaves(const std::vector<GroupSave>& saves, const std::string& destFolder,
                                ExistingTargets* existing) {
    GroupSaveReport report;
    GroupSaveBudget budget(saves);
    std::set<std::string> taken;
    pix::WriteSession session(pix::WriteSession::Flush::None);
    for (const GroupSave& save : saves) {
        // Past the budget no file is written; the groups that cannot be
        // written anyway are still reported.
        if (save.file.writable() && (report.stopped || !budget.take(save.file))) {
            report.stopped = budget.stop();
            continue;
        }
        std::string target;
        if (save.file.writable()) {
            target = destFolder + NumberedFileName(save.name, save.extension);
            // Each failed insert means the name is taken in this save, so the next number is
            // tried: x.ico, x_2.ico, x_3.ico. A name stays reserved even if its file is then
            // skipped.
            for (int n = 2; !taken.insert(target).second; ++n) {
                target = destFolder + NumberedFileName(save.name, save.extension, n);
            }
            if (!MayWrite(existing, target)) {
                // MayWrite refuses only when existing is given, so the pointer is not null here.
                if (existing->cancelled()) {
                    report.cancelled = true;
                    break;
                }
                continue;
            }
        }
        if (!save.file.missing().empty()) {
            report.missing.push_back({save.source, save.label, save.file});
        }
        if (save.file.beyondLimits()) {
            report.refused.push_back({save.source, save.label, save.file});
        }
        // An empty target marks a group that cannot be written; it comes this far only to have its
        // missing images or its refusal reported.
        if (target.empty()) {
            continue;
        }
        if (pix::WriteResult result = save.file.write(session, target)) {
            report.written.push_back(target);
        } else {
            report.failed.push_back(std::move(result));
        }
    }
    return report;
}

}  // namespace iconexport
