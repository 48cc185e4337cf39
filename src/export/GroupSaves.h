#pragma once

// Saving whole icon and cursor groups: for the pane's selected rows, each
// group an image belongs to as one .ico or .cur file, named after the source
// file and the group. The command-line extractor saves every group of a file
// the same way.

#include <cstdint>
#include <optional>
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

// What one save of groups may write, all its files together: 64 times the
// bytes of the files the groups come from, and at least 32 MB. Each group's
// file is within twice its source already, but thousands of group names can
// share one directory, each written as a file of its own: without a bound on
// the whole, a module of half a megabyte writes tens of gigabytes. A real
// module's groups name each image about once, so its files together come near
// its own size, far below the budget; the least budget covers small files
// whose groups share their images.
inline constexpr uint64_t kGroupSaveBudgetFactor = 64;
inline constexpr uint64_t kLeastGroupSaveBudget = uint64_t{32} << 20;

// The budget of a save of groups from sources of that many bytes together.
uint64_t GroupSaveBudgetOf(uint64_t sourceBytes);

// A save that stopped at its budget: the budget, and the groups holding
// images that it did not write for that.
struct GroupSaveStop {
    uint64_t budget = 0;
    size_t groupsLeft = 0;
    // "beyond this save's limit of 33,554,432 bytes (64 times ...)".
    std::string reason(bool german = false) const;
};

// The bytes a save of groups may still write. The file of every writable
// group the save comes to is counted, written or not (an existing file kept,
// a target skipped), so that a save run again stops where it stopped before.
class GroupSaveBudget {
public:
    // The budget of a save of these groups, from the sizes of the distinct
    // files they come from.
    explicit GroupSaveBudget(const std::vector<GroupSave>& saves);

    uint64_t total() const { return total_; }
    // Whether the file fits what is left; when it does, it is counted.
    bool take(const icons::GroupFile& file);
    // The stop of the save at a file take() refused: the writable groups of
    // the save that were not taken.
    GroupSaveStop stop() const { return {total_, writable_ - taken_}; }

private:
    uint64_t total_ = 0;
    uint64_t used_ = 0;
    size_t writable_ = 0;
    size_t taken_ = 0;
};

// What writing the groups gave: the files written, the groups that name
// images their file lacks (those images left out) and those whose file would
// be beyond this program's limits (not written), the targets that could not be
// written, whether the save stopped at its budget, and whether the user
// stopped the save at an existing file.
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
    std::optional<GroupSaveStop> stopped;
    bool cancelled = false;
};

// Writes each group that holds an image to destFolder + name + extension,
// straight from its source's bytes; a name that an earlier group of the same
// save took gets "_2", "_3", ..., and a long name is cut (NumberedFileName)
// so that it fits with its number and extension. A group of no image at all
// is not written (its missing images are reported), nor one beyond the limits
// (reported). The first file that would take the save past its budget stops
// it: the files before stay, each whole, and no later group is written
// (reported). An existing file is replaced, after asking existing when given:
// a group whose target the user skips is not written (nor reported), and a
// cancel ends the save there.
GroupSaveReport WriteGroupSaves(const std::vector<GroupSave>& saves, const std::string& destFolder,
                                ExistingTargets* existing = nullptr);

}  // namespace iconexport
