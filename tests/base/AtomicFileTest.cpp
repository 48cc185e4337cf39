#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "support/TestFiles.h"

namespace {

std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    return names;
}

TEST(AtomicFile, CommitReplacesTheTargetWhole) {
    pixtest::ScratchDir dir;
    const std::string target = dir.write("a.ico", std::vector<uint8_t>{'o', 'l', 'd'});
    pix::AtomicFile file(target);
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(file.write(std::string_view("new bytes")));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(pixtest::ReadFileText(target), "new bytes");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"a.ico"});
}

TEST(AtomicFile, AnAbandonedWriteLeavesTheOldFileAndNoTemporaryFile) {
    pixtest::ScratchDir dir;
    const std::string target = dir.write("a.ico", std::vector<uint8_t>{'o', 'l', 'd'});
    {
        pix::AtomicFile file(target);
        ASSERT_TRUE(file.write(std::string_view("half of it")));
    }
    EXPECT_EQ(pixtest::ReadFileText(target), "old");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"a.ico"});
}

// A folder in the target's place makes the final rename fail after the bytes
// were written: the write reports failure and leaves no temporary file.
TEST(AtomicFile, AFailedCommitReportsFailureAndLeavesNothing) {
    pixtest::ScratchDir dir;
    const std::string target = dir.file("taken");
    pixtest::WriteFileBytes(dir.file("keep"), std::vector<uint8_t>{'k'});
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    ASSERT_TRUE(pixtest::WriteFileBytes(target + "/inside", std::vector<uint8_t>{'i'}));

    EXPECT_FALSE(pix::WriteFileAtomically(target, std::vector<uint8_t>{'x'}));
    EXPECT_EQ(FolderEntries(dir.path()).size(), 2u);
    EXPECT_EQ(pixtest::ReadFileText(target + "/inside"), "i");
    EXPECT_FALSE(pix::WriteFileAtomically(dir.file("missing/a.ico"), std::vector<uint8_t>{'x'}));
}

}  // namespace
