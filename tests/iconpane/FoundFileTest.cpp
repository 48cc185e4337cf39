// Entry lines parsed into the pane's records, and the rows' captions.

#include <gtest/gtest.h>

#include "iconpane/FoundFile.h"

namespace iconpane {
namespace {

TEST(FoundFile, CaptionsOfEntryLines) {
    struct Case {
        const char* entry;
        const char* caption;
    } cases[] = {
        {"/win/system32/shell32.dll|1|0|4|32|32|0", "shell32-1(32-4)"},
        {"/x/cards.icl|5|1|256|32|32|7", "cards-5(32-256)"},
        {"/x/a.ico|2|0|32|48|48|3", "a-2(48-32)"},
        {"/x/x.ico.dll|-25536|0|8|16|16|1", "x.ico--25536(16-8)"},
        {"/x/abc|0|0|8|16|16|1", "-0(16-8)"},
        {"/x.y/x.y.exe|3|0|8|32|32|9", "x.y-3(32-8)"},
    };
    for (const Case& c : cases) {
        auto file = ParseFoundFile(c.entry);
        ASSERT_TRUE(file.has_value()) << c.entry;
        EXPECT_EQ(FoundFileCaption(*file), c.caption) << c.entry;
    }
}

TEST(FoundFile, FieldsOfAnEntry) {
    auto file = ParseFoundFile("/d/lib.dll|-3|1|256|32|31|12");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->Path, "/d/lib.dll");
    EXPECT_EQ(file->Number, -3);
    EXPECT_EQ(file->Kind, 1);
    EXPECT_EQ(file->Bits, 256);
    EXPECT_EQ(file->Width, 32);
    EXPECT_EQ(file->Height, 31);
    EXPECT_EQ(file->BaseName, "lib");
}

TEST(FoundFile, RefusesBrokenLines) {
    for (const char* entry :
         {"", "/a.dll", "/a.dll|1|0|4|32", "/a.dll|x|0|4|32|32|0", "/a.dll|1|0|4|32|3 2|0"}) {
        EXPECT_FALSE(ParseFoundFile(entry).has_value()) << entry;
    }
}

}  // namespace
}  // namespace iconpane
