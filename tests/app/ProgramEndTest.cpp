// The program itself, started as a process (offscreen, in a home of its own):
// SIGTERM ends it at every moment tried - while it builds its window, while it
// reads the icons of the file named on its command line, while a message box
// waits for an answer, while another process holds the settings lock - and
// the settings are saved as at any close.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/RegText.h"
#include "platform/registry/Registry.h"
#include "platform/winres/Module.h"
#include "support/ImageBlocks.h"
#include "support/PeBuilder.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kBound = 10s;  // generous: the program must end, not end fast
constexpr int kManyIcons = 16000;

// An icon file of many different small images (14 MB), so that reading them
// all takes a while.
std::vector<uint8_t> ManyImagesIconFile(int count) {
    std::vector<pixtest::Bytes> blocks;
    for (int i = 0; i < count; ++i) {
        auto pixel = [i](int x, int y) -> gfx::Argb {
            return 0xFF000000u | static_cast<gfx::Argb>((i * 7919 + x * 31 + y) & 0xFFFFFF);
        };
        blocks.push_back(pixtest::MakeDibBlock(16, 16, pixtest::DibFormat::Rgb24, pixel));
    }
    return pixtest::MakeIcoFile(blocks);
}

// A module of count icons, each a distinct image in a group of its own (4 MB
// for 3,000), as a large icon library is.
std::vector<uint8_t> LargeModule(int count) {
    pixtest::PeBuilder builder;
    for (int i = 0; i < count; ++i) {
        auto pixel = [i](int x, int y) -> gfx::Argb {
            return 0xFF000000u | static_cast<gfx::Argb>((i * 7919 + x * 131 + y * 3) & 0xFFFFFF);
        };
        const pixtest::Bytes image =
            pixtest::MakeDibBlock(32, 32, pixtest::DibFormat::Argb32, pixel);
        const auto id = static_cast<uint16_t>(i + 1);
        const pixtest::DirectoryEntry entry = pixtest::DirectoryEntryFor(image);
        builder.addIds(winres::RT_ICON, id, 1, builder.addData(image));
        builder.addIds(winres::RT_GROUP_ICON, id, 1,
                       builder.addData(pixtest::MakeGroupIconDir({{entry, id}})));
    }
    return builder.build();
}

class ProgramEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(scratch_.path());
        for (const char* folder : {"home", "config", "runtime", "install", "files"}) {
            fs::create_directories(root_ / folder);
        }
        ::chmod((root_ / "runtime").c_str(), 0700);
    }

    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    fs::path files() const { return root_ / "files"; }
    fs::path settingsFile() const { return root_ / "config" / "pixmarrow" / "registry.reg"; }

    // Starts the program with a first start's empty settings.
    void start(const std::vector<std::string>& arguments) {
        fs::remove_all(root_ / "config");
        fs::create_directories(root_ / "config");
        pid_ = ::fork();
        if (pid_ != 0) {
            return;
        }
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // The platform plugin's notes go to a log, not into the test's output.
        int log = ::open((root_ / "program.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(log, 1);
        ::dup2(log, 2);
        if (::chdir((root_ / "install").c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(PIXMARROW)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(PIXMARROW, argv.data());
        ::_exit(127);
    }

    // Waits until the window has loaded its settings: the first start writes
    // the defaults then. False when the program ended or took too long.
    bool waitUntilSettingsWritten() {
        auto deadline = std::chrono::steady_clock::now() + kBound;
        while (!fs::exists(settingsFile())) {
            if (std::chrono::steady_clock::now() > deadline ||
                ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // The exit status once the program has ended, or -1 when it had not
    // ended within the bound (it is then killed).
    int endedWithin() {
        auto deadline = std::chrono::steady_clock::now() + kBound;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(20ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return -1;
    }

    // startPaths: the folders the window may have shown, when the test knows
    // them. mayStillBeBuilding: the window may still have been in the making,
    // in which case its start-up stops and no screen settings are saved.
    void terminateAndExpectSavedEnd(std::vector<std::string> startPaths,
                                    bool mayStillBeBuilding = false) {
        ASSERT_EQ(::kill(pid_, SIGTERM), 0);
        int status = endedWithin();
        ASSERT_NE(status, -1) << "the program did not end after SIGTERM";
        EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
        platform::Registry reader(settingsFile().string());
        const bool saved = reader.OpenKeyReadOnly("Software\\Pixmarrow\\Options\\ScreenSettings");
        if (!saved && mayStillBeBuilding) {
            return;
        }
        ASSERT_TRUE(saved);
        EXPECT_EQ(reader.GetValueNames().size(), 11u);
        if (!startPaths.empty()) {
            const std::string shown = reader.ReadString("startpath");
            EXPECT_NE(std::find(startPaths.begin(), startPaths.end(), shown), startPaths.end())
                << shown;
        }
    }

    pixtest::ScratchDir scratch_;
    fs::path root_;
    pid_t pid_ = -1;
};

TEST_F(ProgramEndTest, TerminationWhileTheStartUpReadsAFileEndsTheProgram) {
    const std::string module = (files() / "many.ico").string();
    ASSERT_TRUE(pixtest::WriteFileBytes(module, ManyImagesIconFile(kManyIcons)));
    for (auto delay : {0ms, 150ms, 400ms, 900ms}) {
        SCOPED_TRACE(delay.count());
        start({module});
        ASSERT_TRUE(waitUntilSettingsWritten());
        std::this_thread::sleep_for(delay);
        // A close after the window was shown but before it opened the file
        // keeps the folder the window showed: a first start's "Computer".
        terminateAndExpectSavedEnd({files().string(), "Computer"}, true);
    }
}

// A close request while a first start is still building the window ends the
// program, at whichever step the start-up is: whatever was saved by then is
// whole (the settings file parses, and the first start's file types are
// all there or none is).
TEST_F(ProgramEndTest, TerminationDuringAFirstStartEndsTheProgramWithWholeSettings) {
    const std::string module = (files() / "library.dll").string();
    ASSERT_TRUE(pixtest::WriteFileBytes(module, LargeModule(3000)));
    for (auto delay : {50ms, 150ms, 300ms}) {
        SCOPED_TRACE(delay.count());
        start({module});
        std::this_thread::sleep_for(delay);
        ASSERT_EQ(::kill(pid_, SIGTERM), 0);
        const int status = endedWithin();
        ASSERT_NE(status, -1) << "the program did not end after SIGTERM";
        // Before the handler is there the system's action ends it; after, it
        // ends by itself.
        EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM))
            << "status " << status;
        if (!fs::exists(settingsFile())) {
            continue;
        }
        const std::string text = pixtest::ReadFileText(settingsFile().string());
        ASSERT_TRUE(platform::ParseRegText(text).tree) << text;
        platform::Registry reader(settingsFile().string());
        if (reader.OpenKeyReadOnly("Software\\Pixmarrow\\FileOptions")) {
            EXPECT_EQ(reader.GetValueNames().size(), 8u) << text;
        }
    }
}

// A message box waits for an answer in its own loop; SIGTERM ends the program
// all the same.
TEST_F(ProgramEndTest, TerminationWithAMessageBoxOpenEndsTheProgram) {
    start({(files() / "missing.dll").string()});
    ASSERT_TRUE(waitUntilSettingsWritten());
    std::this_thread::sleep_for(500ms);  // the box is open by then
    ASSERT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended by itself";
    terminateAndExpectSavedEnd({});
}

// Another process keeps the settings lock: the close does not wait for it
// without end, and the settings are saved all the same.
TEST_F(ProgramEndTest, TerminationWhileAnotherProcessHoldsTheSettingsLockEndsTheProgram) {
    start({files().string()});
    ASSERT_TRUE(waitUntilSettingsWritten());
    std::this_thread::sleep_for(1000ms);
    const std::string lockPath = settingsFile().string() + ".lock";
    const int holder = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    terminateAndExpectSavedEnd({files().string()});
    ::close(holder);
}

// A name that is not UTF-8 is opened as it is spelt: its folder is the one
// shown, and so the one saved.
TEST_F(ProgramEndTest, APathThatIsNotUtf8IsOpened) {
    const fs::path folder = files() / "caf\xe9";
    fs::create_directories(folder);
    ASSERT_TRUE(pixtest::WriteFileBytes((folder / "\xe4.ico").string(), ManyImagesIconFile(3)));
    start({(folder / "\xe4.ico").string()});
    ASSERT_TRUE(waitUntilSettingsWritten());
    std::this_thread::sleep_for(500ms);
    terminateAndExpectSavedEnd({folder.string()});
}

}  // namespace
