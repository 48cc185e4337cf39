// The command-line extractor, run as a program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/CraftedFiles.h"
#include "support/ImageBlocks.h"
#include "support/Privileges.h"
#include "support/TestFiles.h"

namespace {

std::string FixtureModule(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name + "-x86_64.dll";
}

// Runs the extractor with arguments (already quoted for the shell); stderr is
// discarded.
pixtest::CommandOutput Extract(const std::string& arguments) {
    return pixtest::RunShellCommand(std::string(EXTRACTOR) + " " + arguments + " 2>/dev/null");
}

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(FILE* file) {
    std::string text;
    std::rewind(file);
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        text.append(buffer.data(), n);
    }
    return text;
}

// Runs the extractor with these arguments (no shell between), its output and
// messages caught. checkAccess: file permissions bind the extractor even when
// the tests run as root, which can otherwise read every file.
RunResult RunExtractor(const std::vector<std::string>& arguments, bool checkAccess = false) {
    RunResult result;
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::fileno(out), 1);
        ::dup2(::fileno(err), 2);
        if (checkAccess && !pixtest::DropFileAccessOverridesForGood()) {
            ::_exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(EXTRACTOR)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(EXTRACTOR, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return result;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// An icon file's header and one directory entry, made to look as large as
// size by a hole: refused by size alone, it takes no room on the disk.
std::string WriteSparseIconFile(const std::string& path, off_t size) {
    std::vector<uint8_t> head = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    head.resize(22, 0);
    pixtest::WriteFileBytes(path, head);
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
}

TEST(Extractor, ListsEntriesAndCaptionsAcrossFiles) {
    std::string images = FixtureModule("images");
    std::string lastbad = FixtureModule("lastbad");
    pixtest::CommandOutput run = Extract("--list " + Quoted(images) + " " + Quoted(lastbad));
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

    // PNG: an image stored as PNG as stored, any other as RGBA at its own size.
    ASSERT_EQ(Extract("-f png -o " + Quoted(out) + " " + Quoted(FixtureModule("images"))).status,
              0);
    EXPECT_EQ(pixtest::ReadFileBytes(out + "/images-x86_64-5(256-32).png"),
              pixtest::ReadFileBytes(std::string(ICON_FIXTURE_DIR) + "/png256.bin"));
    auto png = pixtest::ReadFileBytes(out + "/images-x86_64-1(16-4).png");
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[19], 16);  // IHDR width
    EXPECT_EQ(png[25], 6);   // colour type RGBA
}

// "|" is legal in a file name here; the entry line still reads back whole.
TEST(Extractor, ListsAndSavesAFileWhoseNameHoldsBars) {
    pixtest::ScratchDir dir;
    std::string module = dir.file("a|1|0|b.dll");
    std::filesystem::copy_file(FixtureModule("images"), module);
    pixtest::CommandOutput list = Extract("--list " + Quoted(module));
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), module + "|1|0|4|16|16|0\ta|1|0|b-1(16-4)");

    std::string out = dir.file("out");
    ASSERT_EQ(Extract("-o " + Quoted(out) + " " + Quoted(module)).status, 0);
    EXPECT_GT(pixtest::ReadFileBytes(out + "/a|1|0|b-1(16-4).ico").size(), 22u);
    EXPECT_GT(pixtest::ReadFileBytes(out + "/a|1|0|b-5(256-32).ico").size(), 22u);
}

TEST(Extractor, KeepsExistingFilesUnlessForced) {
    for (const char* format : {"ico", "png", "bmp"}) {
        pixtest::ScratchDir dir;
        std::vector<uint8_t> mine = {'m', 'i', 'n', 'e'};
        std::string existing = dir.write("lastbad-x86_64-1(16-4)." + std::string(format), mine);
        std::string args = "-f " + std::string(format) + " -o " + Quoted(dir.path()) + " " +
                           Quoted(FixtureModule("lastbad"));
        pixtest::CommandOutput kept =
            pixtest::RunShellCommand(std::string(EXTRACTOR) + " " + args + " 2>&1");
        EXPECT_EQ(kept.status, 0) << format;
        EXPECT_NE(kept.out.find("exists, kept"), std::string::npos) << format << kept.out;
        EXPECT_EQ(pixtest::ReadFileBytes(existing), mine) << format;
        EXPECT_EQ(Extract("--force " + args).status, 0) << format;
        EXPECT_NE(pixtest::ReadFileBytes(existing), mine) << format;
    }
}

