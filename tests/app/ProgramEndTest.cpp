// The program itself, started as a process (offscreen, in a home of its own):
// SIGTERM ends it at every moment tried - while it reads the icons of the file
// named on its command line, and while a message box waits for an answer -
// and the settings are saved as at any close.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/Registry.h"
#include "support/ImageBlocks.h"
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

    // startPath: the folder the window must have shown, when the test knows it.
    void terminateAndExpectSavedEnd(std::optional<std::string> startPath) {
        ASSERT_EQ(::kill(pid_, SIGTERM), 0);
        int status = endedWithin();
        ASSERT_NE(status, -1) << "the program did not end after SIGTERM";
        EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
        platform::Registry reader(settingsFile().string());
        ASSERT_TRUE(reader.OpenKeyReadOnly("Software\\Pixmarrow\\Options\\ScreenSettings"));
        EXPECT_EQ(reader.GetValueNames().size(), 11u);
        if (startPath) {
            EXPECT_EQ(reader.ReadString("startpath"), *startPath);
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
        terminateAndExpectSavedEnd(files().string());
    }
}

// A message box waits for an answer in its own loop; SIGTERM ends the program
// all the same.
TEST_F(ProgramEndTest, TerminationWithAMessageBoxOpenEndsTheProgram) {
    start({(files() / "missing.dll").string()});
    ASSERT_TRUE(waitUntilSettingsWritten());
    std::this_thread::sleep_for(500ms);  // the box is open by then
    ASSERT_EQ(::waitpid(pid_, nullptr, WNOHANG), 0) << "the program ended by itself";
    terminateAndExpectSavedEnd(std::nullopt);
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
    terminateAndExpectSavedEnd(folder.string());
}

}  // namespace
