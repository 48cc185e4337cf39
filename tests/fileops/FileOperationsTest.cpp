// The rename rule, free names, the freedesktop trash, the clipboard formats
// of file managers and the Exec lines of desktop entries.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "fileops/RenameRule.h"
#include "platform/shell/DesktopApps.h"
#include "platform/shell/FileCopy.h"
#include "platform/shell/FileOperations.h"
#include "platform/shell/ShellClipboard.h"
#include "platform/shell/Trash.h"

namespace {

namespace fs = std::filesystem;

// Runs the rename rule and the platform's file operations, mostly on real files in temporary
// folders, and compares contents to see which file ended up under which name. ReadAll gives empty
// text for a file it cannot open, so a missing file fails a comparison with expected content. The
// trash tests share the home trash below XDG_DATA_HOME, which must be set, and clear it before
// they use it. The mount point function and the environment variables hold for the whole process,
// so the tests put them in place just before the call they matter to and take them back right
// after it.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The typed text replaces all before the last extension, which is kept: archive.tar.gz with x
// gives x.gz, and a typed logo.png still gets .ico. README has no extension to add, so "." and
// ".." would stay as typed and name a folder; they are refused, as are empty text and text with a
// slash.
TEST(RenameRuleTest, FolderPartTypedNameAndOldExtension) {
    struct Case {
        const char* oldPath;
        const char* typed;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"/d/icon.ico", "logo", "/d/logo.ico"},
        {"/d/a.b", "c", "/d/c.b"},  // a folder a.b
        {"/d/archive.tar.gz", "x", "/d/x.gz"},
        {"/d/README", "readme", "/d/readme"},
        {"/d/icon.ico", "logo.png", "/d/logo.png.ico"},
        {"/d/icon.ico", "", std::nullopt},
        {"/d/icon.ico", "../up", std::nullopt},
        {"/d/icon.ico", "a/b", std::nullopt},
        {"/d/README", "..", std::nullopt},
        {"/d/README", ".", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileops::RenamedPath(c.oldPath, c.typed), c.expected)
            << c.oldPath << " " << c.typed;
    }
    // The length of 3 keeps the zero byte in the string. Without it the text would end at "a", a
    // valid name, and the table's const char* could not carry this case.
    EXPECT_EQ(fileops::RenamedPath("/d/icon.ico", std::string("a\0b", 3)), std::nullopt);
}

TEST(FreeNameTest, NumbersBeforeTheExtensionOfFilesAndAfterFolderNames) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    std::ofstream(d + "/logo.ico") << "x";
    fs::create_directory(d + "/a.b");
    // A path that is not taken comes back unchanged.
    EXPECT_EQ(platform::FreeName(d + "/free.ico", false), d + "/free.ico");
    EXPECT_EQ(platform::FreeName(d + "/logo.ico", false), d + "/logo (2).ico");
    std::ofstream(d + "/logo (2).ico") << "x";
    // With logo.ico and logo (2).ico both taken, counting goes on to 3.
    EXPECT_EQ(platform::FreeName(d + "/logo.ico", false), d + "/logo (3).ico");
    // For a folder the point in a.b starts no extension, so the number goes to the very end and
    // not before .b.
    EXPECT_EQ(platform::FreeName(d + "/a.b", true), d + "/a.b (2)");
}

TEST(RenameTest, ACollisionPicksAFreeNameAndNothingIsReplaced) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    std::ofstream(d + "/old.ico") << "old";
    // The two files differ in content, so an overwritten logo.ico would show.
    std::ofstream(d + "/logo.ico") << "kept";
    const platform::FileResult renamed =
        platform::RenameOnCollision(d + "/old.ico", d + "/logo.ico");
    ASSERT_TRUE(renamed);
    // The result carries the name really used, which may differ from the one asked for.
    const std::string final = renamed.path;
    EXPECT_EQ(final, d + "/logo (2).ico");
    EXPECT_EQ(ReadAll(d + "/logo.ico"), "kept");
    EXPECT_EQ(ReadAll(final), "old");
    const platform::FileResult missing = platform::RenameOnCollision(d + "/missing", d + "/x");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error.empty());
}