// --sync flushes the files it wrote; what it writes is what a run without it
// writes.
TEST(Extractor, SyncWritesTheSameFiles) {
    pixtest::ScratchDir dir;
    const std::string input = Quoted(FixtureModule("images"));
    ASSERT_EQ(Extract("-f png -o " + Quoted(dir.file("plain")) + " " + input).status, 0);
    ASSERT_EQ(Extract("--sync -f png -o " + Quoted(dir.file("synced")) + " " + input).status, 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("plain"))) {
        const std::string name = entry.path().filename().string();
        names.push_back(name);
        EXPECT_EQ(pixtest::ReadFileBytes(dir.file("synced/" + name)),
                  pixtest::ReadFileBytes(entry.path().string()))
            << name;
    }
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("synced")),
                            std::filesystem::directory_iterator()),
              6);
}

// An icon file gives one file per image, each holding just that image; the
// whole file is not copied once per image.
TEST(Extractor, EachImageOfAnIconFileIsSavedAlone) {
    pixtest::ScratchDir dir;
    const std::string source = std::string(ICON_FIXTURE_DIR) + "/three.ico";
    const std::vector<uint8_t> file = pixtest::ReadFileBytes(source);
    ASSERT_EQ(U16At(file, 4), 3);
    RunResult run = RunExtractor({"-o", dir.path(), source});
    ASSERT_EQ(run.status, 0) << run.err;
    size_t written = 0;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> image =
            pixtest::ReadFileBytes(dir.path() + "/" +
                                   (i == 0   ? "three-0(16-4).ico"
                                    : i == 1 ? "three-1(32-8).ico"
                                             : "three-2(48-32).ico"));
        ASSERT_GE(image.size(), 22u) << i;
        EXPECT_EQ(U16At(image, 4), 1) << i;
        // The image's block, as long as the source's directory says.
        EXPECT_EQ(image.size() - 22, file[6 + 16 * i + 8] | (file[6 + 16 * i + 9] << 8)) << i;
        written += image.size();
    }
    EXPECT_EQ(written, file.size() - 6 - 3 * 16 + 3 * 22);
}

// Icon files beyond the size limit are refused by name and reason, in both
// the list and the save, and nothing is written for them.
TEST(Extractor, IconFilesLargerThanTheLimitAreRefused) {
    pixtest::ScratchDir dir;
    const std::string huge = WriteSparseIconFile(dir.file("huge.ico"), off_t{65} << 20);
    const std::string fits = WriteSparseIconFile(dir.file("fits.ico"), off_t{1} << 20);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--list", huge}, {"-o", dir.file("out"), huge}}) {
        RunResult run = RunExtractor(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(huge + ": icon file larger than 64 MB"), std::string::npos)
            << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
    // A file below the limit is read; this one holds no readable image.
    RunResult below = RunExtractor({"--list", fits});
    EXPECT_EQ(below.err.find("64 MB"), std::string::npos) << below.err;
}

