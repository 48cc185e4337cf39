// The program's own arguments among those Qt leaves: the folder to search and
// the path to open.

#include <gtest/gtest.h>

#include <vector>

#include "app/StartArguments.h"

namespace {

// The table lists only the words after the program name. An absent optional means nothing was
// found for it, so "--search" with no word after it gives neither a folder nor a path.
TEST(StartArguments, SearchFolderAndPath) {
    struct Case {
        std::vector<const char*> arguments;
        std::optional<std::string> path;
        std::optional<std::string> search;
    };
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt},
        {{"/usr/lib"}, "/usr/lib", std::nullopt},
        {{"--search", "/usr/lib"}, std::nullopt, "/usr/lib"},
        {{"--search=/opt/my apps"}, std::nullopt, "/opt/my apps"},
        {{"--search", "/a", "/b"}, "/b", "/a"},
        {{"--", "--search"}, "--search", std::nullopt},
        {{"--search", "--", "x"}, "x", "--"},  // the option takes the next word
        {{"--search"}, std::nullopt, std::nullopt},
        {{"--searching"}, "--searching", std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"pixmarrow"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // The array ends in a null pointer as main receives it, and the count passed leaves that
        // null out: "--search", "/a", "/b" makes five entries and a count of four.
        argv.push_back(nullptr);
        app::StartArguments read =
            app::ReadStartArguments(static_cast<int>(argv.size()) - 1, argv.data());
        EXPECT_EQ(read.path, c.path) << c.arguments.size();
        EXPECT_EQ(read.searchFolder, c.search) << c.arguments.size();
    }
}

}  // namespace
