// The manual pages list the options --help lists, no more and no fewer, so
// that an option added to one is not forgotten in the other.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

using Names = std::set<std::string>;

// The options the help text defines: its lines that start, after two or six
// spaces, with an option ("  -l, --list", "      --groups", "  --").
Names HelpOptions(const std::string& program) {
    pixtest::CommandOutput help = pixtest::RunShellCommand("'" + program + "' --help");
    EXPECT_EQ(help.status, 0) << program;
    static const std::regex kLine(R"(^ {2}(?: {4})?(--?[A-Za-z0-9-]*)(?:, (--[A-Za-z0-9-]+))?)");
    Names names;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, kLine)) {
            for (size_t i = 1; i < match.size(); ++i) {
                if (match[i].matched) {
                    names.insert(match[i].str());
                }
            }
        }
    }
    return names;
}

// The options the manual page defines: the tags of the paragraphs in its
// OPTIONS section (the line after each .TP), with "\-" read as "-".
Names ManualOptions(const std::string& page) {
    std::ifstream in(std::string(MAN_DIR) + "/" + page);
    EXPECT_TRUE(in) << page;
    static const std::regex kOption(R"((?:^|[\s"])(--?[A-Za-z0-9][A-Za-z0-9-]*|--)(?=[\s"]|$))");
    Names names;
    bool inOptions = false;
    bool tag = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH")) {
            inOptions = line == ".SH OPTIONS";
            continue;
        }
        if (!inOptions) {
            continue;
        }
        if (line == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) {
            continue;
        }
        tag = false;
        const std::string text = std::regex_replace(line, std::regex(R"(\\-)"), "-");
        for (std::sregex_iterator it(text.begin(), text.end(), kOption), end; it != end; ++it) {
            names.insert((*it)[1].str());
        }
    }
    return names;
}

std::string Listed(const Names& names) {
    std::string text;
    for (const std::string& name : names) {
        text += " " + name;
    }
    return text;
}

TEST(ManualPage, NamesTheOptionsOfHelp) {
    struct Case {
        const char* program;
        const char* page;
    };
    std::vector<Case> cases = {{EXTRACTOR, "pixmarrow-extract.1.in"},
                               {THUMBNAILER, "pixmarrow-thumbnailer.1.in"}};
#ifdef PIXMARROW
    cases.push_back({PIXMARROW, "pixmarrow.1.in"});
#endif
    for (const Case& c : cases) {
        const Names help = HelpOptions(c.program);
        const Names manual = ManualOptions(c.page);
        EXPECT_GE(help.size(), 3u) << c.program;
        EXPECT_EQ(Listed(help), Listed(manual)) << c.page;
    }
}

}  // namespace
