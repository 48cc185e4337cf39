// Icon groups of modules, saved whole: each group as one .ico file with its
// images in directory order and their bytes as the module stores them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "export/GroupSaves.h"
#include "icons/IconGroups.h"
#include "icons/IconSources.h"
#include "platform/winres/Module.h"
#include "support/CraftedFiles.h"
#include "support/ImageBlocks.h"
#include "support/NeBuilder.h"
#include "support/TestFiles.h"

namespace icons {
namespace {

using pixtest::Bytes;

std::string Fixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

std::string FixtureModule(const std::string& name, const std::string& arch) {
    return Fixture(name + "-" + arch + ".dll");
}

const iconexport::GroupSave* Find(const std::vector<iconexport::GroupSave>& saves,
                                  const std::string& label) {
    for (const iconexport::GroupSave& save : saves) {
        if (save.label == label) {
            return &save;
        }
    }
    return nullptr;
}

// groups.rc links sizes.ico as group 1 (16 x 16 4-bit, 32 x 32 8-bit, 48 x 48
// 32-bit and a 256 x 256 PNG), two.ico as group MAINICON, and a group 7 of its
// own that names image 1 and image 999, which does not exist. The linker
// copies each .ico directory entry into the group, so the saved group is the
// .ico file it was linked from, byte for byte: same count, order, directory
// fields and image bytes.
TEST(IconGroups, EachGroupOfAModuleIsSavedAsTheIconFileItCameFrom) {
    for (const std::string arch : {"x86_64", "i686"}) {
        const std::string module = FixtureModule("groups", arch);
        std::vector<iconexport::GroupSave> saves = iconexport::GroupSavesOfFile(module);
        ASSERT_EQ(saves.size(), 3u) << arch;
        // Named groups come first, then identifiers ascending.
        EXPECT_EQ(saves[0].name, "groups-" + arch + "-MAINICON");
        EXPECT_EQ(saves[1].name, "groups-" + arch + "-1");
        EXPECT_EQ(saves[2].name, "groups-" + arch + "-7");

        const iconexport::GroupSave* sizes = Find(saves, "1");
        ASSERT_NE(sizes, nullptr);
        EXPECT_EQ(sizes->extension, ".ico");
        EXPECT_EQ(sizes->file.imageCount(), 4);
        EXPECT_TRUE(sizes->file.missing().empty());
        EXPECT_EQ(sizes->file.bytes(), pixtest::ReadFileBytes(Fixture("sizes.ico"))) << arch;

        const iconexport::GroupSave* named = Find(saves, "MAINICON");
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->file.bytes(), pixtest::ReadFileBytes(Fixture("two.ico"))) << arch;

        // The missing image is left out and named; the rest is saved.
        const iconexport::GroupSave* partial = Find(saves, "7");
        ASSERT_NE(partial, nullptr);
        EXPECT_EQ(partial->file.missing(), (std::vector<uint16_t>{999}));
        EXPECT_EQ(partial->file.imageCount(), 1);
        EXPECT_EQ(partial->file.bytes(),
                  pixtest::MakeIcoFile({pixtest::ReadFileBytes(Fixture("img16x4.bin"))}));
    }
}

TEST(IconGroups, AnImageBelongsToTheGroupsThatNameIt) {
    const std::string module = FixtureModule("groups", "x86_64");
    struct Case {
        std::string path;
        int number;
        int kind;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {module, 1, kOwnImageKind, {"1", "7"}},
        {module, 4, kOwnImageKind, {"1"}},
        {module, 5, kOwnImageKind, {"MAINICON"}},
        {module, 6, kOwnImageKind, {"MAINICON"}},
        // Group 7 names image 999, which the module lacks.
        {module, 999, kOwnImageKind, {"7"}},
        {module, 998, kOwnImageKind, {}},
        // An icon file is one group, labelled by nothing.
        {Fixture("three.ico"), 1, kOwnImageKind, {""}},
        // The shell's extraction of an icon library: the group it chose from.
        {Fixture("library.icl"), 0, kShellExtractionKind, {"1"}},
        {Fixture("library.icl"), 1, kShellExtractionKind, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> labels;
        for (const SourceGroup& group : GroupsOfEntry(c.path, c.number, c.kind, false)) {
            labels.push_back(group.label);
        }
        EXPECT_EQ(labels, c.labels) << c.path << " " << c.number;
    }
    // The icon file's group is the file over again.
    auto whole = GroupsOfEntry(Fixture("three.ico"), 0, kOwnImageKind, true);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].file.bytes(), pixtest::ReadFileBytes(Fixture("three.ico")));
}

