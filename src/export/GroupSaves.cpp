#include "export/GroupSaves.h"

#include <set>
#include <tuple>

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
    std::vector<GroupSave> saves;
    std::set<std::tuple<std::string, std::string, std::string>> seen;
    auto key = [](const std::string& path, const icons::SourceGroup& group) {
        return std::make_tuple(path, std::string(ExtensionOf(group.kind)), group.label);
    };
    for (const icons::TFoundFile& row : rows) {
        // Many rows name the same few groups: the files are built only for a
        // row that brings a group not seen yet.
        bool fresh = false;
        for (const icons::SourceGroup& group :
             icons::GroupsOfEntry(row.Path(), row.Number, row.Kind, /*withFiles=*/false)) {
            fresh = fresh || !seen.contains(key(row.Path(), group));
        }
        if (!fresh) {
            continue;
        }
        for (icons::SourceGroup& group :
             icons::GroupsOfEntry(row.Path(), row.Number, row.Kind, /*withFiles=*/true)) {
            if (seen.insert(key(row.Path(), group)).second) {
                saves.push_back(SaveOf(row.Path(), std::move(group)));
            }
        }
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
        if (!save.file.bytes.empty()) {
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
        if (!save.file.missing.empty()) {
            report.missing.push_back({save.source, save.label, save.file.missing});
        }
        if (target.empty()) {
            continue;
        }
        if (pix::WriteResult result = pix::WriteFileAtomically(target, save.file.bytes)) {
            report.written.push_back(target);
        } else {
            report.failed.push_back(std::move(result));
        }
    }
    return report;
}

}  // namespace iconexport