// Two inputs of the same name: both are kept, the later with a suffix, and
// the collision is reported.
TEST(Extractor, InputsGivingTheSameNameAreBothKept) {
    pixtest::ScratchDir dir;
    std::filesystem::create_directories(dir.file("a"));
    std::filesystem::create_directories(dir.file("b"));
    std::filesystem::copy_file(FixtureModule("lastbad"), dir.file("a/x.dll"));
    std::filesystem::copy_file(FixtureModule("images"), dir.file("b/x.dll"));
    const std::string out = dir.file("out");
    RunResult run = RunExtractor({"-o", out, dir.file("a/x.dll"), dir.file("b/x.dll")});
    EXPECT_EQ(run.status, 0);
    const auto first = pixtest::ReadFileBytes(out + "/x-1(16-4).ico");
    const auto second = pixtest::ReadFileBytes(out + "/x-1(16-4)_2.ico");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(std::filesystem::exists(out + "/x-0(32-256).ico"));  // a/x.dll only
    EXPECT_TRUE(std::filesystem::exists(out + "/x-2(32-8).ico"));    // b/x.dll only
    EXPECT_NE(run.err.find(dir.file("b/x.dll") + ": gives the name " + out + "/x-1(16-4).ico"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("saved as " + out + "/x-1(16-4)_2.ico"), std::string::npos);

    // A second run keeps what the first wrote, under the same names.
    RunResult again = RunExtractor({"-o", out, dir.file("a/x.dll"), dir.file("b/x.dll")});
    EXPECT_EQ(pixtest::ReadFileBytes(out + "/x-1(16-4)_2.ico"), second);
    EXPECT_FALSE(std::filesystem::exists(out + "/x-1(16-4)_3.ico"));
}

// A name holding a line break, a tab or a backslash cannot forge lines.
TEST(Extractor, ListEscapesControlCharactersInPaths) {
    pixtest::ScratchDir dir;
    const std::string name = "evil\nforged\tx\\y";
    std::filesystem::copy_file(FixtureModule("lastbad"), dir.file(name + ".dll"));
    RunResult run = RunExtractor({"--list", dir.file(name + ".dll")});
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const std::string escaped = "evil\\nforged\\tx\\\\y";
    EXPECT_EQ(lines[0], dir.path() + "/" + escaped + ".dll|1|0|4|16|16|0\t" + escaped + "-1(16-4)");
}

// A file or a folder that may not be read says so, for root too.
TEST(Extractor, UnreadableFilesAndFoldersArePermissionDenied) {
    pixtest::ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directories(dir.file("closed"));
    std::filesystem::copy_file(FixtureModule("lastbad"), dir.file("open.dll"));
    std::filesystem::copy_file(FixtureModule("lastbad"), dir.file("locked.dll"));
    std::filesystem::copy_file(FixtureModule("lastbad"), dir.file("closed/inside.dll"));
    ::chmod(dir.file("open.dll").c_str(), 0644);
    ::chmod(dir.file("locked.dll").c_str(), 0);
    ::chmod(dir.file("closed").c_str(), 0);

    RunResult control = RunExtractor({"--list", dir.file("open.dll")}, true);
    EXPECT_EQ(control.status, 0) << control.err;
    for (const std::string& path : {dir.file("locked.dll"), dir.file("closed/inside.dll")}) {
        RunResult run = RunExtractor({"--list", path}, true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "pixmarrow-extract: " + path + ": permission denied\n");
    }
    RunResult missing = RunExtractor({"--list", dir.file("gone.dll")}, true);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos);
    ::chmod(dir.file("closed").c_str(), 0755);
}

TEST(Extractor, ShortOptionsBundleAndDoubleDashEndsOptions) {
    pixtest::ScratchDir dir;
    std::filesystem::copy_file(FixtureModule("images"), dir.file("-l"));
    RunResult longForm = RunExtractor({"--list", FixtureModule("images")});
    ASSERT_EQ(longForm.status, 0);
    EXPECT_EQ(RunExtractor({"-l", FixtureModule("images")}).out, longForm.out);

    // "-l" after -- is a file name; "-vx" bundles two options.
    std::string out = dir.file("out");
    RunResult run = RunExtractor({"-vxo", out, "--", dir.file("-l")});
    ASSERT_EQ(run.status, 0) << run.err;
    // -v: one line per file written, each of which exists.
    std::vector<std::string> written = Lines(run.out);
    ASSERT_FALSE(written.empty());
    for (const std::string& file : written) {
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
    EXPECT_EQ(written.size(),
              static_cast<size_t>(std::distance(std::filesystem::directory_iterator(out),
                                                std::filesystem::directory_iterator())));

    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"-lz", "x"}, {"-o"}, {"--format=gif", "x"}, {"--lisst", "x"}}) {
        RunResult refused = RunExtractor(wrong);
        EXPECT_EQ(refused.status, 2) << wrong[0];
        EXPECT_NE(refused.err.find("--help"), std::string::npos);
    }
    RunResult version = RunExtractor({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("pixmarrow-extract ", 0), 0u);
}

