// The settings file under crashes, concurrent instances and damage.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/registry/RegText.h"
#include "platform/registry/Registry.h"
#include "support/TestFiles.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// An ofstream does not create missing folders, so they are made first; binary mode writes the text
// byte for byte.
void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Runs body in a child process and returns its pid; the child exits with 0
// when body returns true.
template <typename Body>
pid_t Spawn(Body body) {
    // The child works on a copy of the parent's memory, so a failed EXPECT inside body would not
    // reach the parent; only the exit status does. That is why bodies return a bool. Leaving
    // through _exit skips the exit handlers and the stdio buffers copied from the parent.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body() ? 0 : 1);
    }
    return pid;
}

// Returns the raw wait status. It is 0 only for a normal exit with code 0, so comparing it with 0
// also catches a child killed by a signal.
int WaitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// Looks at the folder itself, not at its subfolders, and returns matches in no particular order.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(prefix)) {
            found.push_back(entry.path());
        }
    }
    return found;
}

class RegistryFileTest : public ::testing::Test {
protected:
    // The pixmarrow folder does not exist at first; a test that puts something there itself has to
    // create it.
    fs::path file() const { return fs::path(folder_.path()) / "pixmarrow" / "registry.reg"; }

    pixtest::ScratchDir folder_;
};

TEST_F(RegistryFileTest, TwoInstancesWritingAtOnceLoseNoValue) {
    constexpr int kValuesEach = 500;
    auto writer = [&](char prefix) {
        // The prefix is captured by value because this inner lambda outlives the call that
        // received it.
        return [this, prefix] {
            Registry reg(file().string());
            if (!reg.OpenKey("Software\\Pixmarrow\\Race", true)) {
                return false;
            }
            for (int i = 0; i < kValuesEach; ++i) {
                // The two processes use separate names (a0 to a499, b0 to b499) in one key of one
                // file. A save made from a stale copy of that file would therefore drop values of
                // the other process.
                std::string name = prefix + std::to_string(i);
                if (!reg.WriteString(name, name)) {
                    return false;
                }
            }
            return true;
        };
    };
    // Both children are started before either is waited for; otherwise the writes would simply
    // follow one another.
    pid_t a = Spawn(writer('a'));
    pid_t b = Spawn(writer('b'));
    ASSERT_EQ(WaitFor(a), 0);
    ASSERT_EQ(WaitFor(b), 0);

    Registry reg(file().string());
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Pixmarrow\\Race"));
    std::vector<std::string> names = reg.GetValueNames();
    std::set<std::string> unique(names.begin(), names.end());
    // A total of 1000 rules out duplicates and extra names, while the loop below proves that each
    // expected one is there.
    EXPECT_EQ(names.size(), 2u * kValuesEach);
    for (int i = 0; i < kValuesEach; ++i) {
        for (std::string name : {"a" + std::to_string(i), "b" + std::to_string(i)}) {
            ASSERT_TRUE(unique.count(name)) << name;
            EXPECT_EQ(reg.ReadString(name), name);
        }
    }
}

// Counts how often text occurs in message.
size_t Occurrences(const std::string& message, const std::string& text) {
    // Matches do not overlap, since each search resumes behind the previous hit. The text must not
    // be empty, or the search would never move on.
    size_t count = 0;
    for (size_t at = message.find(text); at != std::string::npos;
         at = message.find(text, at + text.size())) {
        ++count;
    }
    return count;
}