// The selection's groups, each once, in row order; a name two groups share
// is saved twice with a suffix.
TEST(IconGroups, TheRowsGroupsAreWrittenOnceEach) {
    const std::string module = FixtureModule("groups", "x86_64");
    auto row = [&](int number) {
        TFoundFile file;
        file.Source = MakeIconSource(module, nullptr);
        file.Number = number;
        file.Kind = kOwnImageKind;
        return file;
    };
    std::vector<iconexport::GroupSave> saves =
        iconexport::GroupSavesOfRows({row(2), row(1), row(3)});
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].label, "1");
    EXPECT_EQ(saves[1].label, "7");

    pixtest::ScratchDir dir;
    saves.push_back(saves[0]);
    iconexport::GroupSaveReport report = iconexport::WriteGroupSaves(saves, dir.path() + "/");
    EXPECT_EQ(report.written, (std::vector<std::string>{dir.file("groups-x86_64-1.ico"),
                                                        dir.file("groups-x86_64-7.ico"),
                                                        dir.file("groups-x86_64-1_2.ico")}));
    ASSERT_EQ(report.missing.size(), 1u);
    EXPECT_EQ(report.missing[0].label, "7");
    EXPECT_EQ(pixtest::ReadFileBytes(dir.file("groups-x86_64-1_2.ico")),
              pixtest::ReadFileBytes(Fixture("sizes.ico")));
}

TEST(IconGroups, DamagedGroupDirectoriesAreRefused) {
    const Bytes good = pixtest::MakeGroupIconDir({{{16, 16, 16, 1, 4, 100}, 1}, {{}, 2}});
    ASSERT_TRUE(ParseGroupDirectory(good, GroupKind::Icon));
    EXPECT_EQ(ParseGroupDirectory(good, GroupKind::Icon)->size(), 2u);
    auto damaged = [&](auto change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    const Bytes cases[] = {
        Bytes(good.begin(), good.begin() + 5),                     // short header
        Bytes(good.begin(), good.end() - 1),                       // last entry cut
        damaged([](Bytes& b) { pixtest::PutU16(b, 0, 1); }),       // reserved not 0
        damaged([](Bytes& b) { pixtest::PutU16(b, 2, 2); }),       // a cursor group
        damaged([](Bytes& b) { pixtest::PutU16(b, 4, 0xFFFF); }),  // count beyond data
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(ParseGroupDirectory(cases[i], GroupKind::Icon)) << i;
    }
    EXPECT_FALSE(ParseGroupDirectory(good, GroupKind::Cursor));
}

// Groups that share one directory and name one image many times: each
// distinct directory and image is read once, and a file that would be far
// larger than the module is refused with its reason instead of written.
TEST(IconGroups, SharedDirectoriesCostTheirBytesAndHugeFilesAreRefused) {
    const uint64_t image = pixtest::LargeImageBlock().size();
    struct Case {
        const char* name;
        uint16_t entries;
        uint32_t names;
        bool present;
        int imageCount;
        std::vector<uint16_t> missing;
        bool writable;
    };
    const Case cases[] = {
        {"one entry", 1, 1, true, 1, {}, true},
        {"2,000 entries, 10 names", 2000, 10, true, 2000, {}, false},
        {"60,000 entries, 3 names", 60000, 3, true, 60000, {}, false},
        {"missing image, 2,000 names", 65535, 2000, false, 0, {1}, false},
    };
    for (const Case& c : cases) {
        pixtest::ScratchDir dir;
        const std::string module =
            dir.write("shared.dll", pixtest::MakeSharedGroupModule(c.entries, c.names, c.present));
        std::vector<iconexport::GroupSave> saves = iconexport::GroupSavesOfFile(module);
        ASSERT_EQ(saves.size(), c.names) << c.name;
        for (const iconexport::GroupSave& save : {saves.front(), saves.back()}) {
            EXPECT_EQ(save.file.imageCount(), c.imageCount) << c.name;
            EXPECT_EQ(save.file.missing(), c.missing) << c.name;
            EXPECT_EQ(save.file.writable(), c.writable) << c.name;
            if (c.present) {
                EXPECT_EQ(save.file.size(), 6 + c.entries * (16 + image)) << c.name;
            }
        }
        const iconexport::GroupSave& first = saves.front();
        if (c.writable) {
            EXPECT_EQ(first.file.bytes(), pixtest::MakeIcoFile({pixtest::LargeImageBlock()}));
            continue;
        }
        EXPECT_TRUE(first.file.bytes().empty()) << c.name;
        if (c.present) {
            EXPECT_EQ(first.file.limit(), 2 * std::filesystem::file_size(module)) << c.name;
            EXPECT_NE(first.file.refusal().find("beyond this program's limit"), std::string::npos)
                << first.file.refusal();
            EXPECT_NE(first.file.refusal(true).find("Grenze dieses Programms"), std::string::npos)
                << first.file.refusal(true);
        }
        const std::vector<iconexport::GroupSave> some(saves.begin(), saves.begin() + 3);
        iconexport::GroupSaveReport report = iconexport::WriteGroupSaves(some, dir.path() + "/");
        EXPECT_TRUE(report.written.empty()) << c.name;
        EXPECT_EQ(report.refused.size(), c.present ? 3u : 0u) << c.name;
        EXPECT_EQ(report.missing.size(), c.present ? 0u : 3u) << c.name;
    }
}

// Thousands of group names sharing one directory, each file within its own
// limit: the save writes whole files until the next would take it past its
// budget, and stops there, counting the groups it left.
TEST(IconGroups, ASaveOfGroupsSharingADirectoryStopsAtItsBudget) {
    pixtest::ScratchDir dir;
    const std::string module = dir.write("bomb.dll", pixtest::MakeSharedGroupModule(2, 2000));
    const std::vector<iconexport::GroupSave> saves = iconexport::GroupSavesOfFile(module);
    ASSERT_EQ(saves.size(), 2000u);
    ASSERT_TRUE(saves[0].file.writable());
    const Bytes whole =
        pixtest::MakeIcoFile({pixtest::LargeImageBlock(), pixtest::LargeImageBlock()});
    const uint64_t budget = iconexport::GroupSaveBudgetOf(std::filesystem::file_size(module));
    const size_t fit = budget / whole.size();
    ASSERT_LT(fit, saves.size());

    std::filesystem::create_directory(dir.file("out"));
    iconexport::GroupSaveReport report = iconexport::WriteGroupSaves(saves, dir.file("out/"));
    ASSERT_TRUE(report.stopped);
    EXPECT_EQ(report.stopped->budget, budget);
    EXPECT_EQ(report.stopped->groupsLeft, saves.size() - fit);
    EXPECT_TRUE(report.failed.empty());
    ASSERT_EQ(report.written.size(), fit);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("out"))) {
        EXPECT_EQ(pixtest::ReadFileBytes(entry.path().string()), whole) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, fit);
    EXPECT_EQ(report.stopped->reason(),
              "beyond this save's limit of 33,554,432 bytes (64 times the size of the files the "
              "groups come from, at least 32 MB)");
    EXPECT_EQ(report.stopped->reason(true),
              "mehr als die Grenze dieser Speicherung von 33.554.432 Bytes (64-mal so groß wie "
              "die Dateien, aus denen die Gruppen stammen, mindestens 32 MB)");
}

