/*
 * Exercises Registry within one process: a key is opened, values are read or written, and often a
 * second Registry on the same file shows what was really saved. The fixture supplies a scratch
 * folder whose settings file does not exist until a test creates something. A key must be open
 * before values can be written, and a path without a leading backslash is resolved against that
 * open key. The last test uses no Registry and derives the default path from environment
 * variables.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/Registry.h"
#include "support/TestFiles.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class RegistryTest : public ::testing::Test {
protected:
    std::string file() const {
        return (fs::path(folder_.path()) / "pixmarrow" / "registry.reg").string();
    }

    pixtest::ScratchDir folder_;
};

TEST_F(RegistryTest, WritesAreSavedAtOnceAndSeenByEveryInstance) {
    Registry writer(file());
    ASSERT_TRUE(writer.OpenKey("Software\\Pixmarrow\\Options", true));
    ASSERT_TRUE(writer.WriteString("InstallDir", "/opt/pix"));
    ASSERT_TRUE(writer.WriteString("Build", "2.306"));
    // Names match without regard to case, so this replaces the data of InstallDir, which keeps its
    // first spelling and its place.
    ASSERT_TRUE(writer.WriteString("installdir", "/opt/new"));

    // The writer is still open here, so its values must have reached the file without waiting for
    // a close.
    Registry reader(file());
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\Software\\Pixmarrow\\Options"));
    EXPECT_EQ(reader.GetValueNames(), (std::vector<std::string>{"InstallDir", "Build"}));
    EXPECT_EQ(reader.ReadString("INSTALLDIR"), "/opt/new");
    EXPECT_TRUE(reader.ValueExists("Build"));
    EXPECT_FALSE(reader.ValueExists("Missing"));
    EXPECT_EQ(reader.ReadString("Missing"), "");
    EXPECT_FALSE(reader.WriteString("Build", "3"));  // opened read-only
    EXPECT_NE(pixtest::ReadFileText(file()).find("\"InstallDir\"=\"/opt/new\""), std::string::npos);
}

TEST_F(RegistryTest, OpensOnlyWhatExistsUnlessAskedToCreate) {
    Registry reg(file());
    EXPECT_FALSE(reg.OpenKey("Software\\Pixmarrow\\FileOptions", false));
    EXPECT_FALSE(reg.KeyExists("Software\\Pixmarrow"));
    EXPECT_FALSE(fs::exists(file()));  // reading creates nothing

    EXPECT_TRUE(reg.OpenKey("Software\\Pixmarrow\\FileOptions", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Pixmarrow\\FileOptions");
    EXPECT_TRUE(reg.KeyExists("\\Software\\Pixmarrow"));
    // The explicit length of 3 keeps the NUL inside the name; built from the bare literal, the
    // view would end after "a".
    EXPECT_FALSE(reg.WriteString(std::string_view("a\0b", 3), "x"));
    // The path holds two backslashes in a row, meaning an empty key name, which is refused even
    // when creating.
    EXPECT_FALSE(reg.OpenKey("Software\\\\Pixmarrow", true));
    reg.CloseKey();
    EXPECT_FALSE(reg.WriteString("a", "b"));  // no key open
    EXPECT_EQ(reg.ReadString("a"), "");
}

TEST_F(RegistryTest, PathsWithoutLeadingBackslashAreRelativeToTheOpenKey) {
    Registry reg(file());
    ASSERT_TRUE(reg.OpenKey("Software\\Pixmarrow", true));
    ASSERT_TRUE(reg.OpenKey("FileOptions", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\Pixmarrow\\FileOptions");
    ASSERT_TRUE(reg.WriteString("0", "exe|1"));

    // The leading backslash restarts at the root; without it the path would be looked up below
    // FileOptions.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Pixmarrow", false));
    EXPECT_TRUE(reg.HasSubKeys());
    EXPECT_TRUE(reg.KeyExists("FileOptions"));
    EXPECT_FALSE(reg.KeyExists("Options"));
}

TEST_F(RegistryTest, DeleteKeyRemovesTheKeyWithItsSubkeysAndValues) {
    Registry reg(file());
    ASSERT_TRUE(reg.OpenKey("Software\\Pixmarrow\\ScanOptions\\Deep", true));
    ASSERT_TRUE(reg.WriteString("x", "1"));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Pixmarrow", true));
    ASSERT_TRUE(reg.WriteString("BigIcon", "1"));

    EXPECT_TRUE(reg.DeleteKey("ScanOptions"));
    // The second call finds nothing left to delete and says so.
    EXPECT_FALSE(reg.DeleteKey("ScanOptions"));

    Registry fresh(file());
    EXPECT_FALSE(fresh.KeyExists("Software\\Pixmarrow\\ScanOptions\\Deep"));
    EXPECT_FALSE(fresh.KeyExists("Software\\Pixmarrow\\ScanOptions"));
    ASSERT_TRUE(fresh.OpenKeyReadOnly("Software\\Pixmarrow"));
    EXPECT_FALSE(fresh.HasSubKeys());
    EXPECT_EQ(fresh.ReadString("BigIcon"), "1");
}

TEST_F(RegistryTest, LocalMachineIsAnEmptyHiveThatOpensNothing) {
    Registry reg(file());
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey("SYSTEM\\CurrentControlSet\\Control\\ProductOptions", false));
    // Even a request to create is refused under this root, which is why no settings file appears.
    EXPECT_FALSE(reg.OpenKey("Software\\Pixmarrow", true));
    EXPECT_FALSE(reg.KeyExists("Software"));
    EXPECT_FALSE(fs::exists(file()));
}

TEST(RegistryPathTest, LivesInTheConfigFolder) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* expected;
    };
    // Only an absolute XDG_CONFIG_HOME is used; unset, empty and relative values all fall back to
    // .config below HOME.
    for (const Case& c : {Case{"/cfg", "/cfg/pixmarrow/registry.reg"},
                          Case{nullptr, "/home/me/.config/pixmarrow/registry.reg"},
                          Case{"", "/home/me/.config/pixmarrow/registry.reg"},
                          Case{"relative/cfg", "/home/me/.config/pixmarrow/registry.reg"}}) {
        ::setenv("HOME", "/home/me", 1);
        if (c.xdg != nullptr) {
            ::setenv("XDG_CONFIG_HOME", c.xdg, 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        // Each row sets or clears both variables first, so no row depends on the one before it.
        EXPECT_EQ(DefaultRegistryPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace platform
