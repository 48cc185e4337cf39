// The host's path rules: parent folders, absolute paths and the current folder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/paths/Paths.h"

namespace platform {
namespace {

TEST(PathsTest, TheParentFolderOfAPath) {
    struct Case {
        const char* path;
        const char* parent;
    };
    // The root is its own parent, and a name without any separator also gives "/", not an empty
    // string or ".".
    for (const Case& c : {Case{"/home/me/a.ico", "/home/me"}, Case{"/home", "/"}, Case{"/", "/"},
                          Case{"/a b/c", "/a b"}, Case{"name", "/"}}) {
        EXPECT_EQ(ParentFolderOf(c.path), c.parent) << c.path;
    }
}

TEST(PathsTest, ABareNameIsHeldByTheCurrentFolder) {
    // ParentFolderOf answers "/" for this same bare name; FolderHolding answers ".", so the result
    // still leads to the file.
    EXPECT_EQ(FolderHolding("name"), ".");
    EXPECT_EQ(FolderHolding("/home/me/a.ico"), "/home/me");
    EXPECT_EQ(FolderHolding("/a.ico"), "/");
}

TEST(PathsTest, TheFolderPartKeepsItsSeparator) {
    struct Case {
        const char* path;
        const char* folderPart;
    };
    // Only what follows the last separator is dropped, so "/home/" stays whole and a bare name has
    // an empty folder part.
    for (const Case& c : {Case{"/home/me/a.ico", "/home/me/"}, Case{"/a.ico", "/"},
                          Case{"/home/", "/home/"}, Case{"a.ico", ""}, Case{"", ""}}) {
        EXPECT_EQ(FolderPartOf(c.path), c.folderPart) << c.path;
    }
}

TEST(PathsTest, AnAbsolutePathHasNoDotStepsAndNoTrailingSeparator) {
    const std::string current = std::filesystem::current_path().string();
    struct Case {
        std::string path;
        std::string absolute;
    };
    // In the second row "." vanishes and ".." cancels "me", leaving /home/you. Relative rows are
    // built from the folder the test happens to run in.
    const Case cases[] = {
        {"/home/me/", "/home/me"},     {"/home/./me/../you", "/home/you"}, {"/", "/"}, {"//", "/"},
        {"a.ico", current + "/a.ico"}, {"./sub/", current + "/sub"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AbsolutePath(c.path), c.absolute) << c.path;
    }
}

TEST(PathsTest, TheCurrentFolderIsEmptyOnceItIsRemoved) {
    const std::filesystem::path before = std::filesystem::current_path();
    EXPECT_EQ(CurrentDirectory(), before.string());

    const std::filesystem::path gone = before / "gone";
    std::filesystem::create_directory(gone);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    std::filesystem::remove(gone);
    EXPECT_EQ(CurrentDirectory(), "");
    // The working directory belongs to the whole process, so later tests would otherwise start in
    // a removed folder.
    ASSERT_EQ(::chdir(before.c_str()), 0);
}

}  // namespace
}  // namespace platform
