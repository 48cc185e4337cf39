// Whole-or-nothing file writes: nothing is left beside the target, whether the
// write is committed, abandoned or refused, and a run's deferred writes are
// in place once they are committed.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/AtomicFile.h"
#include "support/TestFiles.h"

namespace pix {
namespace {

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFile, CommitsNewAndExistingTargetsLeavingNothingElse) {
    pixtest::ScratchDir dir;
    for (Durability durability : {Durability::Sync, Durability::SyncFile, Durability::NoSync}) {
        for (const char* text : {"first", "second, longer"}) {
            AtomicFile file(dir.file("a.txt"), durability);
            ASSERT_TRUE(file.isOpen());
            ASSERT_TRUE(file.write(std::string_view(text)));
            ASSERT_TRUE(file.commit());
            EXPECT_EQ(pixtest::ReadFileText(dir.file("a.txt")), text);
            EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"a.txt"});
        }
    }
}

TEST(AtomicFile, AbandonedWriteLeavesTheTargetAndNoTemporaryFile) {
    pixtest::ScratchDir dir;
    WriteSession session;
    ASSERT_TRUE(
        WriteFileAtomically(session, dir.file("kept"), std::vector<uint8_t>{'o', 'l', 'd'}));
    {
        AtomicFile file(dir.file("kept"));
        ASSERT_TRUE(file.write(std::string_view("new")));
        // Neither the unfinished bytes nor a hidden name shows meanwhile.
        EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"kept"});
    }
    EXPECT_EQ(pixtest::ReadFileText(dir.file("kept")), "old");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"kept"});
}

TEST(AtomicFile, NewFilesGetTheUsualPermissions) {
    pixtest::ScratchDir dir;
    WriteSession session;
    mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(session, dir.file("p"), std::vector<uint8_t>{1}));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("p").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(AtomicFile, TargetThatIsAFolderIsRefused) {
    pixtest::ScratchDir dir;
    WriteSession session;
    std::filesystem::create_directory(dir.file("taken"));
    AtomicFile file(dir.file("taken"));
    ASSERT_TRUE(file.write(std::string_view("x")));
    EXPECT_FALSE(file.commit());
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken")));
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_FALSE(
        WriteFileAtomically(session, dir.file("missing/a.ico"), std::vector<uint8_t>{'x'}));
}

// More pieces than one call of the system takes, empty ones among them.
TEST(AtomicFile, PiecesAreWrittenInOrder) {
    pixtest::ScratchDir dir;
    WriteSession session;
    std::vector<std::vector<uint8_t>> parts;
    std::vector<uint8_t> whole;
    for (int i = 0; i < 3000; ++i) {
        parts.emplace_back(static_cast<size_t>(i % 7 == 0 ? 0 : i % 300), static_cast<uint8_t>(i));
        whole.insert(whole.end(), parts.back().begin(), parts.back().end());
    }
    std::vector<std::span<const uint8_t>> pieces(parts.begin(), parts.end());
    ASSERT_TRUE(WriteFileAtomically(session, dir.file("joined"), pieces));
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("joined")), whole);
}

// A commit whose session's condition fails leaves the target as it was;
// without a condition every commit goes on.
TEST(WriteSession, ARefusedCommitLeavesTheTarget) {
    pixtest::ScratchDir dir;
    WriteSession session;
    ASSERT_TRUE(
        WriteFileAtomically(session, dir.file("kept"), std::vector<uint8_t>{'o', 'l', 'd'}));
    {
        WriteSession never(session, [] { return false; });
        EXPECT_FALSE(never.asked());
        const WriteResult result =
            WriteFileAtomically(never, dir.file("kept"), std::vector<uint8_t>{'n'});
        EXPECT_EQ(result.error, EIO);
        EXPECT_TRUE(never.asked());
        EXPECT_TRUE(never.refused());
    }
    EXPECT_EQ(pixtest::ReadFileText(dir.file("kept")), "old");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"kept"});
    {
        // An inner condition that holds does not lift an outer one that fails.
        WriteSession outer(session, [] { return false; });
        WriteSession inner(outer, [] { return true; });
        EXPECT_FALSE(WriteFileAtomically(inner, dir.file("kept"), std::vector<uint8_t>{'n'}));
        EXPECT_TRUE(outer.refused());
    }
    EXPECT_TRUE(WriteFileAtomically(session, dir.file("kept"), std::vector<uint8_t>{'n'}));
}