// A save's budget is 64 times the bytes of its sources, each source counted
// once however many groups it gives, and at least 32 MB; a file fits while it
// stays within what is left.
TEST(IconGroups, TheBudgetOfASaveFollowsItsSources) {
    constexpr uint64_t kMB = uint64_t{1} << 20;
    EXPECT_EQ(iconexport::GroupSaveBudgetOf(0), 32 * kMB);
    EXPECT_EQ(iconexport::GroupSaveBudgetOf(kMB / 2), 32 * kMB);
    EXPECT_EQ(iconexport::GroupSaveBudgetOf(3 * kMB), 192 * kMB);
    EXPECT_EQ(iconexport::GroupSaveBudgetOf(UINT64_MAX / 2), UINT64_MAX);

    const Bytes block = pixtest::TinyImageBlock();
    auto saveOf = [&](const std::string& source, uint64_t size) {
        auto content = std::make_shared<GroupContent>();
        content->images.push_back({{}, block});
        content->size = size;
        iconexport::GroupSave save;
        save.source = source;
        save.file = GroupFile(nullptr, content, UINT64_MAX, kMB);
        return save;
    };
    const std::vector<iconexport::GroupSave> saves = {
        saveOf("a.dll", 100 * kMB), saveOf("b.dll", 28 * kMB), saveOf("a.dll", 1)};
    iconexport::GroupSaveBudget budget(saves);
    EXPECT_EQ(budget.total(), 128 * kMB);
    EXPECT_TRUE(budget.take(saves[0].file));
    EXPECT_TRUE(budget.take(saves[1].file));
    EXPECT_FALSE(budget.take(saves[2].file));
    EXPECT_EQ(budget.stop().groupsLeft, 1u);
}

