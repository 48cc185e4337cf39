#include "export/GroupSaves.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "base/AtomicFile.h"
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
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '_';
        }
    }
    return base + "-" + safe;
}

std::vector<GroupSave> GroupSavesOfRows(const std::vector<icons::TFoundFile>& rows) {
    // The rows by file, in the order of each file's first row: each file's
    // groups are read once for all its rows.
    std::vector<std::string> paths;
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
        auto groups =
            icons::FileGroups::open(path, rows[fileRows.front()].Kind == icons::kCursorImageKind);
        if (!groups) {
            continue;
        }
        for (const icons::FileGroups::EntryPlace& place : groups->placesOfEntries(entries)) {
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
    std::set<std::string> taken;
    pix::WriteRun run;
    for (const GroupSave& save : saves) {
        std::string target;
        if (save.file.writable()) {
            target = destFolder + save.name + save.extension;
            for (int n = 2; !taken.insert(target).second; ++n) {
                target = destFolder + save.name + "_" + std::to_string(n) + save.extension;
            }
            if (!MayWrite(existing, target)) {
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
        if (target.empty()) {
            continue;
        }
        if (pix::WriteResult result = save.file.write(target)) {
            report.written.push_back(target);
        } else {
            report.failed.push_back(std::move(result));
        }
    }
    return report;
}

}  // namespace iconexport