// Long options are taken under their whole names only, as pixmarrow takes its own.
TEST(Extractor, OptionMistakesAreNamed) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{
             {{"--list=yes", "x"}, "option '--list' takes no value"},
             {{"--groups=", "x"}, "option '--groups' takes no value"},
             {{"--lis", "x"}, "unknown option '--lis'"},
             {{"--out", "d", "x"}, "unknown option '--out'"},
             {{"--output"}, "option '--output' needs a value"},
             {{"-lz", "x"}, "unknown option '-z'"},
         }) {
        RunResult refused = RunExtractor(c.arguments);
        EXPECT_EQ(refused.status, 2) << c.arguments[0];
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
    }
    // A value apart from its option may look like a long option.
    pixtest::ScratchDir dir;
    RunResult odd = RunExtractor({"-o", dir.file("--lis"), FixtureModule("images")});
    EXPECT_EQ(odd.status, 0) << odd.err;
}

// Output that cannot be written fails the run with the reason, to the last
// buffered byte.
TEST(Extractor, OutputThatCannotBeWrittenFailsLoudly) {
    pixtest::ScratchDir dir;
    const std::string images = Quoted(FixtureModule("images"));
    for (const std::string& arguments :
         {"-l " + images, "-l --groups " + Quoted(FixtureModule("groups")),
          "-v -o " + Quoted(dir.file("out")) + " " + images, std::string("--version"),
          std::string("--help")}) {
        pixtest::CommandOutput run =
            pixtest::RunShellCommand(std::string(EXTRACTOR) + " " + arguments + " 2>&1 >/dev/full");
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_NE(run.out.find("pixmarrow-extract: write error: No space left on device"),
                  std::string::npos)
            << arguments << ": " << run.out;
    }
}

TEST(Extractor, QuietLeavesOutNoticesButNotErrors) {
    pixtest::ScratchDir dir;
    std::string out = dir.file("out");
    ASSERT_EQ(RunExtractor({"-o", out, FixtureModule("images")}).status, 0);
    // Second run: every file exists and is kept, which is a notice.
    RunResult normal = RunExtractor({"-o", out, FixtureModule("images")});
    EXPECT_NE(normal.err.find("exists, kept"), std::string::npos);
    RunResult quiet = RunExtractor({"-q", "-o", out, FixtureModule("images")});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    RunResult failing = RunExtractor({"-q", "-l", FixtureModule("noicons")});
    EXPECT_EQ(failing.status, 1);
    EXPECT_NE(failing.err, "");
}

TEST(Extractor, RecursiveWalksFoldersWithoutFollowingLinkLoops) {
    pixtest::ScratchDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directories(dir.file("top/sub/deeper"));
    std::filesystem::create_directories(dir.file("top/closed"));
    std::filesystem::copy_file(FixtureModule("images"), dir.file("top/a.dll"));
    std::filesystem::copy_file(FixtureModule("lastbad"), dir.file("top/sub/deeper/b.dll"));
    std::filesystem::copy_file(FixtureModule("lastbad"), dir.file("top/closed/c.dll"));
    std::filesystem::create_directory_symlink("../..", dir.file("top/sub/deeper/loop"));
    std::filesystem::create_symlink("../a.dll", dir.file("top/sub/link.dll"));
    ::chmod(dir.file("top/closed").c_str(), 0);

    RunResult run = RunExtractor({"-lr", dir.file("top")}, true);
    ::chmod(dir.file("top/closed").c_str(), 0755);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pixmarrow-extract: " + dir.file("top/closed") + ": permission denied\n");
    // Each file once in name order (the link to a file counts as a file); the
    // link back up is not followed. Progress lines never reach a file.
    std::vector<std::string> files;
    for (const std::string& line : Lines(run.out)) {
        std::string file = line.substr(0, line.find('|'));
        if (files.empty() || files.back() != file) {
            files.push_back(file);
        }
    }
    EXPECT_EQ(files,
              (std::vector<std::string>{dir.file("top/a.dll"), dir.file("top/sub/deeper/b.dll"),
                                        dir.file("top/sub/link.dll")}));

    // Without -r a folder is no file.
    EXPECT_EQ(RunExtractor({"-l", dir.file("top")}).status, 1);
}

}  // namespace

