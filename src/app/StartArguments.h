#pragma once

// The program's own arguments among what Qt left of the command line: the
// folder to search ("--search FOLDER" or "--search=FOLDER") and the path to
// open (the first other argument, or the one after "--"). Plain C++.

#include <optional>
#include <string>

namespace app {

struct StartArguments {
    std::optional<std::string> path{};
    std::optional<std::string> searchFolder{};
};

StartArguments ReadStartArguments(int argc, const char* const* argv);

// The search option at argv[i], the one place that knows its spellings:
// "--search FOLDER" takes two arguments, "--search=FOLDER" one; a "--search"
// with nothing after it takes one and has no folder. nullopt when argv[i] is
// not the option. The start checks the command line with it before Qt sees
// it, ReadStartArguments reads what Qt left.
struct SearchOption {
    std::optional<std::string> folder;
    int taken = 1;
};
std::optional<SearchOption> ReadSearchOption(int argc, const char* const* argv, int i);

}  // namespace app
