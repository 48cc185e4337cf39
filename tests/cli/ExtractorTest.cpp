// The command-line extractor, run as a program.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestFiles.h"

namespace {

std::string FixtureModule(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name + "-x86_64.dll";
}

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs the extractor with arguments (already quoted for the shell); stderr is
// discarded.
Outcome Extract(const std::string& arguments) {
    std::string command = std::string(EXTRACTOR) + " " + arguments + " 2>/dev/null";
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

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

TEST(Extractor, ListsEntriesAndCaptionsAcrossFiles) {
    std::string images = FixtureModule("images");
    std::string lastbad = FixtureModule("lastbad");
    Outcome run = Extract("--list " + Quoted(images) + " " + Quoted(lastbad));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, images + "|1|0|4|16|16|0\timages-x86_64-1(16-4)\n" + images +
                           "|2|0|8|32|32|1\timages-x86_64-2(32-8)\n" + images +
                           "|3|0|32|48|48|2\timages-x86_64-3(48-32)\n" + images +
                           "|4|0|1|32|32|3\timages-x86_64-4(32-1)\n" + images +
                           "|5|0|32|256|256|4\timages-x86_64-5(256-32)\n" + images +
                           "|-25536|0|24|16|16|5\timages-x86_64--25536(16-24)\n" + lastbad +
                           "|1|0|4|16|16|6\tlastbad-x86_64-1(16-4)\n" + lastbad +
                           "|0|1|256|32|32|7\tlastbad-x86_64-0(32-256)\n");
}

TEST(Extractor, ExitStatusTellsWhetherEveryFileGaveIcons) {
    pixtest::ScratchDir dir;
    std::vector<uint8_t> text = {'x'};
    std::string plain = dir.write("a.txt", text);
    EXPECT_EQ(Extract("--list " + Quoted(FixtureModule("noicons"))).status, 1);
    EXPECT_EQ(Extract("--list " + Quoted(plain) + " " + Quoted(FixtureModule("images"))).status, 1);
    EXPECT_EQ(Extract("--list " + Quoted(dir.file("missing.dll"))).status, 1);
    EXPECT_EQ(Extract("").status, 2);
    EXPECT_EQ(Extract("-f gif x").status, 2);
    EXPECT_EQ(Extract("-b red x").status, 2);
    EXPECT_EQ(Extract("--bogus x").status, 2);
    EXPECT_EQ(Extract("--help").status, 0);
    EXPECT_EQ(Extract("--version").status, 0);
}

TEST(Extractor, SavesEachFormatNamedByCaption) {
    pixtest::ScratchDir dir;
    std::string out = dir.file("out/deeper");
    ASSERT_EQ(Extract("-o " + Quoted(out) + " " + Quoted(FixtureModule("lastbad"))).status, 0);
    EXPECT_EQ(pixtest::ReadFileBytes(out + "/lastbad-x86_64-0(32-256).ico").size(), 766u);
    EXPECT_GT(pixtest::ReadFileBytes(out + "/lastbad-x86_64-1(16-4).ico").size(), 22u);

    ASSERT_EQ(Extract("-f bmp -b ff0000 -o " + Quoted(out) + " " + Quoted(FixtureModule("images")))
                  .status,
              0);
    auto bmp = pixtest::ReadFileBytes(out + "/images-x86_64-3(48-32).bmp");
    ASSERT_GT(bmp.size(), 58u);
    EXPECT_EQ(bmp[18], 48);   // own size
    EXPECT_EQ(bmp[56], 255);  // bottom-left pixel is transparent: red background

    ASSERT_EQ(Extract("-f jpg -o " + Quoted(out) + " " + Quoted(FixtureModule("images"))).status,
              0);
    auto jpg = pixtest::ReadFileBytes(out + "/images-x86_64-5(256-32).jpg");
    ASSERT_GT(jpg.size(), 4u);
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
}

// "|" is legal in a file name here; the entry line still reads back whole.
TEST(Extractor, ListsAndSavesAFileWhoseNameHoldsBars) {
    pixtest::ScratchDir dir;
    std::string module = dir.file("a|1|0|b.dll");
    std::filesystem::copy_file(FixtureModule("images"), module);
    Outcome list = Extract("--list " + Quoted(module));
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), module + "|1|0|4|16|16|0\ta|1|0|b-1(16-4)");

    std::string out = dir.file("out");
    ASSERT_EQ(Extract("-o " + Quoted(out) + " " + Quoted(module)).status, 0);
    EXPECT_GT(pixtest::ReadFileBytes(out + "/a|1|0|b-1(16-4).ico").size(), 22u);
    EXPECT_GT(pixtest::ReadFileBytes(out + "/a|1|0|b-5(256-32).ico").size(), 22u);
}

TEST(Extractor, KeepsExistingFilesUnlessForced) {
    pixtest::ScratchDir dir;
    std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
    std::string existing = dir.write("lastbad-x86_64-1(16-4).ico", mine);
    std::string args = "-o " + Quoted(dir.path()) + " " + Quoted(FixtureModule("lastbad"));
    EXPECT_EQ(Extract(args).status, 0);
    EXPECT_EQ(pixtest::ReadFileBytes(existing), mine);
    EXPECT_EQ(Extract("--force " + args).status, 0);
    EXPECT_NE(pixtest::ReadFileBytes(existing), mine);
}

}  // namespace