namespace {

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

// --groups: one file per group, each the group whole; a group naming a missing
// image is saved without it and that is said. An icon or cursor file is one
// group.
TEST(Extractor, GroupsAreSavedWholeOneFileEach) {
    pixtest::ScratchDir dir;
    RunResult run =
        RunExtractor({"--groups", "-o", dir.path(), FixtureModule("groups"),
                      FixtureModule("cursors"), Fixture("arrow.cur"), Fixture("three.ico")});
    EXPECT_EQ(run.status, 0) << run.err;
    struct Case {
        std::string written;
        std::string source;
    };
    const Case cases[] = {
        {"groups-x86_64-1.ico", "sizes.ico"},
        {"groups-x86_64-MAINICON.ico", "two.ico"},
        {"cursors-x86_64-1.cur", "arrow.cur"},
        {"arrow.cur", "arrow.cur"},
        {"three.ico", "three.ico"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixtest::ReadFileBytes(dir.file(c.written)),
                  pixtest::ReadFileBytes(Fixture(c.source)))
            << c.written;
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("groups-x86_64-7.ico")));
    EXPECT_NE(run.err.find("groups-x86_64-7 names missing images, left out: 999"),
              std::string::npos)
        << run.err;

    RunResult list = RunExtractor({"--groups", "--list", FixtureModule("groups")});
    EXPECT_EQ(list.out,
              "groups-x86_64-MAINICON.ico\t2\ngroups-x86_64-1.ico\t4\ngroups-x86_64-7.ico\t1\n");
    EXPECT_EQ(RunExtractor({"--groups", "--list", FixtureModule("noicons")}).status, 1);
}

// Groups sharing one directory that names one image thousands of times: the
// listing costs the module's bytes, a file far larger than the module is
// refused with its reason, and a missing image is named once per group.
TEST(Extractor, GroupsBeyondTheLimitsAreRefusedWithTheirReason) {
    pixtest::ScratchDir dir;
    const std::string shared = dir.write("shared.dll", pixtest::MakeSharedGroupModule(2000, 10));
    const std::string missing =
        dir.write("missing.dll", pixtest::MakeSharedGroupModule(65535, 3, false));
    RunResult list = RunExtractor({"--groups", "--list", shared, missing});
    EXPECT_EQ(list.out.substr(0, list.out.find('\n')), "shared-1.ico\t2000");
    EXPECT_NE(list.out.find("missing-3.ico\t0\n"), std::string::npos) << list.out;
    EXPECT_NE(list.err.find("group missing-1 names missing images, left out: 1\n"),
              std::string::npos)
        << list.err;

    const std::string out = dir.file("out");
    RunResult save = RunExtractor({"--groups", "-o", out, shared});
    EXPECT_EQ(save.status, 1);
    EXPECT_NE(save.err.find("group shared-10 not written: its file would be 135,280,006 bytes, "
                            "beyond this program's limit"),
              std::string::npos)
        << save.err;
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

// Thousands of groups sharing one directory, each file within its own limit:
// the file's groups are written whole up to its budget, then the run says
// where it stopped and fails; the next file's groups are written in full.
TEST(Extractor, GroupsOfOneFileStopAtTheirBudget) {
    pixtest::ScratchDir dir;
    const std::string bomb = dir.write("bomb.dll", pixtest::MakeSharedGroupModule(2, 2000));
    const std::string out = dir.file("out");
    RunResult run = RunExtractor({"--groups", "-o", out, bomb, FixtureModule("groups")});
    EXPECT_EQ(run.status, 1);
    // 32 MB hold 248 files of two 128 x 128 images.
    EXPECT_NE(run.err.find("bomb.dll: stopped, 1,752 group(s) not written: beyond this save's "
                           "limit of 33,554,432 bytes"),
              std::string::npos)
        << run.err;
    const pixtest::Bytes whole =
        pixtest::MakeIcoFile({pixtest::LargeImageBlock(), pixtest::LargeImageBlock()});
    size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        if (entry.path().filename().string().starts_with("bomb-")) {
            EXPECT_EQ(pixtest::ReadFileBytes(entry.path().string()), whole) << entry.path();
            ++written;
        }
    }
    EXPECT_EQ(written, 248u);
    EXPECT_EQ(pixtest::ReadFileBytes(out + "/groups-x86_64-1.ico"),
              pixtest::ReadFileBytes(Fixture("sizes.ico")));
}