// What killed writers leave beside a target goes: a named temporary file
// and the hidden name of a replacement. Files of other names stay.
// A device, FIFO, socket or symbolic link at the target is neither replaced
// nor written through, whether the writer may replace files or not.
TEST(AtomicFile, TargetsThatAreNoRegularFilesAreLeftAsTheyAre) {
    for (const std::string& kind : pixtest::kNonRegularFileKinds) {
        for (bool keepExisting : {false, true}) {
            SCOPED_TRACE(kind + (keepExisting ? " keep" : " replace"));
            pixtest::ScratchDir dir;
            if (!pixtest::MakeNonRegularFile(kind, dir.file("t"))) {
                continue;  // a device where the test is not run as root
            }
            const unsigned type = pixtest::FileTypeAt(dir.file("t"));
            const std::vector<std::string> before = NamesIn(dir.path());
            AtomicFile file(dir.file("t"));
            if (keepExisting) {
                file.keepExistingTarget();
            }
            ASSERT_TRUE(file.write(std::string_view("new")));
            EXPECT_FALSE(file.commit());
            EXPECT_EQ(file.error(), kNotRegularFile);
            EXPECT_EQ(pixtest::FileTypeAt(dir.file("t")), type);
            EXPECT_EQ(NamesIn(dir.path()), before);
            if (kind == "symlink") {
                EXPECT_EQ(pixtest::ReadFileText(dir.file("t.target")), "old");
            }
        }
    }
    EXPECT_EQ(WriteResult::failed("t", kNotRegularFile).reason(),
              "Not a regular file, left as it is");
}

TEST(AtomicFile, LeftoversOfKilledWritersAreRemoved) {
    pixtest::ScratchDir dir;
    const std::vector<std::string> kept = {".other.reg.a1b2c3", ".settings.reg.toolong-name",
                                           "settings.reg", "settings.reg.broken-20261216"};
    const std::vector<uint8_t> bytes = {'x'};
    for (const char* name : {".settings.reg.a1b2c3", ".settings.reg.0123456789abcdef"}) {
        ASSERT_TRUE(pixtest::WriteFileBytes(dir.file(name), bytes));
    }
    for (const std::string& name : kept) {
        ASSERT_TRUE(pixtest::WriteFileBytes(dir.file(name), bytes));
    }
    RemoveLeftoverTemporaryFiles(dir.file("settings.reg"));
    std::vector<std::string> sorted = kept;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(NamesIn(dir.path()), sorted);
}

TEST(WriteSession, WritesOfASessionAreInPlaceFlushedOrNot) {
    for (WriteSession::Flush flush :
         {WriteSession::Flush::EachWrite, WriteSession::Flush::WrittenFiles,
          WriteSession::Flush::None}) {
        pixtest::ScratchDir dir;
        {
            WriteSession session(flush);
            // A session within it leaves its folders to the outer one.
            WriteSession inner(session, [] { return true; });
            for (int i = 0; i < 20; ++i) {
                ASSERT_TRUE(
                    WriteFileAtomically(i % 2 == 0 ? session : inner, dir.file(std::to_string(i)),
                                        std::vector<uint8_t>(100, static_cast<uint8_t>(i))));
            }
            EXPECT_EQ(NamesIn(dir.path()).size(), 20u);
            EXPECT_TRUE(inner.finish());
            EXPECT_TRUE(session.finish());
        }
        EXPECT_EQ(pixtest::ReadFileBytes(dir.file("7")), std::vector<uint8_t>(100, 7));
    }
}

}  // namespace
}  // namespace pix
