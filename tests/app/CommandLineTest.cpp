// The program's own options, answered before any window system is needed.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the program without a display; its stderr goes along with stdout.
Outcome RunProgram(const std::string& arguments) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                          std::string(PIXMARROW) + " " + arguments + " 2>&1";
    Outcome result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.out.append(buffer.data(), n);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(CommandLine, HelpVersionAndUnknownOptionsNeedNoDisplay) {
    Outcome version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pixmarrow ", 0), 0u) << version.out;
    Outcome help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: pixmarrow"), std::string::npos);
    for (const char* wrong : {"--bogus", "-x /tmp", "/tmp --frobnicate"}) {
        Outcome refused = RunProgram(wrong);
        EXPECT_EQ(refused.status, 2) << wrong;
        EXPECT_NE(refused.out.find("unknown option"), std::string::npos) << refused.out;
    }
}

}  // namespace