// Names beyond the file system's 255 bytes are cut at a character, keeping
// the extension and the suffix: a group named by 600 bytes, and an image of a
// module whose own name leaves no room for the caption's number.
TEST(Extractor, LongNamesAreCutToFit) {
    auto e = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "\xC3\xA9";
        }
        return text;
    };
    pixtest::ScratchDir dir;
    const std::string groups = dir.write("long.dll", pixtest::MakeLongGroupNamesModule());
    const std::string images = dir.file(e(125) + ".dll");
    std::filesystem::copy_file(FixtureModule("images"), images);
    const std::string out = dir.file("out");

    RunResult run = RunExtractor({"--groups", "-o", out, groups});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(pixtest::ReadFileBytes(out + "/long-" + e(123) + ".ico"),
              pixtest::MakeIcoFile({pixtest::TinyImageBlock()}));
    EXPECT_TRUE(std::filesystem::exists(out + "/long-" + e(122) + "_2.ico"));

    // Every caption is the module's name and "-", cut: the images are told
    // apart by their suffixes.
    run = RunExtractor({"-o", out, images});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string cut = out + "/" + e(125) + "-";
    EXPECT_TRUE(std::filesystem::exists(cut + ".ico"));
    for (const char* suffix : {"_2", "_3", "_4", "_5", "_6"}) {
        EXPECT_TRUE(std::filesystem::exists(out + "/" + e(124) + suffix + ".ico")) << suffix;
    }
}

// Cursors are listed with kind 2 and a C before their number, and saved as
// one-image cursor files with their hot spots.
TEST(Extractor, ListsAndSavesCursors) {
    const std::string module = FixtureModule("cursors");
    RunResult list = RunExtractor({"--list", module});
    EXPECT_EQ(list.out, module + "|1|2|1|32|32|0\tcursors-x86_64-C1(32-1)\n" + module +
                            "|2|2|4|16|16|1\tcursors-x86_64-C2(16-4)\n");
    pixtest::ScratchDir dir;
    ASSERT_EQ(RunExtractor({"-o", dir.path(), module}).status, 0);
    std::vector<uint8_t> saved = pixtest::ReadFileBytes(dir.file("cursors-x86_64-C2(16-4).cur"));
    ASSERT_GT(saved.size(), 22u);
    EXPECT_EQ(U16At(saved, 2), 2);   // a cursor file
    EXPECT_EQ(U16At(saved, 10), 1);  // hot spot x
    EXPECT_EQ(U16At(saved, 12), 2);  // hot spot y
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 22, saved.end()),
              pixtest::ReadFileBytes(Fixture("img16x4.bin")));
    ASSERT_EQ(RunExtractor({"-f", "bmp", "-o", dir.path(), Fixture("animation.ani")}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("animation-C0(32-8).bmp")));
}

