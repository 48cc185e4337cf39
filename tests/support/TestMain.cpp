// The main of the GoogleTest programs: before any test runs, HOME and the XDG
// folders point into a fresh temporary folder, so that no test can reach the
// real home folder or settings; Qt code runs offscreen.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateHome : public ::testing::Environment {
public:
    PrivateHome() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/pixmarrow-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        setFolder("HOME", "home");
        setFolder("XDG_CONFIG_HOME", "home/.config");
        setFolder("XDG_DATA_HOME", "home/.local/share");
        setFolder("XDG_CACHE_HOME", "home/.cache");
        setFolder("XDG_RUNTIME_DIR", "runtime");
        ::chmod((root_ + "/runtime").c_str(), 0700);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }

    ~PrivateHome() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    void setFolder(const char* variable, const std::string& relative) {
        std::string folder = root_ + "/" + relative;
        std::filesystem::create_directories(folder);
        ::setenv(variable, folder.c_str(), 1);
    }

    std::string root_;
};

}  // namespace

int main(int argc, char** argv) {
    auto* home = new PrivateHome();  // before InitGoogleTest: nothing may see the real home
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(home);
    return RUN_ALL_TESTS();
}