// Another process keeps the lock (as `flock registry.reg.lock sleep 120`
// does): saves do not wait for it without end and are made all the same,
// with one note.
TEST_F(RegistryFileTest, ALockHeldElsewhereDelaysNoSaveForLong) {
    fs::create_directories(file().parent_path());
    const std::string lockPath = file().string() + ".lock";
    // A flock belongs to the open file description. The child inherits this one through fork, but
    // opening the lock file again gives it a separate description, which conflicts with the lock
    // held here.
    const int holder = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // In a child: its messages of this start are its own.
    pid_t child = Spawn([&] {
        ::testing::internal::CaptureStderr();
        Registry reg(file().string());
        bool saved = reg.OpenKey("Software\\Pixmarrow", true) && reg.WriteString("a", "1") &&
                     reg.WriteString("b", "2");
        // Collected inside the child, because the parent sees nothing of it but the exit status.
        std::string message = ::testing::internal::GetCapturedStderr();
        return saved && Occurrences(message, "is held by another process") == 1;
    });
    EXPECT_EQ(WaitFor(child), 0);
    ::close(holder);
    Registry reg(file().string());
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Pixmarrow"));
    EXPECT_EQ(reg.ReadString("a"), "1");
    EXPECT_EQ(reg.ReadString("b"), "2");
}

// A settings path that cannot work (a loop of links, a file where the
// settings folder belongs) is reported once per start, not once per save.
TEST_F(RegistryFileTest, ASettingsPathThatCannotWorkIsReportedOncePerStart) {
    const fs::path root = folder_.path();
    struct Case {
        const char* name;
        std::function<void()> make;
        fs::path settings;
    };
    // Each make function runs just before its own case. In the first, a.reg and b.reg point at
    // each other, so resolving either never reaches a file; in the second, .config is a file, so
    // no folder can be created below it.
    const Case cases[] = {
        {"a loop of links",
         [&] {
             fs::create_directories(root / "loop");
             fs::create_symlink("b.reg", root / "loop" / "a.reg");
             fs::create_symlink("a.reg", root / "loop" / "b.reg");
         },
         root / "loop" / "a.reg"},
        {"a file where the folder belongs", [&] { WriteText(root / "home" / ".config", "a file"); },
         root / "home" / ".config" / "pixmarrow" / "registry.reg"},
    };
    for (const Case& c : cases) {
        c.make();
        pid_t child = Spawn([&] {
            ::testing::internal::CaptureStderr();
            Registry reg(c.settings.string());
            for (int i = 0; i < 5; ++i) {
                if (reg.OpenKey("Software\\Pixmarrow", true)) {
                    reg.WriteString("v" + std::to_string(i), "x");
                    // Without this, the next OpenKey would resolve its path below the key still
                    // open, as it has no leading backslash.
                    reg.CloseKey();
                }
            }
            std::string message = ::testing::internal::GetCapturedStderr();
            std::istringstream lines(message);
            std::set<std::string> distinct;
            size_t count = 0;
            for (std::string line; std::getline(lines, line); ++count) {
                distinct.insert(line);
            }
            // Equal counts mean that no line was printed twice, and the count above zero means
            // that the problem was reported at all.
            return count > 0 && count == distinct.size();
        });
        EXPECT_EQ(WaitFor(child), 0) << c.name;
    }
}

// A writer killed at any moment leaves a whole file: the values it had saved
// so far, in order, and nothing torn.
TEST_F(RegistryFileTest, AKilledWriterLeavesTheOldOrTheNewFile) {
    const std::string padding(2000, 'p');  // makes each save take a few writes
    for (int round = 0; round < 4; ++round) {
        // Each round starts without a file, so the values found afterwards must begin at v0.
        fs::remove_all(file().parent_path());
        pid_t child = Spawn([&] {
            Registry reg(file().string());
            if (!reg.OpenKey("Software\\Pixmarrow", true)) {
                return false;
            }
            // Has no end of its own: the child runs until the parent kills it.
            for (int i = 0;; ++i) {
                reg.WriteString("v" + std::to_string(i), padding);
            }
        });
        // Waits 30, 55, 80 and 105 ms, so that the kill falls at a different point of the writing
        // in each round.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 25 * round));
        ::kill(child, SIGKILL);
        // The status is ignored, as death by signal is expected. Waiting also makes sure that the
        // child is gone before the file is read.
        WaitFor(child);

        RegParseResult parsed = ParseRegText(pixtest::ReadFileText(file()));
        ASSERT_TRUE(parsed.tree) << "round " << round << ": " << parsed.error;
        const RegKey* key = parsed.tree->findKey("Software\\Pixmarrow");
        ASSERT_NE(key, nullptr);
        // Value i must be named v plus i, so a gap, a swap or a cut value shows up; how many
        // values were saved does not matter.
        for (size_t i = 0; i < key->values().size(); ++i) {
            EXPECT_EQ(key->values()[i].name, "v" + std::to_string(i));
            EXPECT_EQ(key->values()[i].data, padding);
        }
        // The next save clears what the killed writer left half done.
        Registry next(file().string());
        ASSERT_TRUE(next.OpenKey("Software\\Pixmarrow", true));
        ASSERT_TRUE(next.WriteString("after", "1"));
        EXPECT_TRUE(FilesStartingWith(file().parent_path(), ".registry.reg.").empty());
    }
}