// --combine writes every image -l lists, in that order, into one icon file,
// each as stored; it takes no other output options.
TEST(Extractor, CombineWritesEveryListedImageIntoOneIconFile) {
    pixtest::ScratchDir dir;
    const std::string out = dir.file("all.ico");
    RunResult run = RunExtractor({"--combine", out, FixtureModule("images"), Fixture("three.ico")});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<pixtest::Bytes> blocks;
    for (const char* name :
         {"img16x4.bin", "img32x8.bin", "img48x32.bin", "img32x1.bin", "png256.bin", "img16x24.bin",
          "img16x4.bin", "img32x8.bin", "img48x32.bin"}) {
        blocks.push_back(pixtest::ReadFileBytes(Fixture(name)));
    }
    EXPECT_EQ(pixtest::ReadFileBytes(out), pixtest::MakeIcoFile(blocks));

    // An existing file is kept unless forced; nothing was written, so the
    // run fails.
    RunResult again = RunExtractor({"--combine", out, Fixture("three.ico")});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists, kept"), std::string::npos);
    EXPECT_EQ(pixtest::ReadFileBytes(out), pixtest::MakeIcoFile(blocks));
    ASSERT_EQ(RunExtractor({"--combine", out, "--force", Fixture("three.ico")}).status, 0);
    EXPECT_EQ(pixtest::ReadFileBytes(out), pixtest::ReadFileBytes(Fixture("three.ico")));

    // "-" is standard output.
    RunResult piped = RunExtractor({"--combine", "-", Fixture("three.ico")});
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, pixtest::ReadFileText(Fixture("three.ico")));

    for (const char* other : {"-l", "--groups", "-o", "-f"}) {
        std::vector<std::string> arguments = {"--combine", out, other};
        if (other[1] == 'o' || other[1] == 'f') {
            arguments.push_back(other[1] == 'o' ? dir.path() : "png");
        }
        arguments.push_back(Fixture("three.ico"));
        EXPECT_EQ(RunExtractor(arguments).status, 2) << other;
    }
}

// A name that is no regular file is never replaced nor written through, in
// every writing mode and with --force or without: the run says so and fails.
TEST(Extractor, OutputsThatAreNoRegularFilesAreLeftAsTheyAre) {
    struct Mode {
        std::vector<std::string> arguments;  // before the output folder's target
        std::string target;                  // the name in the output folder
    };
    const Mode modes[] = {
        {{"-o", "DIR", FixtureModule("lastbad")}, "lastbad-x86_64-1(16-4).ico"},
        {{"--groups", "-o", "DIR", Fixture("three.ico")}, "three.ico"},
        {{"--combine", "DIR/out.ico", Fixture("three.ico")}, "out.ico"},
    };
    for (const std::string& kind : pixtest::kNonRegularFileKinds) {
        for (const Mode& mode : modes) {
            for (bool force : {false, true}) {
                SCOPED_TRACE(kind + " " + mode.arguments.front() + (force ? " --force" : ""));
                pixtest::ScratchDir dir;
                const std::string target = dir.file(mode.target);
                if (!pixtest::MakeNonRegularFile(kind, target)) {
                    continue;  // a device where the test is not run as root
                }
                const unsigned type = pixtest::FileTypeAt(target);
                std::vector<std::string> arguments;
                for (std::string argument : mode.arguments) {
                    if (argument.starts_with("DIR")) {
                        argument.replace(0, 3, dir.path());
                    }
                    arguments.push_back(argument);
                }
                if (force) {
                    arguments.insert(arguments.begin(), "--force");
                }
                RunResult run = RunExtractor(arguments);
                EXPECT_EQ(run.status, 1);
                EXPECT_NE(run.err.find(target + ": not a regular file, left as it is"),
                          std::string::npos)
                    << run.err;
                EXPECT_EQ(pixtest::FileTypeAt(target), type);
                if (kind == "symlink") {
                    EXPECT_EQ(pixtest::ReadFileText(target + ".target"), "old");
                }
            }
        }
    }
}

}  // namespace
