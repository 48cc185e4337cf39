#pragma once

// The program's own arguments among what Qt left of the command line: the
// folder to search ("--search FOLDER" or "--search=FOLDER") and the path to
// open (the first other argument, or the one after "--"). Plain C++.

#include <optional>
#include <string>

namespace app {

struct StartArguments {
    std::optional<std::string> path;
    std::optional<std::string> searchFolder;
};

StartArguments ReadStartArguments(int argc, const char* const* argv);

// The option's name, and whether an argument is it with its value attached:
// "--search=FOLDER" gives FOLDER.
inline constexpr const char* kSearchOption = "--search";
std::optional<std::string> AttachedSearchFolder(const std::string& argument);

}  // namespace app
