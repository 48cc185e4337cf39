// The private folders and the file names of icons handed to other programs.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/IconTransfer.h"
#include "support/TestFiles.h"

namespace iconexport {
namespace {

namespace fs = std::filesystem;

TEST(TransferFileNames, CaptionsBecomeSafeDistinctNames) {
    // At 300 bytes the caption exceeds the 255 the expected names fill: 251 + 4 for ".ico" is 255,
    // and the duplicate gives up two more bytes for its suffix, 249 + 2 + 4.
    const std::string longCaption = std::string(300, 'a');
    struct Case {
        std::vector<std::string> captions;
        std::vector<std::string> names;
    } cases[] = {
        {{"shell32-1(32-4)", "shell32-1(32-4)", "shell32-1(32-4)"},
         {"shell32-1(32-4).ico", "shell32-1(32-4)_2.ico", "shell32-1(32-4)_3.ico"}},
        {{"a/b-1(16-4)", "tab\there", ".hidden-2(32-8)", "..", ""},
         {"a_b-1(16-4).ico", "tab_here.ico", "_hidden-2(32-8).ico", "_..ico", "icon.ico"}},
        {{longCaption, longCaption},
         {std::string(251, 'a') + ".ico", std::string(249, 'a') + "_2.ico"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TransferFileNames(c.captions, ".ico"), c.names);
    }
    // A long name is cut before a character, never inside one.
    std::string wide;
    for (int i = 0; i < 200; ++i) {
        wide += "\xC3\xA4";  // ä
    }
    const std::string cut = SafeFileName(wide, ".ico");
    // The extension is counted but not returned: 255 - 4 leaves 251 bytes, and as each character
    // takes two, 125 of them fit, making 250.
    EXPECT_EQ(cut.size(), 250u);
    EXPECT_EQ(cut.substr(cut.size() - 2), "\xC3\xA4");
}

class TransferFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old values are kept before they are overwritten, with nullopt for a variable that
        // was not set, so that TearDown can tell unset from empty.
        for (const char* name : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("XDG_RUNTIME_DIR", dir.file("runtime").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", dir.file("cache").c_str(), 1);
        fs::create_directories(dir.file("runtime"));
        fs::create_directories(dir.file("cache"));
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    // Gives the permission bits alone, without the file type. A path that cannot be read gives 0,
    // which never equals the expected 0700.
    static unsigned ModeOf(const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
    }

    pixtest::ScratchDir dir;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(TransferFolderTest, EachTransferReplacesTheLastAndTheEndRemovesIt) {
    std::string first, second;
    {
        // The inner scope ends the folder's life before the last check, so its destructor must
        // have removed the second directory.
        TransferFolder folder("clipboard");
        first = folder.Renew();
        // Stops here on failure, since an empty path would make the write below go to "/x.ico".
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(fs::path(first).parent_path(), fs::path(dir.file("runtime")));
        EXPECT_EQ(ModeOf(first), 0700u);
        // With a file inside, the next Renew has to remove a directory that is not empty.
        pixtest::WriteFileBytes(first + "/x.ico", std::vector<uint8_t>{1});
        second = folder.Renew();
        EXPECT_NE(second, first);
        EXPECT_FALSE(fs::exists(first));
        EXPECT_TRUE(fs::is_directory(second));
        EXPECT_EQ(folder.path(), second);
    }
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(TransferFolderTest, WithoutARuntimeFolderTheCacheFolderServes) {
    ::unsetenv("XDG_RUNTIME_DIR");
    TransferFolder folder("drag");
    const std::string made = folder.Renew();
    ASSERT_FALSE(made.empty());
    // SetUp makes only the cache folder itself, so Renew has to create the "pixmarrow" level too.
    EXPECT_EQ(fs::path(made).parent_path(), fs::path(dir.file("cache")) / "pixmarrow");
    EXPECT_EQ(ModeOf(made), 0700u);
}

}  // namespace
}  // namespace iconexport
