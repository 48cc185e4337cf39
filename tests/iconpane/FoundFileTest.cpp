// Entry lines parsed into the pane's records, and the rows' captions.

#include <gtest/gtest.h>

#include "iconpane/FoundFile.h"

namespace iconpane {
namespace {

// Parses entry lines made of a path and six numbers separated by bars, then checks the fields and
// the caption built from them. The caption reads name-number(width-bits), with a C before the
// number for kind 2. The name is the file name less its last four characters, whatever they are:
// "abc" leaves nothing and "last|" leaves "l".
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
        // Cursor images have a C before their number.
        {"/win/user32.dll|105|2|1|32|32|4", "user32-C105(32-1)"},
        {"/x/busy.ani|0|2|8|32|32|5", "busy-C0(32-8)"},
    };
    for (const Case& c : cases) {
        auto file = ParseFoundFile(c.entry);
        ASSERT_TRUE(file.has_value()) << c.entry;
        EXPECT_EQ(FoundFileCaption(*file), c.caption) << c.entry;
    }
}

TEST(FoundFile, FieldsOfAnEntry) {
    // Width and height differ so that swapping them would show.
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

// "|" is a legal character of a file name here: the path is everything before
// the six numbers at the end of the line.
TEST(FoundFile, PathsHoldingBars) {
    // The second path contains complete runs of six numbers itself, so only a parser that works
    // back from the end of the line finds the right split.
    struct Case {
        const char* entry;
        const char* path;
        const char* caption;
    } cases[] = {
        {"/x/a|b.dll|7|0|8|16|24|3", "/x/a|b.dll", "a|b-7(24-8)"},
        {"/x|1|0|4|32|32|0/y|2|0|4|32|32|0.ico|2|0|32|48|48|5",
         "/x|1|0|4|32|32|0/y|2|0|4|32|32|0.ico", "y|2|0|4|32|32|0-2(48-32)"},
        {"/x/|.icl|0|1|256|32|32|1", "/x/|.icl", "|-0(32-256)"},
        {"/x/last||-1|0|4|16|16|2", "/x/last|", "l--1(16-4)"},
    };
    for (const Case& c : cases) {
        auto file = ParseFoundFile(c.entry);
        ASSERT_TRUE(file.has_value()) << c.entry;
        EXPECT_EQ(file->Path, c.path) << c.entry;
        EXPECT_EQ(FoundFileCaption(*file), c.caption) << c.entry;
    }
}

TEST(FoundFile, RefusesBrokenLines) {
    // Besides too few fields, these cover letters, a blank inside a number and a trailing bar,
    // which leaves the last field empty.
    for (const char* entry :
         {"", "/a.dll", "/a.dll|1|0|4|32", "/a.dll|1|0|4|32|32", "/a.dll|x|0|4|32|32|0",
          "/a.dll|1|0|4|32|3 2|0", "/a.dll|1|0|4|32|32|0|", "/a.dll|1|0|4|32|32|x"}) {
        EXPECT_FALSE(ParseFoundFile(entry).has_value()) << entry;
    }
}

}  // namespace
}  // namespace iconpane
