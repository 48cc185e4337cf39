#pragma once

// Saving whole icon and cursor groups: for the pane's selected rows, each
// group an image belongs to as one .ico or .cur file, named after the source
// file and the group. The command-line extractor saves every group of a file
// the same way.

#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "export/ExistingTargets.h"
#include "icons/FoundIcon.h"
#include "icons/IconGroups.h"

namespace iconexport {

// One group to write.
struct GroupSave {
    std::string source;     // the file the group comes from
    std::string label;      // the group's identifier or name; empty for a whole file
    std::string name;       // the target's file name without extension
    std::string extension;  // ".ico" or ".cur"
    icons::GroupFile file;
};

// The target name of a group: the source's base name (its file name without
// its last four characters), "-" and the group's label, with path separators
// and control characters in the label replaced by "_"; a whole file's group
// has the base name alone.
std::string GroupFileName(const std::string& sourcePath, const std::string& label);

// The groups that the rows' images belong to, each once, in the order of the
// rows and, within a row, of the module's groups.
std::vector<GroupSave> GroupSavesOfRows(const std::vector<icons::TFoundFile>& rows);

// Every group of a file.
std::vector<GroupSave> GroupSavesOfFile(const std::string& path);

// What writing the groups gave: the files written, the groups that name
// images their file lacks (those images left out) and those whose file would
// be beyond this program's limits (not written), the targets that could not be
// written, and whether the user stopped the save at an existing file.
struct GroupSaveReport {
    std::vector<std::string> written;
    struct Group {
        std::string source;
        std::string label;
        icons::GroupFile file;  // its missing() and refusal()
    };
    std::vector<Group> missing;
    std::vector<Group> refused;
    std::vector<pix::WriteResult> failed;  // the targets not written, and why
    bool cancelled = false;
};

// Writes each group that holds an image to destFolder + name + extension,
// straight from its source's bytes; a name that an earlier group of the same
// save took gets "_2", "_3", ... A group of no image at all is not written
// (its missing images are reported), nor one beyond the limits (reported).
// An existing file is replaced, after asking existing when given: a group
// whose target the user skips is not written (nor reported), and a cancel
// ends the save there.
GroupSaveReport WriteGroupSaves(const std::vector<GroupSave>& saves, const std::string& destFolder,
                                ExistingTargets* existing = nullptr);

}  // namespace iconexport
