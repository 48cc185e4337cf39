/*
 * Checks how much of a damaged Windows module can still be read. Small PE and NE icon libraries
 * are built in memory, a table pairs each with an edit, and a parameterised test writes the result
 * to a file, opens it and compares the icons listed, the icons found and their bytes. Damaged
 * headers must stop the opening, while damage in the resource tables may only cost the entries it
 * reaches. Further tests open every shorter prefix of a module and look up 2000 icons in one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/winres/Module.h"
#include "support/NeBuilder.h"
#include "winres/TestFiles.h"

namespace {

using winrestest::PutU16;
using winrestest::PutU32;

// A PE32 data library of fixed layout: one .rsrc section at file offset 0x200
// (RVA 0x1000) holding RT_ICON 1 "ONE!" and RT_ICON 2 "TWO!", so that each
// damage below names the field it breaks.
constexpr size_t kNewHeaderField = 0x3C;
// The field at 0x3C, the last in the 64-byte DOS header, points here. A 4-byte signature comes
// first, so the file header's section count at +2 lies at kPe + 6, and the optional header follows
// at kPe + 24.
constexpr size_t kPe = 0x40;
constexpr size_t kNumberOfSections = kPe + 6;
constexpr size_t kSizeOfOptionalHeader = kPe + 20;
constexpr size_t kOptionalHeader = kPe + 24;
// A PE32 optional header has 96 bytes of fields before its 8-byte data directories. Resources are
// directory 2, giving 0x58 + 96 + 16 = 0xC8.
constexpr size_t kResourceDirectoryRva = kOptionalHeader + 96 + 2 * 8;
constexpr size_t kSectionHeader = kOptionalHeader + 0xE0;
constexpr size_t kRsrc = 0x200;
constexpr uint32_t kRsrcRva = 0x1000;
constexpr size_t kFileSize = 0x400;
// The tree, relative to kRsrc: root, type directory, two language
// directories, two data entries, the data.
constexpr size_t kRoot = 0x00;
// A directory takes 16 bytes plus 8 for each entry, so the root with one entry ends at 0x18 and
// this one with two at 0x38. A data entry takes 16 bytes.
constexpr size_t kTypeDirectory = 0x18;
constexpr size_t kLanguages1 = 0x38;
constexpr size_t kLanguages2 = 0x50;
constexpr size_t kData1 = 0x68;
constexpr size_t kData2 = 0x78;
constexpr size_t kBytes1 = 0x88;
constexpr size_t kBytes2 = 0x8C;
// In an entry's target the top bit marks a subdirectory rather than a data entry; in its name
// field the same bit marks the offset of a string.
constexpr uint32_t kDirectory = 0x80000000;

// Sets only the count of identifier entries; the count of named entries at +12 keeps its value, 0
// in a fresh image.
void PutDirectory(std::vector<uint8_t>& pe, size_t at, uint16_t ids) {
    PutU16(pe, kRsrc + at + 14, ids);
}

// Writes two adjacent 32-bit fields, which also fits the start of a data entry: there name is the
// data's RVA and target its size.
void PutEntry(std::vector<uint8_t>& pe, size_t at, uint32_t name, uint32_t target) {
    PutU32(pe, kRsrc + at, name);
    PutU32(pe, kRsrc + at + 4, target);
}

std::vector<uint8_t> MinimalPe() {
    std::vector<uint8_t> pe(kFileSize, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    PutU32(pe, kNewHeaderField, kPe);
    PutU32(pe, kPe, 0x00004550);
    PutU16(pe, kPe + 4, 0x14C);  // i386
    PutU16(pe, kNumberOfSections, 1);
    PutU16(pe, kSizeOfOptionalHeader, 0xE0);
    PutU16(pe, kPe + 22, 0x2102);  // executable, 32-bit, DLL
    PutU16(pe, kOptionalHeader, 0x10B);
    PutU32(pe, kOptionalHeader + 92, 16);
    PutU32(pe, kResourceDirectoryRva, kRsrcRva);
    PutU32(pe, kResourceDirectoryRva + 4, 0x90);
    const char name[] = ".rsrc";
    std::copy(name, name + 5, pe.begin() + kSectionHeader);
    PutU32(pe, kSectionHeader + 8, 0x90);       // virtual size
    PutU32(pe, kSectionHeader + 12, kRsrcRva);  // virtual address
    // The raw bytes run to the end of the file, far beyond the virtual size of 0x90. The cases
    // with data ending there depend on this room.
    PutU32(pe, kSectionHeader + 16, 0x200);     // raw size
    PutU32(pe, kSectionHeader + 20, kRsrc);     // raw offset

    PutDirectory(pe, kRoot, 1);
    PutEntry(pe, kRoot + 16, winres::RT_ICON, kDirectory | kTypeDirectory);
    PutDirectory(pe, kTypeDirectory, 2);
    PutEntry(pe, kTypeDirectory + 16, 1, kDirectory | kLanguages1);
    PutEntry(pe, kTypeDirectory + 24, 2, kDirectory | kLanguages2);
    PutDirectory(pe, kLanguages1, 1);
    PutEntry(pe, kLanguages1 + 16, 0x409, kData1);
    PutDirectory(pe, kLanguages2, 1);
    PutEntry(pe, kLanguages2 + 16, 0x409, kData2);
    // Data entries hold RVAs, not offsets from the root like the other links: icon 1 lies at
    // 0x1000 + 0x88 = 0x1088.
    PutEntry(pe, kData1, kRsrcRva + kBytes1, 4);
    PutEntry(pe, kData2, kRsrcRva + kBytes2, 4);
    std::copy_n("ONE!", 4, pe.begin() + kRsrc + kBytes1);
    std::copy_n("TWO!", 4, pe.begin() + kRsrc + kBytes2);
    return pe;
}

// An NE icon library with RT_ICON 1 "ONE!" and RT_ICON 2 "TWO!", alignment 16.
constexpr size_t kNeTable = pixtest::NeBuilder::kResourceTableOffset;
constexpr size_t kNeFirstCount = kNeTable + 4;
// The table opens with the 16-bit alignment shift, then an 8-byte type block with the count at its
// +2, then the entries. In an entry the data offset is at +0, the length at +2 and the identifier
// at +6.
constexpr size_t kNeFirstEntry = kNeTable + 10;

std::vector<uint8_t> MinimalNe() {
    pixtest::NeBuilder builder;
    builder.setAlignShift(4);
    builder.addResource(winres::RT_ICON, 1, {'O', 'N', 'E', '!'});
    builder.addResource(winres::RT_ICON, 2, {'T', 'W', 'O', '!'});
    return builder.build();
}

// Makes the table two sections long: a section of the given memory range and
// file bytes before the resource section.
void AddSectionBefore(std::vector<uint8_t>& pe, uint32_t rva, uint32_t virtualSize,
                      uint32_t rawSize, uint32_t rawOffset) {
    constexpr size_t kSectionHeaderSize = 40;
    // The old header must move to the second slot before the first is cleared. Both fit: 0x138 + 2
    // * 40 = 0x188, short of the section data at 0x200.
    std::copy_n(pe.begin() + kSectionHeader, kSectionHeaderSize,
                pe.begin() + kSectionHeader + kSectionHeaderSize);
    std::fill_n(pe.begin() + kSectionHeader, kSectionHeaderSize, 0);
    PutU16(pe, kNumberOfSections, 2);
    // With rva 0x800, a virtualSize of 0x800 ends exactly at 0x1000, where the resources begin,
    // and leaves them alone; 0x1000 ends at 0x1800 and covers them.
    PutU32(pe, kSectionHeader + 8, virtualSize);
    PutU32(pe, kSectionHeader + 12, rva);
    PutU32(pe, kSectionHeader + 16, rawSize);
    PutU32(pe, kSectionHeader + 20, rawOffset);
}

// One image, an edit to it and what the reader must still answer. listed is compared in order,
// found only by membership, and neither is looked at when opens is false.
struct DamageCase {
    const char* name;
    std::vector<uint8_t> (*base)();
    std::function<void(std::vector<uint8_t>&)> damage;
    bool opens;
    std::vector<uint16_t> listed;  // RT_ICON identifiers enumerated
    std::vector<uint16_t> found;   // of icons 1 and 2, those find() locates
};

// In a PE, an icon is listed if its entry leads to a language directory, but found only if its
// data entry and bytes can be reached too; hence icons in listed that are missing from found. At
// the limit, icon 2 starts at file offset 0x28C, so 0x400 - 0x28C = 0x174 bytes still fit and
// 0x175 do not.
const DamageCase kDamageCases[] = {
    {"PeIntact", MinimalPe, [](auto&) {}, true, {1, 2}, {1, 2}},
    {"NewHeaderPastEnd",
     MinimalPe,
     [](auto& f) { PutU32(f, kNewHeaderField, 0x10000); },
     false,
     {},
     {}},
    {"NewHeaderAtLastByte",
     MinimalPe,
     [](auto& f) { PutU32(f, kNewHeaderField, kFileSize - 1); },
     false,
     {},
     {}},
    {"SectionTablePastEnd",
     MinimalPe,
     [](auto& f) { PutU16(f, kNumberOfSections, 0xFFFF); },
     false,
     {},
     {}},
    {"OptionalHeaderPastEnd",
     MinimalPe,
     [](auto& f) { PutU16(f, kSizeOfOptionalHeader, 0xFFF0); },
     false,
     {},
     {}},
    {"UnknownOptionalHeaderMagic",
     MinimalPe,
     [](auto& f) { PutU16(f, kOptionalHeader, 0x107); },
     false,
     {},
     {}},
    {"NoResourceDirectory",
     MinimalPe,
     [](auto& f) { PutU32(f, kResourceDirectoryRva, 0); },
     true,
     {},
     {}},
    {"ResourceRvaInNoSection",
     MinimalPe,
     [](auto& f) { PutU32(f, kResourceDirectoryRva, 0x9000); },
     true,
     {},
     {}},
    {"ResourceRvaInZeroFilledTail",
     MinimalPe,
     [](auto& f) {
         // The larger virtual size puts RVA 0x1300 inside the section's memory, but its offset
         // 0x300 is past the 0x200 raw bytes, so no file data backs it. Without this line the
         // address would lie in no section.
         PutU32(f, kSectionHeader + 8, 0x2000);
         PutU32(f, kResourceDirectoryRva, kRsrcRva + 0x300);
     },
     true,
     {},
     {}},
    // Of sections whose memory ranges overlap, the first in the table holds
    // the address, as the loader maps them.
    {"EarlierSectionBelowResources",
     MinimalPe,
     [](auto& f) { AddSectionBefore(f, 0x800, 0x800, 0, 0); },
     true,
     {1, 2},
     {1, 2}},
    {"EarlierSectionShadowsResourcesFromPastTheEnd",
     MinimalPe,
     [](auto& f) { AddSectionBefore(f, 0x800, 0x1000, 0x1000, 0x10000); },
     true,
     {},
     {}},
    {"EmptyEarlierSectionShadowsNothing",
     MinimalPe,
     [](auto& f) { AddSectionBefore(f, kRsrcRva, 0, 0, 0x10000); },
     true,
     {1, 2},
     {1, 2}},
    {"SectionDataPastEnd",
     MinimalPe,
     [](auto& f) { PutU32(f, kSectionHeader + 20, 0x10000); },
     true,
     {},
     {}},
    {"RootCountsOf65535",
     MinimalPe,
     [](auto& f) {
         // The two counts claim 131070 entries of 8 bytes, about 1 MB in a file of 1 KB. Nothing
         // may be listed then, not even the one real entry.
         PutU16(f, kRsrc + kRoot + 12, 0xFFFF);
         PutU16(f, kRsrc + kRoot + 14, 0xFFFF);
     },
     true,
     {},
     {}},
    {"TypeCountsOf65535",
     MinimalPe,
     [](auto& f) { PutU16(f, kRsrc + kTypeDirectory + 14, 0xFFFF); },
     true,
     {},
     {}},
    {"TypeEntryPointsBackToRoot",
     MinimalPe,
     [](auto& f) { PutEntry(f, kRoot + 16, winres::RT_ICON, kDirectory | kRoot); },
     true,
     {},
     {}},
    {"NameEntryPointsBackToRoot",
     MinimalPe,
     [](auto& f) { PutEntry(f, kTypeDirectory + 16, 1, kDirectory | kRoot); },
     true,
     {2},
     {2}},
    {"NameEntryPointsToItsOwnDirectory",
     MinimalPe,
     [](auto& f) { PutEntry(f, kTypeDirectory + 16, 1, kDirectory | kTypeDirectory); },
     true,
     {2},
     {2}},
    {"LanguageEntryPointsToItsOwnDirectory",
     MinimalPe,
     [](auto& f) { PutEntry(f, kLanguages1 + 16, 0x409, kDirectory | kLanguages1); },
     true,
     {1, 2},
     {2}},
    {"NameEntryWithoutLanguageDirectory",
     MinimalPe,
     [](auto& f) { PutEntry(f, kTypeDirectory + 16, 1, kData1); },
     true,
     {2},
     {2}},
    {"NameStringPastEnd",
     MinimalPe,
     [](auto& f) { PutEntry(f, kTypeDirectory + 16, 0x8000FFF0, kDirectory | kLanguages1); },
     true,
     {2},
     {2}},
    {"EmptyLanguageDirectory",
     MinimalPe,
     [](auto& f) { PutDirectory(f, kLanguages2, 0); },
     true,
     {1, 2},
     {1}},
    {"DataEntryPastEnd",
     MinimalPe,
     [](auto& f) { PutEntry(f, kLanguages1 + 16, 0x409, 0x7FFFFFF0); },
     true,
     {1, 2},
     {2}},
    {"DataRvaInNoSection",
     MinimalPe,
     [](auto& f) { PutU32(f, kRsrc + kData1, 0x8000); },
     true,
     {1, 2},
     {2}},
    {"DataSizePastEnd",
     MinimalPe,
     [](auto& f) { PutU32(f, kRsrc + kData2 + 4, 0x10000); },
     true,
     {1, 2},
     {1}},
    {"DataEndingAtEndOfFile",
     MinimalPe,
     [](auto& f) { PutU32(f, kRsrc + kData2 + 4, kFileSize - kRsrc - kBytes2); },
     true,
     {1, 2},
     {1, 2}},
    {"DataOneBytePastEndOfFile",
     MinimalPe,
     [](auto& f) { PutU32(f, kRsrc + kData2 + 4, kFileSize - kRsrc - kBytes2 + 1); },
     true,
     {1, 2},
     {1}},

    {"NeIntact", MinimalNe, [](auto&) {}, true, {1, 2}, {1, 2}},
    {"NeHeaderCut",
     MinimalNe,
     [](auto& f) { f.resize(pixtest::NeBuilder::kNeHeaderOffset + 0x30); },
     false,
     {},
     {}},
    {"NeAlignShiftOf30", MinimalNe, [](auto& f) { PutU16(f, kNeTable, 30); }, true, {}, {}},
    {"NeTablePastEnd",
     MinimalNe,
     [](auto& f) {
         // This field counts from the NE header, not from the start of the file. A table out of
         // reach still leaves a module that opens, only without resources.
         PutU16(f, pixtest::NeBuilder::kNeHeaderOffset + pixtest::NeBuilder::kResourceTableField,
                0xFFF0);
     },
     true,
     {},
     {}},
    {"NeCountOf65535", MinimalNe, [](auto& f) { PutU16(f, kNeFirstCount, 0xFFFF); }, true, {}, {}},
    {"NeNameStringPastEnd",
     MinimalNe,
     [](auto& f) { PutU16(f, kNeFirstEntry + 6, 0x7FF0); },
     true,
     {2},
     {2}},
    {"NeDataOffsetPastEnd",
     MinimalNe,
     [](auto& f) { PutU16(f, kNeFirstEntry, 0xFFFF); },
     true,
     {1, 2},
     {2}},
    {"NeDataLengthPastEnd",
     MinimalNe,
     [](auto& f) { PutU16(f, kNeFirstEntry + 2, 0xFFFF); },
     true,
     {1, 2},
     {2}},
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedModuleTest : public ::testing::TestWithParam<DamageCase> {};

// googletest accepts only letters, digits and underscores in these names and needs them unique,
// which binds the name of any new case.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedModuleTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(DamagedModuleTest, KeepsWhatIsSoundAndNothingElse) {
    const DamageCase& c = GetParam();
    std::vector<uint8_t> file = c.base();
    c.damage(file);
    auto opened = winres::Module::open(winrestest::WriteTestFile(file));
    ASSERT_EQ(opened.ok(), c.opens);
    if (!opened) {
        // A module whose headers are damaged says where.
        EXPECT_EQ(opened.error().kind, pix::ReadErrorKind::Damaged) << opened.error().text();
        return;
    }
    const std::unique_ptr<winres::Module>& module = *opened;
    std::vector<uint16_t> listed;
    for (const auto& name : module->enumNames(winres::RT_ICON)) {
        // An entry whose name string cannot be read has to be left out, not reported as a named
        // resource, so any name that is no identifier fails.
        ASSERT_TRUE(name.isId);
        listed.push_back(name.id);
    }
    EXPECT_EQ(listed, c.listed);
    const std::pair<uint16_t, std::string> icons[] = {{1, "ONE!"}, {2, "TWO!"}};
    for (const auto& [id, content] : icons) {
        auto location = module->find(winres::RT_ICON, id);
        const bool expectFound = std::count(c.found.begin(), c.found.end(), id) != 0;
        ASSERT_EQ(location.has_value(), expectFound) << id;
        if (!location) {
            continue;
        }
        auto data = module->data(*location);
        ASSERT_EQ(data.size(), location->size);
        // An NE length counts whole 16-byte units, and one case enlarges a PE size, so data may
        // run on after the four bytes; only those are compared.
        ASSERT_GE(data.size(), content.size());
        EXPECT_EQ(std::string(data.begin(), data.begin() + 4), content) << id;
    }
}

// Every cut of a module opens to null or to a module whose answers all lie
// inside what is left of the file.
void ExpectEveryTruncationIsSafe(const std::vector<uint8_t>& whole) {
    for (size_t length = 0; length < whole.size(); ++length) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        auto module = winrestest::OpenModule(winrestest::WriteTestFile(cut, "cut"));
        if (!module) {
            continue;
        }
        for (uint16_t type : {winres::RT_ICON, winres::RT_GROUP_ICON}) {
            for (const auto& name : module->enumNames(type)) {
                // Only identifiers are looked up; for a string name the conditional yields an
                // empty optional and the entry is passed over.
                if (auto location = name.isId ? module->find(type, name.id) : std::nullopt) {
                    ASSERT_LE(location->offset + location->size, length);
                    ASSERT_EQ(module->data(*location).size(), location->size);
                }
            }
        }
    }
}

TEST(TruncatedModuleTest, LinkedPe32Plus) {
    auto whole = winrestest::ReadFileBytes(PIX_WINRES_PE32PLUS);
    // An empty vector would give the loop no length to try, and the test would pass without
    // checking anything.
    ASSERT_FALSE(whole.empty());
    ExpectEveryTruncationIsSafe(whole);
}

TEST(TruncatedModuleTest, BuiltNe) {
    ExpectEveryTruncationIsSafe(MinimalNe());
}

// A type with as many resources as a large system library, stored in
// descending order: every identifier is found with its own bytes.
TEST(LargeModuleTest, FindsEveryOneOfManyIcons) {
    pixtest::NeBuilder builder;
    builder.setAlignShift(4);
    constexpr uint16_t kIcons = 2000;
    for (uint16_t id = kIcons; id >= 1; --id) {
        // The identifier is its own content, low byte first: 2000 is 0x07D0 and is stored as 0xD0,
        // 0x07, which the check below joins again.
        builder.addResource(winres::RT_ICON, id,
                            {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)});
    }
    auto module = winrestest::OpenModule(winrestest::WriteTestFile(builder.build()));
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->enumNames(winres::RT_ICON).size(), kIcons);
    for (uint16_t id = 1; id <= kIcons; ++id) {
        auto location = module->find(winres::RT_ICON, id);
        ASSERT_TRUE(location) << id;
        auto data = module->data(*location);
        ASSERT_EQ(data[0] | (data[1] << 8), id);
    }
}

}  // namespace
