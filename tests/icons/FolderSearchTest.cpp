// The folder search's walk: the files it finds and their order in a tree with
// nested folders, a link back up, a link onto another file system and an
// unreadable folder; its counts; and a stop in the middle.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "icons/FolderSearch.h"
#include "support/Privileges.h"

namespace fs = std::filesystem;

namespace {

// Waits until the search's worker has ended (it wakes its owner once more).
void WaitUntilWalked(const icons::FolderSearch& search) {
    for (int i = 0; i < 5000 && !search.finished(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(search.finished());
}

class FolderSearchTest : public ::testing::Test {
protected:
    // root/
    //   b.dll c.txt a.ico
    //   sub/ x.dll, deeper/ y.ico, up -> ../.. (the root again)
    //   locked/ (mode 0) hidden.ico
    //   zz/ z.dll, other -> a folder on another file system
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pix-search-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        for (const char* folder : {"sub/deeper", "locked", "zz"}) {
            fs::create_directories(root_ / folder);
        }
        for (const char* file : {"b.dll", "c.txt", "a.ico", "sub/x.dll", "sub/deeper/y.ico",
                                 "locked/hidden.ico", "zz/z.dll"}) {
            std::ofstream(root_ / file) << "x";
        }
        fs::create_directory_symlink("../..", root_ / "sub/deeper/up");
        fs::create_directory_symlink(OtherFileSystemFolder(), root_ / "zz/other");
        ::chmod((root_ / "locked").c_str(), 0);
    }

    void TearDown() override {
        ::chmod((root_ / "locked").c_str(), 0700);
        fs::remove_all(root_);
    }

    // A folder whose device differs from the fixture's, where there is one.
    std::string OtherFileSystemFolder() const {
        struct stat mine {};
        ::stat(root_.c_str(), &mine);
        for (const char* candidate : {"/proc/self", "/dev", "/sys", "/run"}) {
            struct stat other {};
            if (::stat(candidate, &other) == 0 && other.st_dev != mine.st_dev) {
                return candidate;
            }
        }
        return "/nonexistent";
    }

    std::string path(const std::string& relative) const { return (root_ / relative).string(); }

    fs::path root_;
};

// Files ending in .dll or .ico hold icons here.
bool IconNamed(const std::string& path, std::shared_ptr<const pix::MappedFile>&) {
    return path.ends_with(".dll") || path.ends_with(".ico");
}

std::vector<std::string> PathsOf(const std::vector<icons::FileToRead>& files) {
    std::vector<std::string> paths;
    for (const icons::FileToRead& file : files) {
        paths.push_back(file.path);
    }
    return paths;
}

TEST_F(FolderSearchTest, FindsFilesDepthFirstInNameOrderOnceEach) {
    pixtest::FileAccessChecked permissionsBind;
    std::atomic<int> wakes{0};
    icons::FolderSearch search(root_.string(), IconNamed, [&] { ++wakes; });
    WaitUntilWalked(search);
    EXPECT_GT(wakes.load(), 0);
    // Each folder's files by name, then its subfolders by name; the link back
    // to the root and the other file system are not entered.
    EXPECT_EQ(PathsOf(search.takeFound()),
              (std::vector<std::string>{path("a.ico"), path("b.dll"), path("sub/x.dll"),
                                        path("sub/deeper/y.ico"), path("zz/z.dll")}));
    EXPECT_TRUE(search.takeFound().empty());
    const icons::FolderSearchCounts counts = search.counts();
    EXPECT_EQ(counts.folders, 4);  // root, sub, deeper, zz
    EXPECT_EQ(counts.files, 6);
    EXPECT_EQ(counts.found, 5);
    if (permissionsBind.active()) {
        EXPECT_EQ(counts.unreadableFolders, 1);
    }
}

TEST_F(FolderSearchTest, AStartThatIsNoFolderFindsNothingAndIsCounted) {
    for (const std::string& start : {path("c.txt"), path("missing")}) {
        icons::FolderSearch search(start, IconNamed, nullptr);
        WaitUntilWalked(search);
        EXPECT_TRUE(search.takeFound().empty()) << start;
        EXPECT_EQ(search.counts().unreadableFolders, 1) << start;
        EXPECT_EQ(search.counts().folders, 0) << start;
    }
}

// A stop while the second file is tested: the worker ends after it, and what
// it found stays to be taken.
TEST_F(FolderSearchTest, AStopInTheMiddleEndsTheWorkerAndKeepsWhatWasFound) {
    std::atomic<icons::FolderSearch*> running{nullptr};
    std::mutex mutex;
    std::condition_variable reached;
    int tested = 0;
    auto test = [&](const std::string&, std::shared_ptr<const pix::MappedFile>&) {
        std::unique_lock lock(mutex);
        if (++tested == 2) {
            reached.notify_all();
            lock.unlock();
            // Holds the worker here until the stop has been asked for.
            while (running.load() == nullptr || !running.load()->stopped()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return true;
    };
    icons::FolderSearch search(root_.string(), test, nullptr);
    running = &search;
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(reached.wait_for(lock, std::chrono::seconds(5), [&] { return tested >= 2; }));
    }
    search.stop();
    EXPECT_TRUE(search.finished());
    EXPECT_EQ(tested, 2);
    EXPECT_EQ(PathsOf(search.takeFound()),
              (std::vector<std::string>{path("a.ico"), path("b.dll")}));
    EXPECT_EQ(search.counts().files, 2);
    EXPECT_EQ(search.counts().folders, 1);
}

// The mapping a test made goes with the file it found, so that the reading
// does not open the file again; while the files wait untaken, only the first
// few keep theirs.
TEST_F(FolderSearchTest, TheMappingOfTheTestGoesWithTheFileFound) {
    const fs::path many = root_ / "many";
    fs::create_directory(many);
    for (int i = 0; i < 100; ++i) {
        std::ofstream(many / ("m" + std::to_string(1000 + i) + ".dll")) << "MZ";
    }
    std::mutex mutex;
    std::map<std::string, const pix::MappedFile*> made;
    auto test = [&](const std::string& tested, std::shared_ptr<const pix::MappedFile>& file) {
        file = pix::MappedFile::openShared(tested);
        std::lock_guard lock(mutex);
        made[tested] = file.get();
        return true;
    };
    icons::FolderSearch search(many.string(), test, nullptr);
    WaitUntilWalked(search);
    const std::vector<icons::FileToRead> found = search.takeFound();
    ASSERT_EQ(found.size(), 100u);
    size_t withMapping = 0;
    for (const icons::FileToRead& file : found) {
        if (file.file) {
            EXPECT_EQ(file.file.get(), made[file.path]) << file.path;
            ++withMapping;
        }
    }
    EXPECT_GT(withMapping, 0u);
    EXPECT_LT(withMapping, 100u);
    EXPECT_TRUE(found.front().file != nullptr);
}

}  // namespace
