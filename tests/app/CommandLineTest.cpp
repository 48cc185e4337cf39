// The program's own options, answered before any window system is needed.

#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"

namespace {

// Runs the program without a display; its stderr goes along with stdout.
pixtest::CommandOutput RunProgram(const std::string& arguments) {
    return pixtest::RunShellCommand("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb " +
                                    std::string(PIXMARROW) + " " + arguments + " 2>&1");
}

TEST(CommandLine, HelpVersionAndUnknownOptionsNeedNoDisplay) {
    pixtest::CommandOutput version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pixmarrow ", 0), 0u) << version.out;
    pixtest::CommandOutput help = RunProgram("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: pixmarrow"), std::string::npos);
    EXPECT_NE(help.out.find("--search FOLDER"), std::string::npos);
    pixtest::CommandOutput noFolder = RunProgram("--search");
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_NE(noFolder.out.find("'--search' needs a folder"), std::string::npos) << noFolder.out;
    // Long options are taken under their whole names only, as pixmarrow-extract
    // takes its own.
    for (const char* wrong : {"--bogus", "-x /tmp", "/tmp --frobnicate", "--sear /tmp", "--hel"}) {
        pixtest::CommandOutput refused = RunProgram(wrong);
        EXPECT_EQ(refused.status, 2) << wrong;
        EXPECT_NE(refused.out.find("unknown option"), std::string::npos) << refused.out;
    }
    pixtest::CommandOutput valued = RunProgram("--help=yes");
    EXPECT_EQ(valued.status, 2);
    EXPECT_NE(valued.out.find("option '--help' takes no value"), std::string::npos) << valued.out;
}

// Without a display the program does not start, says why and where to turn,
// and exits with 1 instead of aborting inside Qt.
TEST(CommandLine, NoDisplayIsReportedBeforeQtStarts) {
    pixtest::ScratchDir dir;
    pixtest::CommandOutput run = pixtest::RunShellCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET "
        "-u QT_QPA_PLATFORM " +
        std::string(PIXMARROW) + " '" + dir.path() + "' 2>&1");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("no display"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("pixmarrow-extract"), std::string::npos) << run.out;
}

}  // namespace
