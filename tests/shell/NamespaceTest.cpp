// The namespace of this desktop over folders made at run time: enumeration,
// names in their STRRET forms, attributes, order, binding, the desktop and
// Computer, object information, file data and the folder picker.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "ShellFixtures.h"
#include "platform/shell/BrowseForFolder.h"
#include "platform/shell/FileInfo.h"
#include "platform/shell/FileSystem.h"
#include "platform/shell/Namespace.h"
#include "platform/ui/ScriptedDialogService.h"
#include "platform/shell/ItemQueries.h"
#include "support/Privileges.h"

namespace {

using namespace platform;
using shelltest::EnumeratedNames;
using shelltest::FolderFixture;
using shelltest::ScopedDrives;
using shelltest::ScopedHome;

// The hidden flag selects nothing by itself here; it widens the two kind flags, so lookups need
// all three to find any object.
constexpr uint32_t kEverything = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;

// Puts names in byte order for comparisons where the enumeration order is not part of the check.
// Capitals sort before small letters, and "b.txt" before "beta" because '.' is below 'e'.
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// A list that frees itself.
struct OwnedList {
    platform::ItemIdListPtr list;
    explicit OwnedList(LPITEMIDLIST l) : list(l) {}
    // Lends the pointer so the object can be passed straight to shell calls. Ownership stays here:
    // the callee must not free it, and the pointer ends with this object.
    operator LPITEMIDLIST() const { return list.get(); }
};

// Gives each test an empty temporary folder, a drive list of just "/" and the desktop folder, and
// checks that the test left no list blocks behind.
class NamespaceTest : public ::testing::Test {
protected:
    void SetUp() override { liveBefore_ = SHGetMalloc()->LiveBlocks(); }
    // Runs after the test body's locals are destroyed, so lists held in OwnedList are already
    // freed. One kept in a fixture member would still count as live here.
    void TearDown() override { EXPECT_EQ(SHGetMalloc()->LiveBlocks(), liveBefore_); }

    // Goes through an absolute list bound from the desktop. The list is freed on return, so the
    // folder must not depend on it; a failed bind comes back as null for the test to assert on.
    std::shared_ptr<ShellFolder> FolderAt(const std::string& path) {
        OwnedList pidl(ILCreateFromPathA(path));
        return desktop_->BindToObject(pidl);
    }

    // The relative list of the object named name in folder (caller frees).
    LPITEMIDLIST ItemNamed(const ShellFolder& folder, const std::string& name) {
        auto items = folder.EnumObjects(kEverything);
        // Each list that does not match is freed at the end of its round; release() hands the
        // matching one to the caller. A null enumerator skips the loop and ends in the failure
        // below.
        while (platform::ItemIdListPtr item{items ? items->Next() : nullptr}) {
            if (platform::GetItemDisplayName(&folder, item.get(), false) == name) {
                return item.release();
            }
        }
        // Records the failure without stopping the test, so callers go on with a null list.
        ADD_FAILURE() << "no object named " << name;
        return nullptr;
    }