// A folder is never pasted into itself or below itself, also when the target
// is reached through a link; the copy would hold its own copy without end.
TEST(CopyIntoTest, AFolderIsNotCopiedIntoItselfThroughALink) {
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    fs::create_directories(d + "/a/sub");
    std::ofstream(d + "/a/sub/x.ico") << "x";
    fs::create_directory_symlink(d + "/a", d + "/link");
    // The path through the link does not begin with d + "/a", so comparing the texts alone would
    // miss that it lies inside the folder.
    for (const std::string& folder : {d + "/a", d + "/a/sub", d + "/link/sub"}) {
        const platform::FileResult copied = platform::CopyInto({d + "/a"}, folder, false);
        EXPECT_FALSE(copied) << folder;
        EXPECT_NE(copied.error.find("cannot be copied into itself"), std::string::npos) << folder;
    }
    EXPECT_FALSE(fs::exists(d + "/a/sub/a"));
    EXPECT_FALSE(fs::exists(d + "/a/a (2)"));

    // Beside itself it is copied whole.
    fs::create_directory(d + "/b");
    EXPECT_TRUE(platform::CopyInto({d + "/a"}, d + "/b", false));
    EXPECT_EQ(ReadAll(d + "/b/a/sub/x.ico"), "x");
}

TEST(TrashTest, FilesGoToTheTrashWithTheirInfoAndSameNamesStayApart) {
    QTemporaryDir dir;
    const std::string trash = platform::HomeTrashFolder();
    EXPECT_EQ(trash, std::string(std::getenv("XDG_DATA_HOME")) + "/Trash");
    // Leftovers of the same name would push the new files on to numbered names.
    fs::remove_all(trash);
    const std::string d = dir.path().toStdString();
    fs::create_directories(d + "/one two");
    // The space and the percent sign must be escaped in the info file (one%20two, a%25.txt), while
    // the file in the trash keeps its plain name.
    std::ofstream(d + "/one two/a%.txt") << "first";
    ASSERT_TRUE(platform::MoveToTrash(d + "/one two/a%.txt"));
    std::ofstream(d + "/one two/a%.txt") << "second";
    ASSERT_TRUE(platform::MoveToTrash(d + "/one two/a%.txt"));
    EXPECT_FALSE(fs::exists(d + "/one two/a%.txt"));
    EXPECT_EQ(ReadAll(trash + "/files/a%.txt"), "first");
    // Here the number follows the whole name, unlike the " (2)" of FreeName, and the info file
    // takes the same numbered name.
    EXPECT_EQ(ReadAll(trash + "/files/a%.txt.2"), "second");
    const std::string info = ReadAll(trash + "/info/a%.txt.trashinfo");
    // The slash is exempt from escaping, so the path keeps its folders readable.
    const std::string escaped =
        QUrl::toPercentEncoding(QString::fromStdString(d + "/one two/a%.txt"), "/").toStdString();
    // Compares only the beginning, as the date that follows changes with each run.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + escaped + "\nDeletionDate=", 0), 0u) << info;
    EXPECT_TRUE(fs::exists(trash + "/info/a%.txt.2.trashinfo"));

    // A folder goes whole.
    fs::create_directories(d + "/folder/inner");
    std::ofstream(d + "/folder/inner/f") << "f";
    ASSERT_TRUE(platform::MoveToTrash(d + "/folder"));
    EXPECT_EQ(ReadAll(trash + "/files/folder/inner/f"), "f");

    // Nothing to move: no info is left behind.
    const platform::FileResult missing = platform::MoveToTrash(d + "/missing");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_FALSE(fs::exists(trash + "/info/missing.trashinfo"));
}

