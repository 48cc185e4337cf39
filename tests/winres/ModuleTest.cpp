/*
 * Runs the same resource checks against a PE32 and a PE32+ module. SetUp opens the module of the
 * current fixture; the tests then list names, find resources by type and identifier, and read
 * bytes through the location that find returned. The last test uses no fixture: it expects null
 * from both ways of opening when the path leads to no module.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/winres/Module.h"
#include "winres/TestFiles.h"

namespace {

using winres::ModuleFormat;
using winres::ResourceName;

struct Fixture {
    const char* name;
    const char* path;
    ModuleFormat format;
};

const Fixture kFixtures[] = {
    {"PE32", PIX_WINRES_PE32, ModuleFormat::PE32},
    {"PE32Plus", PIX_WINRES_PE32PLUS, ModuleFormat::PE32Plus},
};

// GoogleTest finds this overload through the namespace of Fixture, so it must stay beside the
// type; it prints the name as the parameter's value.
void PrintTo(const Fixture& fixture, std::ostream* os) {
    *os << fixture.name;
}

// Names as text: "#7" for an identifier, the string otherwise.
std::vector<std::string> Describe(const std::vector<ResourceName>& names) {
    std::vector<std::string> out;
    for (const ResourceName& name : names) {
        out.push_back(name.isId ? "#" + std::to_string(name.id) : name.name);
    }
    return out;
}

std::string Text(std::span<const uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class FixtureModuleTest : public ::testing::TestWithParam<Fixture> {
protected:
    void SetUp() override {
        module = winrestest::OpenModule(GetParam().path);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can
        // dereference module without checking it.
        ASSERT_NE(module, nullptr);
    }
    std::unique_ptr<winres::Module> module;
};

// The name becomes the test's suffix, so it must be unique and limited to letters, digits and
// underscores: PE32Plus, not PE32+.
INSTANTIATE_TEST_SUITE_P(Linked, FixtureModuleTest, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FixtureModuleTest, OpensWithItsFormat) {
    EXPECT_EQ(module->format(), GetParam().format);
    EXPECT_EQ(module->path(), GetParam().path);
}

// The .rc lists them as ICONB, 300, 7, ICONA, 2; the directory holds the names
// first (sorted by the linker), then the identifiers ascending.
TEST_P(FixtureModuleTest, EnumeratesNamedFirstThenIdentifiersAscending) {
    EXPECT_EQ(Describe(module->enumNames(winres::RT_ICON)),
              (std::vector<std::string>{"ICONA", "ICONB", "#2", "#7", "#300"}));
    EXPECT_EQ(Describe(module->enumNames(winres::RT_GROUP_ICON)), std::vector<std::string>{"#1"});
    // A type the module lacks gives an empty list.
    EXPECT_TRUE(module->enumNames(5).empty());
}

TEST_P(FixtureModuleTest, FindsEachResourceWithItsBytes) {
    const std::pair<uint16_t, std::string> icons[] = {{2, "icon2"}, {7, "icon7"}, {300, "icon300"}};
    for (const auto& [id, content] : icons) {
        auto location = module->find(winres::RT_ICON, id);
        // Fatal, because the next lines dereference location; the streamed id tells which pass
        // failed.
        ASSERT_TRUE(location) << id;
        EXPECT_EQ(location->size, content.size()) << id;
        EXPECT_EQ(Text(module->data(*location)), content) << id;
    }
    auto group = module->find(winres::RT_GROUP_ICON, 1);
    ASSERT_TRUE(group);
    EXPECT_EQ(Text(module->data(*group)), "group1");
}

TEST_P(FixtureModuleTest, ReportsMissingTypeAndName) {
    EXPECT_FALSE(module->find(5, 1));
    // Identifier 1 exists, but as an RT_GROUP_ICON and under the named type.
    EXPECT_FALSE(module->find(winres::RT_ICON, 1));
    // 8 lies between the existing 7 and 300, so a lookup that settled for a neighbour would fail
    // here.
    EXPECT_FALSE(module->find(winres::RT_ICON, 8));
}

TEST_P(FixtureModuleTest, LoadsAsDataModule) {
    auto loaded = winres::LoadDataModule(GetParam().path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->format(), GetParam().format);
}

TEST(ModuleOpenTest, RefusesFilesThatAreNoModules) {
    // The tags keep the three files of this test apart, since the rest of their name is the same.
    const std::string text = winrestest::WriteTestFile({'h', 'e', 'l', 'l', 'o'}, "text");
    const std::string empty = winrestest::WriteTestFile({}, "empty");
    // An MZ header whose new header is neither PE nor NE (an LE driver).
    std::vector<uint8_t> le(0x100, 0);
    le[0] = 'M';
    le[1] = 'Z';
    // The field at 0x3C gives the offset of the new header. 0x80 lies inside the 256-byte buffer,
    // so the LE signature can be reached.
    winrestest::PutU32(le, 0x3C, 0x80);
    le[0x80] = 'L';
    le[0x81] = 'E';
    const std::string leFile = winrestest::WriteTestFile(le, "le");
    for (const std::string& path :
         {text, empty, leFile, std::string("does-not-exist.dll"), std::string(".")}) {
        EXPECT_EQ(winrestest::OpenModule(path), nullptr) << path;
        EXPECT_EQ(winres::LoadDataModule(path), nullptr) << path;
    }
}

}  // namespace
