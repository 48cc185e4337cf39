/*
 * Decides whether a save may write a target, asking only about existing regular files and
 * remembering a "replace all" or a cancel for the targets that follow.
 */
#include "export/ExistingTargets.h"

#include <filesystem>
#include <system_error>

namespace iconexport {

bool ExistingTargets::mayWrite(const std::string& target) {
    if (cancelled_) {
        return false;
    }
    std::error_code ignored;
    // Links are not followed, and a failed lookup counts as no regular file, so neither brings a
    // question.
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, ignored);
    if (!std::filesystem::is_regular_file(status) || replaceAll_ || !ask_) {
        return true;
    }
    switch (ask_(target)) {
        case ReplaceAnswer::ReplaceAll:
            replaceAll_ = true;
            return true;
        case ReplaceAnswer::Replace:
            return true;
        case ReplaceAnswer::Skip:
            return false;
        case ReplaceAnswer::Cancel:
            break;
    }
    cancelled_ = true;
    return false;
}

bool MayWrite(ExistingTargets* existing, const std::string& target) {
    return existing == nullptr || existing->mayWrite(target);
}

}  // namespace iconexport
