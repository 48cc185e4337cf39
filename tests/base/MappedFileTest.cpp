#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "base/MappedFile.h"
#include "support/TestFiles.h"

namespace {

TEST(MappedFile, MapsARegularFileWhole) {
    pixtest::ScratchDir dir;
    const std::vector<uint8_t> bytes = {'M', 'Z', 0, 1, 2};
    auto file = pix::MappedFile::open(dir.write("a.dll", bytes));
    ASSERT_TRUE(file);
    EXPECT_EQ(std::vector<uint8_t>(file->bytes().begin(), file->bytes().end()), bytes);
}

TEST(MappedFile, AnEmptyFileIsAnEmptyView) {
    pixtest::ScratchDir dir;
    auto file = pix::MappedFile::open(dir.write("empty", {}));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size(), 0u);
}

// A file cut short while it is mapped: its lost pages read as zeros instead of
// ending the process with SIGBUS, and the pages it kept still read as before.
TEST(MappedFile, PagesLostToATruncationReadAsZeros) {
    pixtest::ScratchDir dir;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const std::string path = dir.write("shrinking.dll", std::vector<uint8_t>(3 * page, 0xAB));
    auto file = pix::MappedFile::open(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(page)), 0);
    const std::span<const uint8_t> bytes = file->bytes();
    EXPECT_EQ(bytes[page - 1], 0xAB);
    EXPECT_EQ(bytes[page], 0);
    EXPECT_EQ(bytes[3 * page - 1], 0);
    // What lies before the cut is the file's; what reaches past it is not.
    EXPECT_TRUE(file->intact(0, page));
    EXPECT_FALSE(file->intact(page - 1, 2));
    EXPECT_FALSE(file->intact(2 * page, page));
}

// The lost bytes of a file cut inside a page, or of pages read as zeros
// while the file had shrunk, are told apart from the file's own bytes: by
// the size the file has now, and by the pages the guard served.
TEST(MappedFile, IntactTellsBytesLostToAShrinkingFile) {
    pixtest::ScratchDir dir;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const std::string path = dir.write("shrinking.dll", std::vector<uint8_t>(3 * page, 0xAB));
    auto file = pix::MappedFile::open(path);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->intact(0, 3 * page));
    EXPECT_FALSE(file->intact(2 * page, page + 1));  // past the mapping
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(page + 10)), 0);
    EXPECT_EQ(file->bytes()[page + 9], 0xAB);
    EXPECT_EQ(file->bytes()[page + 10], 0);  // inside the kept page: no fault
    EXPECT_TRUE(file->intact(0, page + 10));
    EXPECT_FALSE(file->intact(page, 11));
    // Grown back, the size says nothing; the page served as zeros still does.
    EXPECT_EQ(file->bytes()[2 * page], 0);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(3 * page)), 0);
    EXPECT_TRUE(file->intact(0, 2 * page));
    EXPECT_FALSE(file->intact(2 * page, 1));
}

// A bus error that is no read of a mapped file still ends the process.
TEST(MappedFileDeathTest, OtherBusErrorsStillEndTheProcess) {
    pixtest::ScratchDir dir;
    auto file = pix::MappedFile::open(dir.write("a.dll", std::vector<uint8_t>{'M', 'Z'}));
    ASSERT_TRUE(file);
    EXPECT_DEATH(::raise(SIGBUS), "");
}

// A pipe would block the reader or never end; a folder has no bytes to map.
TEST(MappedFile, RefusesWhatIsNotARegularFile) {
    pixtest::ScratchDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each says why, as the system gives it and in words.
    const std::pair<std::string, std::string> cases[] = {{fifo, "not a regular file"},
                                                         {dir.path(), "not a regular file"},
                                                         {dir.file("missing"), "no such file"}};
    for (const auto& [path, reason] : cases) {
        auto file = pix::MappedFile::open(path);
        ASSERT_FALSE(file) << path;
        EXPECT_EQ(file.error().kind, pix::ReadErrorKind::SystemError) << path;
        EXPECT_EQ(file.error().text(), reason) << path;
    }
}

TEST(ReadSmallFile, ReadsUpToItsLimitAndRefusesMore) {
    pixtest::ScratchDir dir;
    const std::string path = dir.write("text", std::vector<uint8_t>{'a', 'b', 'c'});
    EXPECT_EQ(pix::ReadSmallFile(path, 3), "abc");
    EXPECT_FALSE(pix::ReadSmallFile(path, 2).has_value());
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(pix::ReadSmallFile(fifo, 100).has_value());
}

}  // namespace

namespace {

TEST(ReadFileHead, TellsAShortReadFromAMissingOrSpecialFile) {
    pixtest::ScratchDir dir;
    const std::string path = dir.write("text", std::vector<uint8_t>{'a', 'b', 'c', 'd'});
    pix::FileHead whole = pix::ReadFileHead(path, 4);
    EXPECT_TRUE(whole.ok());
    EXPECT_EQ(whole.bytes, "abcd");
    EXPECT_FALSE(whole.truncated);

    pix::FileHead cut = pix::ReadFileHead(path, 3);
    EXPECT_EQ(cut.bytes, "abc");
    EXPECT_TRUE(cut.truncated);

    EXPECT_EQ(pix::ReadFileHead(dir.file("missing"), 3).error, ENOENT);
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(pix::ReadFileHead(fifo, 3).notRegular);
    EXPECT_TRUE(pix::ReadFileHead(dir.path(), 3).notRegular);
}

}  // namespace