    FolderFixture fixture_;
    // Keeps the machine's real mounts out of the results. A test that needs a volume puts its own
    // ScopedDrives on top, which ends first and restores this one.
    ScopedDrives drives_{{"/"}};
    std::shared_ptr<ShellFolder> desktop_ = SHGetDesktopFolder();

private:
    size_t liveBefore_ = 0;
};

TEST_F(NamespaceTest, EnumerationFlagsChooseFoldersFilesAndHiddenObjects) {
    fixture_.folder("Alpha");
    fixture_.folder("beta");
    fixture_.folder(".hidden");
    fixture_.file("b.txt");
    fixture_.file(".dot");
    auto folder = FolderAt(fixture_.path());
    ASSERT_TRUE(folder);
    struct Case {
        uint32_t flags;
        std::vector<std::string> names;
    };
    // The expected names are already in the order Sorted() gives. The dot names appear only in the
    // last case, the one with the hidden flag.
    const Case cases[] = {
        {SHCONTF_FOLDERS, {"Alpha", "beta"}},
        {SHCONTF_NONFOLDERS, {"b.txt"}},
        {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, {"Alpha", "b.txt", "beta"}},
        {kEverything, {".dot", ".hidden", "Alpha", "b.txt", "beta"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sorted(EnumeratedNames(*folder, c.flags)), c.names) << "flags " << c.flags;
    }
}

TEST_F(NamespaceTest, LinksToFoldersAreFoldersAndALoopIsWalkedOneLevelPerBind) {
    fixture_.folder("dir/Alpha/Inner");
    // Link targets count from the link's own directory, so "Alpha" is dir/Alpha and "." is dir
    // itself. The links "self" and "missing" lead to no folder; they are still listed, among the
    // files.
    fixture_.link("dir/to-alpha", "Alpha");
    fixture_.link("dir/loop", ".");
    fixture_.link("dir/self", "self");
    fixture_.link("dir/dangling", "missing");
    auto folder = FolderAt(fixture_.at("dir"));
    ASSERT_TRUE(folder);
    EXPECT_EQ(Sorted(EnumeratedNames(*folder, SHCONTF_FOLDERS)),
              (std::vector<std::string>{"Alpha", "loop", "to-alpha"}));
    EXPECT_EQ(Sorted(EnumeratedNames(*folder, SHCONTF_NONFOLDERS)),
              (std::vector<std::string>{"dangling", "self"}));

    // Each bind through the loop goes one level down and no further.
    std::shared_ptr<ShellFolder> current = folder;
    for (int depth = 0; depth < 3; ++depth) {
        // Freed at the end of each round, after current has moved on to the next level.
        OwnedList loop(ItemNamed(*current, "loop"));
        EXPECT_TRUE(platform::HasSubFolders(current.get(), loop));
        current = current->BindToObject(loop);
        ASSERT_TRUE(current);
    }
    // The path grows by one "loop" per bind and is not resolved back to dir, although all the
    // levels are the same directory on disk.
    EXPECT_EQ(current->location().path, fixture_.at("dir/loop/loop/loop"));
    EXPECT_EQ(Sorted(EnumeratedNames(*current, SHCONTF_FOLDERS)),
              (std::vector<std::string>{"Alpha", "loop", "to-alpha"}));
}

TEST_F(NamespaceTest, NamesComeInTheFormThatFits) {
    fixture_.folder("Alpha");
    auto folder = FolderAt(fixture_.path());
    OwnedList alpha(ItemNamed(*folder, "Alpha"));

    STRRET name;
    ASSERT_TRUE(folder->GetDisplayNameOf(alpha, SHGDN_NORMAL, name));
    // A plain name is already stored in the item, so the record merely points into it. That is why
    // the same list must be passed to StrRetToText.
    EXPECT_EQ(name.uType, STRRET_OFFSET);
    EXPECT_EQ(platform::StrRetToText(alpha, name), "Alpha");
    ASSERT_TRUE(folder->GetDisplayNameOf(alpha, SHGDN_FORPARSING, name));
    // The full path is not in the item and has to be written into the record.
    EXPECT_EQ(name.uType, STRRET_CSTR);
    EXPECT_EQ(platform::StrRetToText(alpha, name), fixture_.at("Alpha"));

    // 120 + 1 + 120 + 1 + 40 = 282 characters below the temporary folder, too long for the
    // record's fixed buffer, while each single name stays within the usual 255-byte limit for file
    // names.
    std::string deep = fixture_.folder(std::string(120, 'd') + "/" + std::string(120, 'e') + "/" +
                                       std::string(40, 'f'));
    // Cut at the last slash, so that the leaf can be looked up as an item relative to its direct
    // parent.
    auto deepParent = FolderAt(deep.substr(0, deep.rfind('/')));
    OwnedList leaf(ItemNamed(*deepParent, std::string(40, 'f')));
    ASSERT_TRUE(deepParent->GetDisplayNameOf(leaf, SHGDN_FORPARSING, name));
    EXPECT_EQ(name.uType, STRRET_WSTR);
    EXPECT_EQ(platform::GetItemDisplayName(deepParent.get(), leaf, true), deep);
}

TEST_F(NamespaceTest, DesktopNamesComputerAndTheRootDrive) {
    OwnedList drives(SHGetSpecialFolderLocation(CSIDL_DRIVES));
    EXPECT_EQ(platform::GetItemDisplayName(desktop_.get(), drives, false), "Computer");
    // Computer has no path, so its parsing name is the same as its display name, unlike the root
    // drive below.
    EXPECT_EQ(platform::GetItemDisplayName(desktop_.get(), drives, true), "Computer");
    OwnedList root(ILCreateFromPathA("/"));
    EXPECT_EQ(platform::GetItemDisplayName(desktop_.get(), root, false), "File System");
    EXPECT_EQ(platform::GetItemDisplayName(desktop_.get(), root, true), "/");
    OwnedList desktopList(SHGetSpecialFolderLocation(CSIDL_DESKTOP));
    // The desktop is the root of the namespace: its list is the terminator alone.
    EXPECT_EQ(platform::GetIDListSize(desktopList), 2u);
}

TEST_F(NamespaceTest, AnObjectTheFolderCannotNameHasNoNameAndNoAttributes) {
    auto folder = FolderAt(fixture_.path());
    // A well-formed item of a kind that belongs under Computer. An ordinary folder must refuse it
    // by its kind, even though "/" exists on disk.
    auto driveItem = EncodeItem(ItemKind::Drive, "/");
    OwnedList misplaced(CreateIdList(std::span(&driveItem, 1)));
    EXPECT_EQ(platform::GetItemDisplayName(folder.get(), misplaced, false), "");
    EXPECT_EQ(platform::GetItemDisplayName(folder.get(), misplaced, true), "");
    EXPECT_FALSE(platform::IsFolderItem(folder.get(), misplaced));
    EXPECT_FALSE(folder->BindToObject(misplaced));
}

TEST_F(NamespaceTest, HasSubfolderLooksForOneFolder) {
    fixture_.folder("parent/with/child");
    fixture_.folder("parent/empty");
    fixture_.file("parent/files/a.txt");
    fixture_.file("parent/files/b.txt");
    fixture_.folder("parent/target");
    // The target counts from parent/linked, so it leads to parent/target. A folder whose sole
    // entry is a link to a folder must count as having a subfolder.
    fixture_.link("parent/linked/to-target", "../target");
    fixture_.file("parent/plain.txt");
    auto folder = FolderAt(fixture_.at("parent"));
    // A folder holding only files has no subfolder, and asking about a plain file gives false
    // rather than an error.
    const std::pair<const char*, bool> cases[] = {
        {"with", true}, {"empty", false}, {"files", false}, {"linked", true}, {"plain.txt", false},
    };
    for (const auto& [name, expected] : cases) {
        OwnedList item(ItemNamed(*folder, name));
        EXPECT_EQ(platform::HasSubFolders(folder.get(), item), expected) << name;
    }
}

TEST_F(NamespaceTest, UnreadableFolderHasNoChildrenAndBindingTellsWhy) {
    pixtest::FileAccessChecked checked;
    // Mode 0 does not stop a process that bypasses permission checks, as root does, so the rest
    // proves something only while checking is active.
    ASSERT_TRUE(checked.active());
    std::string locked = fixture_.folder("locked");
    fixture_.folder("locked/inner");
    ::chmod(locked.c_str(), 0);
    auto folder = FolderAt(fixture_.path());
    OwnedList item(ItemNamed(*folder, "locked"));
    EXPECT_TRUE(platform::IsFolderItem(folder.get(), item));
    // Binding works because finding the directory needs rights on its parent alone; the missing
    // read right shows up when its entries are listed.
    auto lockedFolder = folder->BindToObject(item);
    ASSERT_TRUE(lockedFolder);
    ShellError error;
    // A failed EXPECT does not leave the test, so the chmod at the end still runs and the fixture
    // can delete the folder.
    EXPECT_FALSE(lockedFolder->EnumObjects(kEverything, &error));
    EXPECT_EQ(error.code, EACCES);
    ::chmod(locked.c_str(), 0755);
}

TEST_F(NamespaceTest, BindingToAFileOrAMissingFolderFails) {
    fixture_.file("file.txt");
    std::string gone = fixture_.folder("gone");
    auto folder = FolderAt(fixture_.path());
    OwnedList file(ItemNamed(*folder, "file.txt"));
    // Made while the directory still exists. After the rmdir the item still says folder, so the
    // bind has to look at the disk to notice.
    OwnedList goneItem(ItemNamed(*folder, "gone"));
    ::rmdir(gone.c_str());
    ShellError error;
    EXPECT_FALSE(folder->BindToObject(file, &error));
    // The two failures stay distinguishable: a file gives ENOTDIR, a folder that has vanished
    // gives ENOENT.
    EXPECT_EQ(error.code, ENOTDIR);
    EXPECT_FALSE(folder->BindToObject(goneItem, &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_FALSE(error.text.empty());
}

TEST_F(NamespaceTest, CompareIdsPutsFoldersFirstThenNaturalOrderWithoutCase) {
    // None of these exist on disk: the order comes from the kind and name in the items alone.
    // Folder "b" precedes file "a.txt", "file2" precedes "file10" because digits compare as
    // numbers, and "abc" precedes "ABD" because case is ignored.
    const std::vector<std::pair<ItemKind, std::string>> entries = {
        {ItemKind::Folder, "b"},     {ItemKind::File, "a.txt"},  {ItemKind::Folder, "file10"},
        {ItemKind::Folder, "file2"}, {ItemKind::Folder, "ABD"},  {ItemKind::Folder, "abc"},
        {ItemKind::File, "Z10.txt"}, {ItemKind::File, "z9.txt"},
    };
    auto folder = FolderAt(fixture_.path());
    // Bare pointers that sort can swap freely. Nothing may leave the test before the loop below
    // frees them.
    std::vector<LPITEMIDLIST> lists;
    for (const auto& [kind, name] : entries) {
        auto item = EncodeItem(kind, name);
        lists.push_back(CreateIdList(std::span(&item, 1)));
    }
    // A negative result means that a comes first, which is the "less than" that sort needs.
    std::sort(lists.begin(), lists.end(),
              [&](LPCITEMIDLIST a, LPCITEMIDLIST b) { return folder->CompareIDs(0, a, b) < 0; });
    std::vector<std::string> names;
    for (LPITEMIDLIST list : lists) {
        names.push_back(platform::GetItemDisplayName(folder.get(), list, false));
        SHGetMalloc()->Free(list);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"abc", "ABD", "b", "file2", "file10", "a.txt",
                                               "z9.txt", "Z10.txt"}));
}

TEST_F(NamespaceTest, DesktopListsComputerHomeThenTheDesktopDirectory) {
    ScopedHome home(fixture_);
    fixture_.folder("home/me/Schreibtisch/Projekte");
    fixture_.file("home/me/Schreibtisch/notiz.txt");
    fixture_.file("home/me/Schreibtisch/.versteckt");
    // Asked for after ScopedHome has changed the environment; the fixture's desktop_ was obtained
    // before that.
    auto desktop = SHGetDesktopFolder();

    auto names = EnumeratedNames(*desktop, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS);
    // Computer, the home folder and two visible entries. It must be an ASSERT, since the lines
    // below index up to names[3].
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "Computer");
    EXPECT_EQ(names[1], "me");
    // Only the first two places are fixed; the entries of the desktop directory may come in either
    // order.
    EXPECT_EQ(Sorted({names[2], names[3]}), (std::vector<std::string>{"Projekte", "notiz.txt"}));
    // The hidden flag adds ".versteckt".
    EXPECT_EQ(EnumeratedNames(*desktop, kEverything).size(), 5u);

    auto paths = EnumeratedNames(*desktop, SHCONTF_FOLDERS, true);
    // Asking for folders alone drops notiz.txt. The rest appear as paths, except Computer, which
    // has none.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Computer", home.home(), home.desktop() + "/Projekte"}));
}

TEST_F(NamespaceTest, DesktopWithoutItsDirectoryListsComputerAndHome) {
    ScopedHome home(fixture_);
    ::rmdir(home.desktop().c_str());
    // The user directory file still names the removed directory; that must shorten the list, not
    // make the enumeration fail.
    EXPECT_EQ(EnumeratedNames(*SHGetDesktopFolder(), kEverything),
              (std::vector<std::string>{"Computer", "me"}));
}

TEST_F(NamespaceTest, ComputerListsTheDrivesInOrder) {
    std::string volume = fixture_.folder("media/USB Stick");
    // Hides the fixture's drive list until the end of this test, when the fixture's own is put
    // back.
    ScopedDrives drives({"/", volume});
    OwnedList drivesList(SHGetSpecialFolderLocation(CSIDL_DRIVES));
    auto computer = desktop_->BindToObject(drivesList);
    ASSERT_TRUE(computer);
    // A volume is shown by the last part of its mount path and the root by a fixed name; the
    // parsing names below are the full paths.
    EXPECT_EQ(EnumeratedNames(*computer, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS),
              (std::vector<std::string>{"File System", "USB Stick"}));
    EXPECT_EQ(EnumeratedNames(*computer, SHCONTF_FOLDERS, true),
              (std::vector<std::string>{"/", volume}));
}

TEST_F(NamespaceTest, PathsAndListsConvertBothWays) {
    std::string volume = fixture_.folder("vol");
    std::string file = fixture_.file("vol/sub/doc.txt");
    ScopedDrives drives({"/", volume});
    // Covers a file on a volume, the volume itself, a folder reached through the root drive, and
    // the root.
    for (const std::string& path : {file, volume, fixture_.path(), std::string("/")}) {
        OwnedList pidl(ILCreateFromPathA(path));
        std::string back;
        ASSERT_TRUE(SHGetPathFromIDListA(pidl, back)) << path;
        EXPECT_EQ(back, path);
    }
    // The file lies on the volume: Computer, the volume, "sub", "doc.txt".
    OwnedList pidl(ILCreateFromPathA(file));
    auto items = ReadItems(pidl);
    ASSERT_TRUE(items);
    // The file lies below both drives, "/" and vol, and the list must start from the volume. Its
    // drive item keeps the whole mount path as its name, so the items after it hold only what
    // follows that path.
    ASSERT_EQ(items->size(), 4u);
    EXPECT_EQ((*items)[1].data.kind, ItemKind::Drive);
    EXPECT_EQ((*items)[1].data.name, volume);
    EXPECT_EQ((*items)[3].data.kind, ItemKind::File);

    // A relative path and a path that does not exist both give null instead of a list.
    EXPECT_EQ(ILCreateFromPathA("relative/path"), nullptr);
    EXPECT_EQ(ILCreateFromPathA(fixture_.at("missing")), nullptr);
    OwnedList computer(SHGetSpecialFolderLocation(CSIDL_DRIVES));
    // Computer has no place in the file system, so the conversion fails and must leave the
    // caller's string alone.
    std::string path = "unchanged";
    EXPECT_FALSE(SHGetPathFromIDListA(computer, path));
    EXPECT_EQ(path, "unchanged");
}

TEST_F(NamespaceTest, TypeNames) {
    // None of these files exist: the type comes from the name's extension alone, and "SHELL32.DLL"
    // shows that its case does not matter.
    const std::pair<const char*, const char*> cases[] = {
        {"picture.png", "PNG image"},
        {"SHELL32.DLL", "Windows library"},
        {"moricons.icl", "Windows icon library"},
        {"desk.cpl", "Windows control panel item"},
        {"saver.scr", "Windows screen saver"},
        {"control.ocx", "Windows ActiveX control"},
    };
    for (const auto& [name, typeName] : cases) {
        EXPECT_EQ(TypeNameOfFile(name), typeName) << name;
    }
    fixture_.folder("Alpha");
    OwnedList alpha(ILCreateFromPathA(fixture_.at("Alpha")));
    SHFILEINFOA info;
    // SHGFI_PIDL says that the first argument is a list. A result of 0 means failure.
    ASSERT_NE(SHGetFileInfoA(alpha, 0, info, SHGFI_PIDL | SHGFI_TYPENAME | SHGFI_DISPLAYNAME), 0u);
    EXPECT_EQ(info.szDisplayName, "Alpha");
    EXPECT_FALSE(info.szTypeName.empty());
    // A folder must have a type name of its own, not the one given to files of unknown type.
    EXPECT_NE(info.szTypeName, TypeNameOfFile("x.unknownextension"));
}

// The alpha value is the top byte of a pixel. An icon that is transparent throughout would pass
// the size checks and still show nothing.
bool HasVisiblePixel(const gfx::Icon& icon) {
    return std::any_of(icon.colour().begin(), icon.colour().end(),
                       [](gfx::Argb pixel) { return (pixel >> 24) != 0; });
}

TEST_F(NamespaceTest, IconIndexesShareOneSpaceForBothSizes) {
    fixture_.folder("Alpha");
    fixture_.file("picture.png");
    const SystemImageList& images = SystemImageList::Instance();
    std::set<int> distinct;
    for (const char* name : {"Alpha", "picture.png"}) {
        OwnedList pidl(ILCreateFromPathA(fixture_.at(name)));
        int small = platform::GetItemIconIndex(pidl, false, false);
        int large = platform::GetItemIconIndex(pidl, true, false);
        // One index must serve both image lists, so a caller can change size without asking again.
        EXPECT_EQ(small, large) << name;
        // Stops the test before an index past the end is used on the lists below.
        ASSERT_LT(small, images.Count());
        EXPECT_EQ(images.Small().icon(small).width(), 16);
        EXPECT_EQ(images.Large().icon(large).width(), 32);
        EXPECT_TRUE(HasVisiblePixel(images.Small().icon(small))) << name;
        distinct.insert(small);
    }
    // The folder and the PNG file must not share one icon.
    EXPECT_EQ(distinct.size(), 2u);
    EXPECT_EQ(images.Small().count(), images.Large().count());

    SHFILEINFOA info;
    OwnedList alpha(ILCreateFromPathA(fixture_.at("Alpha")));
    // With SHGFI_SYSICONINDEX the return value is the image list itself rather than a plain
    // success value, and SHGFI_SMALLICON picks the small one.
    EXPECT_EQ(SHGetFileInfoA(alpha, 0, info, SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON),
              SystemImageListHandle(true));
    ASSERT_NE(SHGetFileInfoA(alpha, 0, info, SHGFI_PIDL | SHGFI_ICON), 0u);
    ASSERT_TRUE(info.hIcon);
    // Without the small flag the icon comes in the large size.
    EXPECT_EQ(info.hIcon->width(), 32);
}

TEST_F(NamespaceTest, FileDataGivesSizeTimeAndAttributes) {
    std::string file = fixture_.file("data.bin", std::string(1234, 'x'));
    std::string readOnly = fixture_.file(".hidden-ro");
    fixture_.folder("folder");
    ::chmod(readOnly.c_str(), 0444);
    // Access time and modification time, in that order. A fixed whole second lets the check below
    // compare exactly.
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    auto folder = FolderAt(fixture_.path());

    struct Case {
        const char* name;
        uint32_t attributes;
        uint32_t size;
    };
    // The leading dot gives the hidden attribute and mode 0444 the read-only one. A folder carries
    // neither the archive attribute nor a size.
    const Case cases[] = {
        {"data.bin", FILE_ATTRIBUTE_ARCHIVE, 1234},
        {".hidden-ro", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY, 0},
        {"folder", FILE_ATTRIBUTE_DIRECTORY, 0},
    };
    for (const Case& c : cases) {
        OwnedList item(ItemNamed(*folder, c.name));
        WIN32_FIND_DATAA data;
        ASSERT_TRUE(SHGetDataFromIDListA(*folder, item, SHGDFIL_FINDDATA, data)) << c.name;
        EXPECT_EQ(data.dwFileAttributes, c.attributes) << c.name;
        EXPECT_EQ(data.nFileSizeLow, c.size) << c.name;
        EXPECT_EQ(data.cFileName, c.name);
    }
    OwnedList item(ItemNamed(*folder, "data.bin"));
    WIN32_FIND_DATAA data;
    ASSERT_TRUE(SHGetDataFromIDListA(*folder, item, SHGDFIL_FINDDATA, data));
    EXPECT_EQ(std::chrono::system_clock::to_time_t(data.ftLastWriteTime), 1000000000);

    OwnedList computer(SHGetSpecialFolderLocation(CSIDL_DRIVES));
    // Computer has no file behind it, so there is no file data to give.
    EXPECT_FALSE(SHGetDataFromIDListA(*desktop_, computer, SHGDFIL_FINDDATA, data));
}

TEST_F(NamespaceTest, FolderPickerOpensOnTheSelectionAndReturnsTheChosenFolder) {
    std::string chosen = fixture_.folder("chosen");
    ScriptedDialogService dialogs;
    ScopedDialogService scoped(dialogs);
    // The scripted service uses up one answer per dialog. With a single answer queued, the second
    // call at the end of the test counts as cancelled.
    dialogs.folderAnswers.push_back(chosen);

    std::string displayName;
    BROWSEINFOA info;
    info.lpszTitle = "Search folder";
    info.pszDisplayName = &displayName;
    // Once the dialog reports that it is ready, the callback sets the selection; true says that it
    // is given as a path rather than as a list.
    info.lpfn = [&](BrowseDialog& dialog, unsigned message) {
        if (message == BFFM_INITIALIZED) {
            dialog.SendMessage(BFFM_SETSELECTIONA, true, fixture_.path());
        }
        return 0;
    };
    OwnedList pidl(SHBrowseForFolderA(info));
    std::string path;
    ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
    EXPECT_EQ(path, chosen);
    EXPECT_EQ(displayName, "chosen");
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].title, "Search folder");
    // The start folder is named nowhere in info, so it can have reached the request only through
    // the callback.
    EXPECT_EQ(dialogs.folderRequests[0].initialFolder, fixture_.path());

    EXPECT_EQ(SHBrowseForFolderA(info), nullptr);  // no answer left: cancelled
}

}  // namespace