// A group name of 600 bytes is cut, at a character, so that the file name
// with its extension fits 255 bytes; a second name cut to the same keeps
// its number.
TEST(IconGroups, LongGroupNamesAreCutToFileNamesThatFit) {
    pixtest::ScratchDir dir;
    const std::string module = dir.write("long.dll", pixtest::MakeLongGroupNamesModule());
    const std::vector<iconexport::GroupSave> saves = iconexport::GroupSavesOfFile(module);
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].label, pixtest::LongGroupName());
    auto e = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "\xC3\xA9";
        }
        return text;
    };
    iconexport::GroupSaveReport report = iconexport::WriteGroupSaves(saves, dir.path() + "/");
    EXPECT_TRUE(report.failed.empty());
    EXPECT_EQ(report.written, (std::vector<std::string>{dir.file("long-" + e(123) + ".ico"),
                                                        dir.file("long-" + e(122) + "_2.ico")}));
}

// The rows' groups: an image named by many groups gives each once, in the
// module's order, from one reading of the module.
TEST(IconGroups, AnImageNamedByManyGroupsGivesEachOnce) {
    pixtest::ScratchDir dir;
    const std::string module = dir.write("shared.dll", pixtest::MakeSharedGroupModule(3, 10));
    TFoundFile file;
    file.Source = MakeIconSource(module, nullptr);
    file.Number = 1;
    file.Kind = kOwnImageKind;
    std::vector<iconexport::GroupSave> saves = iconexport::GroupSavesOfRows({file, file});
    ASSERT_EQ(saves.size(), 10u);
    EXPECT_EQ(saves[0].label, "1");
    EXPECT_EQ(saves[9].label, "10");
    EXPECT_EQ(GroupsOfEntry(module, 1, kOwnImageKind, false).size(), 10u);
    EXPECT_TRUE(GroupsOfEntry(module, 2, kOwnImageKind, false).empty());
}

TEST(IconGroups, MessagesNameTheFirstIdentifiersAndCountTheRest) {
    std::vector<uint16_t> many(65535);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i] = static_cast<uint16_t>(i + 1);
    }
    EXPECT_EQ(IdentifierList({999}), "999");
    EXPECT_EQ(IdentifierList({1, 2, 3}, true), "1, 2, 3");
    EXPECT_EQ(IdentifierList(many), "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ... and 65,525 more");
    EXPECT_EQ(IdentifierList(many, true), "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ... und 65.525 weitere");
}

// A 16-bit module stores a resource's length in units of its alignment, so
// the images' bytes run on to the next unit: the group file takes each image's
// size from the group's entry when it fits inside the resource, else from the
// image itself, and equals the icon file of the images.
TEST(IconGroups, GroupFilesOf16BitModulesCarryNoAlignmentPadding) {
    const Bytes bitmap =
        pixtest::MakeDibBlock(16, 16, pixtest::DibFormat::Indexed4,
                              [](int x, int y) { return (x + y) % 2 ? 0xFF800000u : 0xFF000080u; });
    const Bytes png = pixtest::MakePngBlock(
        40, 40, [](int x, int y) { return 0xFF000000u | uint32_t(x * 5) << 8 | uint32_t(y); });
    struct Stated {
        const char* name;
        std::function<uint32_t(const Bytes&)> size;
    };
    const Stated stated[] = {
        {"as stored", [](const Bytes& b) { return static_cast<uint32_t>(b.size()); }},
        {"zero", [](const Bytes&) { return 0u; }},
        {"past the resource",
         [](const Bytes& b) { return static_cast<uint32_t>(b.size()) + 4096; }},
    };
    for (uint16_t shift : {4, 9}) {
        const size_t unit = size_t{1} << shift;
        ASSERT_NE(bitmap.size() % unit, 0u);
        ASSERT_NE(png.size() % unit, 0u);
        for (const Stated& s : stated) {
            std::vector<pixtest::GroupEntry> entries;
            for (const auto& [id, block] : {std::pair{1, &bitmap}, std::pair{2, &png}}) {
                pixtest::DirectoryEntry entry = pixtest::DirectoryEntryFor(*block);
                entry.bytesInRes = s.size(*block);
                entries.push_back({entry, static_cast<uint16_t>(id)});
            }
            pixtest::NeBuilder builder;
            builder.setAlignShift(shift);
            builder.addResource(winres::RT_ICON, 1, bitmap);
            builder.addResource(winres::RT_ICON, 2, png);
            builder.addResource(winres::RT_GROUP_ICON, 1, pixtest::MakeGroupIconDir(entries));
            pixtest::ScratchDir dir;
            const std::string library = dir.write("library.icl", builder.build());
            std::vector<SourceGroup> groups = GroupsOfFile(library);
            ASSERT_EQ(groups.size(), 1u) << shift << " " << s.name;
            EXPECT_EQ(groups[0].file.bytes(), pixtest::MakeIcoFile({bitmap, png}))
                << shift << " " << s.name;
        }
    }
}

}  // namespace
}  // namespace icons