// The choice goes from .Trash/uid, which needs a real folder with the sticky bit, to .Trash-uid,
// and to the home trash when that cannot be made. An object on the home's file system goes to the
// home trash even though a usable .Trash stands beside it.
TEST(TrashTest, ObjectsOfOtherFileSystemsGoToTheTrashOfTheirFileSystem) {
    const std::string uid = std::to_string(::getuid());
    enum class Shared { None, Sticky, NotSticky, LinkToSticky };
    struct Case {
        const char* what;
        bool onHomeSystem;
        Shared shared;
        // A plain file then sits at .Trash-uid, so no folder can be made there.
        bool ownTrashBlocked;
        std::string trash;  // below the file system's folder; "HOME" for the home trash
    };
    const Case cases[] = {
        {"on the home's file system", true, Shared::Sticky, false, "HOME"},
        {"shared sticky .Trash", false, Shared::Sticky, false, ".Trash/" + uid},
        {".Trash without the sticky bit", false, Shared::NotSticky, false, ".Trash-" + uid},
        {".Trash a link to a sticky folder", false, Shared::LinkToSticky, false, ".Trash-" + uid},
        {"no .Trash", false, Shared::None, false, ".Trash-" + uid},
        {"own trash cannot be made", false, Shared::None, true, "HOME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const std::string top = dir.path().toStdString();
        // Every case moves an f.txt, and two of them end in the home trash; the second would
        // otherwise find the name taken.
        fs::remove_all(platform::HomeTrashFolder());
        // Paths at or below top report top as their file system, all others the root. The slash
        // added to both sides keeps a neighbour such as top + "x" from matching.
        platform::SetMountPointFunction([&](const std::string& path) {
            return !c.onHomeSystem && (path + "/").rfind(top + "/", 0) == 0 ? top
                                                                            : std::string("/");
        });
        fs::create_directories(top + "/some dir");
        std::ofstream(top + "/some dir/f.txt") << "content";
        // The mode is set by chmod because the umask could take bits away from a newly created
        // folder.
        fs::create_directories(top + "/sticky");
        ::chmod((top + "/sticky").c_str(), 01777);
        if (c.shared == Shared::Sticky || c.shared == Shared::NotSticky) {
            fs::create_directories(top + "/.Trash");
            ::chmod((top + "/.Trash").c_str(), c.shared == Shared::Sticky ? 01777 : 0777);
        } else if (c.shared == Shared::LinkToSticky) {
            fs::create_directory_symlink(top + "/sticky", top + "/.Trash");
        }
        if (c.ownTrashBlocked) {
            std::ofstream(top + "/.Trash-" + uid) << "a file";
        }

        const platform::FileResult moved = platform::MoveToTrash(top + "/some dir/f.txt");
        // Taken back before the assertion, which leaves the test when it fails: the function
        // refers to c and top, and both end with this round.
        platform::SetMountPointFunction({});
        ASSERT_TRUE(moved) << moved.error;
        const bool home = c.trash == "HOME";
        const std::string trash = home ? platform::HomeTrashFolder() : top + "/" + c.trash;
        EXPECT_FALSE(fs::exists(top + "/some dir/f.txt"));
        EXPECT_EQ(ReadAll(trash + "/files/f.txt"), "content");
        // The home trash keeps absolute paths, the others the path below
        // the file system's folder.
        const std::string recorded = home ? top + "/some%20dir/f.txt" : "some%20dir/f.txt";
        // The line breaks on both sides match the whole line, so an absolute path cannot pass for
        // a relative one.
        EXPECT_NE(ReadAll(trash + "/info/f.txt.trashinfo").find("\nPath=" + recorded + "\n"),
                  std::string::npos)
            << ReadAll(trash + "/info/f.txt.trashinfo");
        if (c.trash.rfind(".Trash-", 0) == 0) {
            struct stat info {};
            // lstat does not follow links, so the mode is that of the trash folder itself; 0700
            // shuts out other users.
            ASSERT_EQ(::lstat(trash.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0700u);
        }
        EXPECT_FALSE(fs::exists(top + "/sticky/" + uid)) << "no trash through a link";
    }
}

TEST(MountPointTest, TheTopFolderOfTheFileSystem) {
    EXPECT_EQ(platform::MountPointOf("/"), "/");
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    // A path that does not exist yet belongs to the file system of the folder it would be made in.
    EXPECT_EQ(platform::MountPointOf(d + "/not/there/yet"), platform::MountPointOf(d));
    if (fs::exists("/proc/self/fd")) {
        EXPECT_EQ(platform::MountPointOf("/proc/self/fd"), "/proc");
    }
}

TEST(ClipboardFormatsTest, CopiedAndCutFilesAsFileManagersExchangeThem) {
    // A cut is written in two formats: the GNOME one has the verb on its first line and no line
    // break at the end, while the URI list ends each line with CR LF and cannot say that it is a
    // cut. Reading the data back must return the cut flag and the unescaped paths.
    std::unique_ptr<QMimeData> data(platform::MakeFileMimeData({"/a b/c.txt", "/d"}, true));
    EXPECT_EQ(data->data("x-special/gnome-copied-files").toStdString(),
              "cut\nfile:///a%20b/c.txt\nfile:///d");
    EXPECT_EQ(data->data("text/uri-list").toStdString(), "file:///a%20b/c.txt\r\nfile:///d\r\n");
    auto files = platform::ReadFileMimeData(data.get());
    ASSERT_TRUE(files);
    EXPECT_TRUE(files->cut);
    EXPECT_EQ(files->paths, (std::vector<std::string>{"/a b/c.txt", "/d"}));

    // A plain URI list (a browser or a file manager without the special
    // format) is a copy; addresses that are no local files are left out.
    QMimeData list;
    list.setUrls({QUrl("file:///x/y.dll"), QUrl("https://example.org/z")});
    files = platform::ReadFileMimeData(&list);
    ASSERT_TRUE(files);
    EXPECT_FALSE(files->cut);
    EXPECT_EQ(files->paths, std::vector<std::string>{"/x/y.dll"});

    QMimeData text;
    text.setText("/not/files");
    // Plain text is not taken for files, even when it looks like a path.
    EXPECT_FALSE(platform::ReadFileMimeData(&text));
}

TEST(DesktopAppsTest, ExecLinesTakeTheFilesAtTheirFieldCodes) {
    using Args = std::vector<std::string>;
    // %U takes all the files.
    EXPECT_EQ(platform::ExecArguments("gimp-2.10 %U", {"/a", "/b"}),
              (Args{"gimp-2.10", "/a", "/b"}));
    // %f takes a single file, so /b is dropped.
    EXPECT_EQ(platform::ExecArguments("edit --new %f", {"/a", "/b"}),
              (Args{"edit", "--new", "/a"}));
    // %i and %c add nothing here, and as no code takes files, the file is added at the end.
    EXPECT_EQ(platform::ExecArguments("viewer %i %c", {"/a"}), (Args{"viewer", "/a"}));
    // Quotes hold "my app" together as one argument, and a path with a space is not split either.
    EXPECT_EQ(platform::ExecArguments("\"my app\" %F", {"/a b"}), (Args{"my app", "/a b"}));
}

TEST(DesktopAppsTest, ApplicationsComeFromTheDesktopEntriesOfTheType) {
    QTemporaryDir dir;
    const std::string data = dir.path().toStdString();
    fs::create_directories(data + "/applications");
    // Three entries, one match: Viewer names the type second in its list, Hidden names it but has
    // NoDisplay, and Editor is for another type.
    std::ofstream(data + "/applications/viewer.desktop")
        << "[Desktop Entry]\nName=Viewer\nExec=viewer %f\nMimeType=image/png;image/x-icon;\n";
    std::ofstream(data + "/applications/hidden.desktop")
        << "[Desktop Entry]\nName=Hidden\nExec=h %f\nNoDisplay=true\nMimeType=image/x-icon;\n";
    std::ofstream(data + "/applications/editor.desktop")
        << "[Desktop Entry]\nName=Editor\nExec=editor %F\nMimeType=text/plain;\n";
    // Copied into a string, because the pointer from getenv need not stay valid once setenv
    // changes the variable.
    const std::string previous = std::getenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (data + "/none").c_str(), 1);
    // XDG_DATA_DIRS names a folder that does not exist, so the applications installed on the
    // machine cannot add to the result.
    std::vector<platform::DesktopApp> apps = platform::ApplicationsForType("image/x-icon");
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    ::unsetenv("XDG_DATA_DIRS");
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].name, "Viewer");
    // The id is the file name of the entry, not its Name.
    EXPECT_EQ(apps[0].id, "viewer.desktop");
}

}  // namespace
