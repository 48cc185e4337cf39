// The icons of a system library of a current Windows system come from its
// resource module in SystemResources, as the system's loader takes them.

#include <gtest/gtest.h>

#include <filesystem>

#include "iconpane/PaneRows.h"
#include "icons/IconGroups.h"
#include "icons/IconSources.h"
#include "platform/winres/Module.h"
#include "platform/winres/SystemResources.h"
#include "support/TestFiles.h"

namespace icons {
namespace {

namespace fs = std::filesystem;

std::string FixtureModule(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name + "-x86_64.dll";
}

// A Windows folder in the scratch folder with the library at
// windows/systemFolder/library and the module named by mun (nothing when
// empty) at windows/resourceFolder/munName.
struct WindowsTree {
    std::string library;
    std::string mun;
};

WindowsTree MakeTree(const pixtest::ScratchDir& dir, const std::string& systemFolder,
                     const std::string& libraryModule, const std::string& resourceFolder,
                     const std::string& munName, const std::string& munModule) {
    const fs::path windows = fs::path(dir.path()) / "Windows";
    fs::create_directories(windows / systemFolder);
    WindowsTree tree;
    tree.library = (windows / systemFolder / "shell32.dll").string();
    fs::copy_file(FixtureModule(libraryModule), tree.library);
    if (!munModule.empty()) {
        fs::create_directories(windows / resourceFolder);
        tree.mun = (windows / resourceFolder / munName).string();
        fs::copy_file(FixtureModule(munModule), tree.mun);
    }
    return tree;
}

TEST(SystemResources, ASystemLibraryShowsTheIconsOfItsResourceModuleUnderItsOwnPath) {
    struct Case {
        const char* systemFolder;
        const char* resourceFolder;
        const char* munName;
    };
    // Names compare without case, as on the system's file systems.
    for (const Case& c : {Case{"System32", "SystemResources", "shell32.dll.mun"},
                          Case{"SysWOW64", "SystemResources", "shell32.dll.mun"},
                          Case{"system32", "systemresources", "SHELL32.DLL.MUN"}}) {
        SCOPED_TRACE(c.systemFolder + std::string(" ") + c.munName);
        pixtest::ScratchDir dir;
        WindowsTree tree =
            MakeTree(dir, c.systemFolder, "noicons", c.resourceFolder, c.munName, "grouped");
        std::vector<TFoundFile> records = ReadFileIcons(tree.library).value();
        std::vector<TFoundFile> own = ReadFileIcons(tree.mun).value();
        ASSERT_EQ(records.size(), 3u);
        ASSERT_EQ(own.size(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].Path(), tree.library);
            EXPECT_EQ(records[i].Source->readFrom, tree.mun);
            EXPECT_EQ(records[i].Number, own[i].Number);
            const auto block = records[i].Block();
            const auto expected = own[i].Block();
            EXPECT_TRUE(std::equal(block.begin(), block.end(), expected.begin(), expected.end()));
        }
        EXPECT_TRUE(IconCollection::TestIcons(tree.library));
        EXPECT_FALSE(GroupsOfEntry(tree.library, records[0].Number, records[0].Kind,
                                   /*withFiles=*/true)
                         .empty());
        // The properties dialog says where the images were read.
        EXPECT_EQ(iconpane::PropertiesOf(records[0], 1, ",").readFrom, "Gelesen aus : " + tree.mun);
        EXPECT_EQ(iconpane::PropertiesOf(own[0], 0, ".").readFrom, "");
    }
}

TEST(SystemResources, TheLibraryKeepsItsOwnIconsElsewhereOrWithoutIconsInTheResourceModule) {
    pixtest::ScratchDir dir;
    // Not a system folder: the resource module is not looked at.
    WindowsTree elsewhere =
        MakeTree(dir, "Programs", "noicons", "SystemResources", "shell32.dll.mun", "grouped");
    EXPECT_FALSE(winres::SystemResourcesFileOf(elsewhere.library));
    EXPECT_FALSE(ReadFileIcons(elsewhere.library));
    EXPECT_FALSE(IconCollection::TestIcons(elsewhere.library));

    // A resource module without icons leaves the library's own.
    pixtest::ScratchDir second;
    WindowsTree tree =
        MakeTree(second, "System32", "grouped", "SystemResources", "shell32.dll.mun", "noicons");
    EXPECT_EQ(winres::SystemResourcesFileOf(tree.library), tree.mun);
    std::vector<TFoundFile> records = ReadFileIcons(tree.library).value();
    ASSERT_EQ(records.size(), ReadFileIcons(FixtureModule("grouped")).value().size());
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(records[0].Source->readFrom.empty());
    EXPECT_EQ(winres::Module::open(tree.library).value()->resourceFile(), tree.library);

    // No resource module at all.
    pixtest::ScratchDir third;
    WindowsTree alone = MakeTree(third, "System32", "grouped", "SystemResources", "", "");
    EXPECT_FALSE(winres::SystemResourcesFileOf(alone.library));
    EXPECT_EQ(ReadFileIcons(alone.library).value().size(), 3u);
}

// The resource module is looked up under the library's own spelling first,
// then without case, with the same answer on every ask, among many other
// entries.
TEST(SystemResources, TheExactNameComesFirstThenTheNameWithoutCaseOnEveryAsk) {
    struct Case {
        const char* library;
        const char* mun;  // nullptr: none
    };
    for (const Case& c :
         {Case{"shell32.dll", "shell32.dll.mun"}, Case{"SHELL32.DLL", "SHELL32.DLL.MUN"},
          Case{"imageres.dll", "Imageres.dll.mun"}, Case{"notepad.exe", nullptr}}) {
        SCOPED_TRACE(c.library);
        pixtest::ScratchDir dir;
        const fs::path resources = fs::path(dir.path()) / "Windows" / "SystemResources";
        fs::create_directories(resources);
        fs::create_directories(fs::path(dir.path()) / "Windows" / "System32");
        for (const std::string name :
             {"shell32.dll.mun", "SHELL32.DLL.MUN", "Imageres.dll.mun", "notepad.exe.mun.old"}) {
            ASSERT_TRUE(pixtest::WriteFileBytes((resources / name).string(), {}));
        }
        for (int i = 0; i < 300; ++i) {
            const std::string name = "other" + std::to_string(i) + ".dll.mun";
            ASSERT_TRUE(pixtest::WriteFileBytes((resources / name).string(), {}));
        }
        const std::string library = dir.path() + "/Windows/System32/" + c.library;
        const std::optional<std::string> expected =
            c.mun ? std::optional((resources / c.mun).string()) : std::nullopt;
        // The first ask searches the folder, later ones go by what was kept.
        for (int ask = 0; ask < 3; ++ask) {
            EXPECT_EQ(winres::SystemResourcesFileOf(library), expected) << ask;
        }
    }
}

}  // namespace
}  // namespace icons