TEST_F(RegistryFileTest, ABrokenFileIsMovedAsideAndTheDefaultsAreUsed) {
    const std::string broken =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:1\n";
    WriteText(file(), broken);

    ::testing::internal::CaptureStderr();
    Registry reg(file().string());
    EXPECT_FALSE(reg.OpenKey("Software", false));
    std::string message = ::testing::internal::GetCapturedStderr();

    std::vector<fs::path> aside = FilesStartingWith(file().parent_path(), "registry.reg.broken-");
    // Exactly one copy is expected, and the message must give its path so that the user can find
    // it.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(pixtest::ReadFileText(aside[0]), broken);
    EXPECT_NE(message.find(aside[0].string()), std::string::npos) << message;
    EXPECT_NE(message.find("line 4"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(file()));

    // The same object goes on from an empty registry and writes a new file, while the copy set
    // aside keeps its content.
    ASSERT_TRUE(reg.OpenKey("Software\\Pixmarrow", true));
    ASSERT_TRUE(reg.WriteString("BigIcon", "1"));
    EXPECT_TRUE(ParseRegText(pixtest::ReadFileText(file())).tree);
    EXPECT_EQ(pixtest::ReadFileText(aside[0]), broken);
}

TEST_F(RegistryFileTest, AFileThatCannotBeReadIsNeverOverwritten) {
    fs::create_directories(file());  // a folder where the file should be
    ::testing::internal::CaptureStderr();
    Registry reg(file().string());
    // Fails even though creation is asked for. Unlike a file with bad syntax, something that
    // cannot be read is not moved aside either.
    EXPECT_FALSE(reg.OpenKey("Software\\Pixmarrow", true));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_TRUE(FilesStartingWith(file().parent_path(), "registry.reg.broken-").empty());
}

// A FIFO where the settings belong must not hold the start-up in open(): it is
// unreadable, reported, never replaced, and the program goes on with defaults.
TEST_F(RegistryFileTest, AFifoAtTheSettingsPathIsUnreadableAndDoesNotBlock) {
    fs::create_directories(file().parent_path());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    fs::create_directories(fs::path(folder_.path()) / "elsewhere");
    // The second case reaches its FIFO through a link, so looking at the type of the path itself
    // would find only a symlink.
    fs::path fifoBehindLink = fs::path(folder_.path()) / "elsewhere" / "fifo";
    ASSERT_EQ(::mkfifo(fifoBehindLink.c_str(), 0600), 0);
    fs::path link = fs::path(folder_.path()) / "linked.reg";
    fs::create_symlink(fifoBehindLink, link);

    for (const fs::path& settings : {file(), link}) {
        // In a child, so that a blocking open fails the test instead of hanging it.
        pid_t child = Spawn([&] {
            ::testing::internal::CaptureStderr();
            Registry reg(settings.string());
            // The create attempt runs only after the plain one has failed, so both ways of opening
            // are tried and both must be refused.
            bool opened = reg.OpenKey("Software\\Pixmarrow", false) ||
                          reg.OpenKey("Software\\Pixmarrow", true);
            std::string message = ::testing::internal::GetCapturedStderr();
            return !opened && message.find("not a regular file") != std::string::npos;
        });
        int status = -1;
        // Polls for up to about 10 seconds (100 times 100 ms) instead of waiting in waitpid, which
        // would hang along with a blocked child.
        for (int waited = 0; waited < 100; ++waited) {
            if (::waitpid(child, &status, WNOHANG) == child) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // A result of 0 means that the child is still running. If the loop has already reaped it,
        // this call returns -1 and the branch is skipped.
        if (::waitpid(child, nullptr, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            // Reaps the killed child before FAIL leaves the test function.
            WaitFor(child);
            FAIL() << settings << ": opening the settings blocked";
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << settings;
    }
    EXPECT_TRUE(fs::is_fifo(file()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_fifo(fifoBehindLink));
}

// A settings file kept elsewhere behind a link stays the file in use, and a
// save keeps the permission bits the user gave it.
TEST_F(RegistryFileTest, SavesGoThroughLinksAndKeepTheFilesMode) {
    struct Case {
        const char* name;
        bool linked;
        // 0 means that no file is created beforehand, so the link points at nothing.
        mode_t mode;
    };
    const Case cases[] = {
        {"plain 0600", false, 0600},         {"plain 0444", false, 0444},
        {"linked 0640", true, 0640},         {"linked 0444", true, 0444},
        {"link to a missing file", true, 0}, {"link to a link", true, 0604},
    };
    const fs::path root = folder_.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scratch folder, so both subfolders are emptied to keep links and
        // files of the previous case out.
        fs::remove_all(root / "pixmarrow");
        fs::remove_all(root / "kept");
        fs::create_directories(root / "pixmarrow");
        fs::create_directories(root / "kept");
        const fs::path real = c.linked ? root / "kept" / "settings.reg" : file();
        if (c.mode != 0) {
            Registry first(real.string());
            ASSERT_TRUE(first.OpenKey("Software\\Pixmarrow", true));
            ASSERT_TRUE(first.WriteString("before", "1"));
            // Set after the first save, so the file has this mode when the save under test begins.
            // With 0444 its owner has no write permission, yet that save must succeed.
            ASSERT_EQ(::chmod(real.c_str(), c.mode), 0);
        }
        if (c.linked) {
            // Relative, as links made by hand often are.
            fs::path target = "../kept/settings.reg";
            if (std::string(c.name) == "link to a link") {
                // The chain runs from pixmarrow/registry.reg to kept/middle.reg and on to
                // kept/settings.reg, so following a single link is not enough.
                fs::create_symlink("settings.reg", root / "kept" / "middle.reg");
                target = "../kept/middle.reg";
            }
            fs::create_symlink(target, file());
        }

        Registry reg(file().string());
        ASSERT_TRUE(reg.OpenKey("Software\\Pixmarrow", true));
        ASSERT_TRUE(reg.WriteString("after", "2"));

        // A save that replaced the path itself would leave a plain file where the link was.
        EXPECT_EQ(fs::is_symlink(file()), c.linked);
        // Opened by its real path, past the link, to prove that the data arrived in the target.
        Registry again(real.string());
        ASSERT_TRUE(again.OpenKeyReadOnly("Software\\Pixmarrow"));
        EXPECT_EQ(again.ReadString("after"), "2");
        EXPECT_EQ(again.ReadString("before"), c.mode != 0 ? "1" : "");
        struct stat info {};
        ASSERT_EQ(::stat(real.c_str(), &info), 0);
        if (c.mode != 0) {
            // The mask removes the file type bits from st_mode and keeps the permission and
            // special bits.
            EXPECT_EQ(info.st_mode & 07777, c.mode);
        }
        // Looks beside the real file, not beside the link, for temporary files left by the save.
        EXPECT_TRUE(FilesStartingWith(real.parent_path(), ".settings.reg.").empty());
    }
}

}  // namespace
}  // namespace platform
