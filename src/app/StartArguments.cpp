/*
 * Walks the command line once from argv[1], asking at each position whether the search option
 * stands there and otherwise treating the argument as the path. The first path wins, while a later
 * search folder replaces an earlier one.
 */
#include "app/StartArguments.h"

#include <string_view>
#include <utility>

namespace app {

namespace {

constexpr std::string_view kSearchOption = "--search";

}  // namespace

std::optional<SearchOption> ReadSearchOption(int argc, const char* const* argv, int i) {
    if (i < 0 || i >= argc || argv[i] == nullptr) {
        return std::nullopt;
    }
    const std::string_view argument = argv[i];
    if (argument == kSearchOption) {
        // The next argument is taken whatever it looks like, so "--search --" searches a folder
        // named "--".
        if (i + 1 < argc && argv[i + 1] != nullptr) {
            return SearchOption{argv[i + 1], 2};
        }
        return SearchOption{std::nullopt, 1};
    }
    // The exact match has returned above, so a character follows the prefix here and the index
    // stays in range.
    if (argument.starts_with(kSearchOption) && argument[kSearchOption.size()] == '=') {
        return SearchOption{std::string(argument.substr(kSearchOption.size() + 1)), 1};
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
        if (auto search = ReadSearchOption(argc, argv, i)) {
            if (search->folder) {
                arguments.searchFolder = std::move(search->folder);
            }
            // The loop's ++i covers one argument: with "--search /a" at 1, i becomes 2, then 3.
            i += search->taken - 1;
            continue;
        }
        if (!arguments.path) {
            arguments.path = argument;
        }
    }
    return arguments;
}

}  // namespace app
