#include "cli/FolderWalk.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/Messages.h"

namespace cli {

namespace {

// Adds every file below the folder, sorted by name within each folder. Symbolic
// links to folders are not followed, so no link can lead the walk in a
// circle; links to files are taken. A folder that cannot be listed is reported
// and skipped; false then.
bool AddFolderFiles(const std::filesystem::path& folder, std::vector<std::string>& files) {
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error) {
        Complain(folder.string(), ReasonOf(error.value()));
        return false;
    }
    std::vector<std::filesystem::directory_entry> entries;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        entries.push_back(*it);
    }
    if (error) {
        Complain(folder.string(), ReasonOf(error.value()));
        return false;
    }
    std::sort(entries.begin(), entries.end());
    bool ok = true;
    for (const auto& entry : entries) {
        std::error_code typeError;
        if (entry.is_symlink(typeError)) {
            if (!entry.is_directory(typeError)) {
                files.push_back(entry.path().string());
            }
        } else if (entry.is_directory(typeError)) {
            ok = AddFolderFiles(entry.path(), files) && ok;
        } else if (entry.is_regular_file(typeError)) {
            files.push_back(entry.path().string());
        }
    }
    return ok;
}

}  // namespace

std::vector<std::string> FilesToProcess(const Options& options, bool& allOk) {
    if (!options.recursive) {
        return options.files;
    }
    std::vector<std::string> files;
    for (const std::string& argument : options.files) {
        std::error_code error;
        if (std::filesystem::is_directory(argument, error)) {
            allOk = AddFolderFiles(argument, files) && allOk;
        } else {
            files.push_back(argument);
        }
    }
    return files;
}

}  // namespace cli
