#include "fileops/RenameRule.h"

namespace fileops {

std::optional<std::string> RenamedPath(const std::string& oldPath, const std::string& typed) {
    if (typed.empty() || typed.find('/') != std::string::npos ||
        typed.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    const auto slash = oldPath.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : oldPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? oldPath : oldPath.substr(slash + 1);
    const auto point = name.find_last_of('.');
    const std::string extension = point == std::string::npos ? std::string() : name.substr(point);
    const std::string newName = typed + extension;
    if (newName == "." || newName == "..") {
        return std::nullopt;
    }
    return folder + newName;
}

}  // namespace fileops
