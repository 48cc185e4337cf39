/*
 * Checks NE modules built in memory by NeBuilder, written to disk and opened again. The
 * parameterised tests repeat the same library at several alignment shifts, because the shift
 * decides where resources start and what size is reported for them. The remaining tests build
 * small files of their own for refusal by LoadDataModule, name conversion, a module without
 * resources and a cut tail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/winres/Module.h"
#include "support/NeBuilder.h"
#include "winres/TestFiles.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string Text(std::span<const uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Identifiers get a "#" so that they stand apart from names: 3 becomes "#3", ZED stays "ZED".
std::vector<std::string> Describe(const std::vector<winres::ResourceName>& names) {
    std::vector<std::string> out;
    for (const auto& name : names) {
        out.push_back(name.isId ? "#" + std::to_string(name.id) : name.name);
    }
    return out;
}

// An icon library as 16-bit tools write it, at several alignments.
class NeModuleTest : public ::testing::TestWithParam<uint16_t> {
protected:
    // Resources are added out of order on purpose: 9 before 3 and ZED before ALPHA. The expected
    // lists can thus tell sorted identifiers from names kept in stored order. Types are
    // interleaved as well, so each list must gather its own entries.
    std::string writeLibrary() {
        pixtest::NeBuilder builder;
        builder.setAlignShift(GetParam());
        builder.addResource(winres::RT_ICON, 9, Bytes("nine"));
        builder.addNamedResource(winres::RT_GROUP_ICON, "MAIN", Bytes("group main"));
        builder.addResource(winres::RT_ICON, 3, Bytes("three"));
        builder.addNamedResource(winres::RT_ICON, "ZED", Bytes("zed"));
        builder.addResource(winres::RT_GROUP_ICON, 1, Bytes("group one"));
        builder.addNamedResource(winres::RT_ICON, "ALPHA", Bytes("alpha"));
        return winrestest::WriteTestFile(builder.build(), std::to_string(GetParam()));
    }
};

// Shifts 0, 4 and 9 give alignment units of 1, 16 and 512 bytes; with 0 there is no padding at
// all.
INSTANTIATE_TEST_SUITE_P(Shifts, NeModuleTest, ::testing::Values(0, 4, 9));

TEST_P(NeModuleTest, EnumeratesNamesInStoredOrderThenIdentifiersAscending) {
    auto module = winrestest::OpenModule(writeLibrary());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->format(), winres::ModuleFormat::NE);
    EXPECT_EQ(Describe(module->enumNames(winres::RT_ICON)),
              (std::vector<std::string>{"ZED", "ALPHA", "#3", "#9"}));
    EXPECT_EQ(Describe(module->enumNames(winres::RT_GROUP_ICON)),
              (std::vector<std::string>{"MAIN", "#1"}));
}

// Sizes count whole alignment units, as the system reports them for NE files.
TEST_P(NeModuleTest, FindsResourceBytesPaddedToTheAlignment) {
    auto module = winrestest::OpenModule(writeLibrary());
    ASSERT_NE(module, nullptr);
    const size_t unit = size_t{1} << GetParam();
    const std::pair<uint16_t, std::string> icons[] = {{3, "three"}, {9, "nine"}};
    for (const auto& [id, content] : icons) {
        auto location = module->find(winres::RT_ICON, id);
        ASSERT_TRUE(location) << id;
        EXPECT_EQ(location->offset % unit, 0u);
        // Rounds up to whole units: the 5 bytes of "three" count as 5 at shift 0, (5 + 15) / 16 *
        // 16 = 16 at shift 4, and 512 at shift 9.
        EXPECT_EQ(location->size, (content.size() + unit - 1) / unit * unit);
        auto data = module->data(*location);
        // Must be fatal: first() below is undefined when asked for more bytes than the span holds.
        ASSERT_EQ(data.size(), location->size);
        EXPECT_EQ(Text(data.first(content.size())), content);
    }
    auto group = module->find(winres::RT_GROUP_ICON, 1);
    ASSERT_TRUE(group);
    // "group one" is 9 bytes long; what follows it is padding, so only those are compared.
    EXPECT_EQ(Text(module->data(*group).first(9)), "group one");
}

TEST_P(NeModuleTest, ReportsMissingTypeAndName) {
    auto module = winrestest::OpenModule(writeLibrary());
    ASSERT_NE(module, nullptr);
    // Identifier 1 exists only as an RT_GROUP_ICON, so the type has to take part in the match.
    EXPECT_FALSE(module->find(winres::RT_ICON, 1));
    EXPECT_FALSE(module->find(2, 1));
}

TEST(NeModuleFileTest, LoadDataModuleRefusesWhatOpenAccepts) {
    pixtest::NeBuilder builder;
    builder.addResource(winres::RT_ICON, 1, Bytes("icon"));
    const std::string path = winrestest::WriteTestFile(builder.build());
    // The same file goes through both calls, so the null here cannot come from a damaged file:
    // Module::open accepts it on the next line.
    EXPECT_EQ(winres::LoadDataModule(path), nullptr);
    EXPECT_NE(winrestest::OpenModule(path), nullptr);
}

TEST(NeModuleFileTest, ConvertsAnsiNamesToUtf8) {
    pixtest::NeBuilder builder;
    // In code page 1252 these two bytes are the euro sign and a with diaeresis, which take three
    // and two bytes in UTF-8.
    builder.addNamedResource(winres::RT_ICON, "\x80\xE4", Bytes("icon"));
    auto module = winrestest::OpenModule(winrestest::WriteTestFile(builder.build()));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Describe(module->enumNames(winres::RT_ICON)),
              std::vector<std::string>{"\u20AC\u00E4"});
}

TEST(NeModuleFileTest, ModuleWithoutResourcesHasNoResourceSection) {
    auto module = winrestest::OpenModule(winrestest::WriteTestFile(pixtest::NeBuilder().build()));
    ASSERT_NE(module, nullptr);
    // Lacking resources is no reason to refuse the file: it opens, lists nothing and finds
    // nothing.
    EXPECT_TRUE(module->enumNames(winres::RT_ICON).empty());
    EXPECT_FALSE(module->find(winres::RT_ICON, 1));
}

// The last resource of a file whose padding was cut keeps the bytes that are
// there; a resource starting past the end has none.
TEST(NeModuleFileTest, LastResourceWithoutTailPaddingKeepsItsBytes) {
    pixtest::NeBuilder builder;
    builder.setAlignShift(4);
    builder.addResource(winres::RT_ICON, 1, Bytes("abc"));
    std::vector<uint8_t> file = builder.build();
    // At shift 4 the 3 bytes of "abc" fill a 16-byte unit, so removing 13 bytes takes off exactly
    // the padding. Another content length or shift needs another number here.
    file.resize(file.size() - 13);
    auto module = winrestest::OpenModule(winrestest::WriteTestFile(file));
    ASSERT_NE(module, nullptr);
    auto location = module->find(winres::RT_ICON, 1);
    ASSERT_TRUE(location);
    // Compares the whole span without first(), so data() must stop at the end of the file.
    EXPECT_EQ(Text(module->data(*location)), "abc");
}

}  // namespace
