#include "app/StartArguments.h"

#include <string_view>

namespace app {

std::optional<std::string> AttachedSearchFolder(const std::string& argument) {
    const std::string prefix = std::string(kSearchOption) + "=";
    if (argument.starts_with(prefix)) {
        return argument.substr(prefix.size());
    }
    return std::nullopt;
}

StartArguments ReadStartArguments(int argc, const char* const* argv) {
    StartArguments arguments;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string argument = argv[i];
        if (argument == "--") {
            if (!arguments.path && i + 1 < argc && argv[i + 1] != nullptr) {
                arguments.path = argv[i + 1];
            }
            break;
        }
        if (argument == kSearchOption) {
            if (i + 1 < argc && argv[i + 1] != nullptr) {
                arguments.searchFolder = argv[++i];
            }
            continue;
        }
        if (auto folder = AttachedSearchFolder(argument)) {
            arguments.searchFolder = *folder;
            continue;
        }
        if (!arguments.path) {
            arguments.path = argument;
        }
    }
    return arguments;
}

}  // namespace app
