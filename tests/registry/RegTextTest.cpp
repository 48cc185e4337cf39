/*
 * Checks the text form of a registry tree in both directions: trees built with createKey and set
 * go through FormatRegText, text goes through ParseRegText, and results are compared as lists of
 * key paths and of name and data pairs. A parse yields either a tree or an error with a line
 * number, so the tests check the tree before reading through it. Malformed inputs form a table
 * that one parameterised test runs row by row. The last test exercises RegTree alone, without any
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/RegText.h"

namespace platform {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// Keeps the stored order, so comparing two results checks the order as well. A missing key gives
// an empty list, just as a key without values does; KeyPaths tells the two apart.
Values ValuesOf(const RegTree& tree, std::string_view path) {
    Values values;
    const RegKey* key = tree.findKey(path);
    if (key != nullptr) {
        for (const RegValue& value : key->values()) {
            values.emplace_back(value.name, value.data);
        }
    }
    return values;
}

std::vector<std::string> KeyPaths(const RegTree& tree) {
    std::vector<std::string> paths;
    for (const RegKey& key : tree.keys()) {
        paths.push_back(key.path());
    }
    return paths;
}

TEST(RegTextTest, WritesTheRegistryEditorSyntax) {
    RegTree tree;
    // Creating a nested key also creates its parents, which is why the expected text has an empty
    // section for Software. The root, holding no value here, gets no section.
    tree.createKey("Software\\Pixmarrow")->set("scandir", "c:\\Temp");
    tree.createKey("Software\\Pixmarrow\\Options")->set("say", "a \"quote\"");

    EXPECT_EQ(FormatRegText(tree),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Pixmarrow]\n"
              "\"scandir\"=\"c:\\\\Temp\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Pixmarrow\\Options]\n"
              "\"say\"=\"a \\\"quote\\\"\"\n"
              "\n");
}

TEST(RegTextTest, RoundTripKeepsKeysValuesAndTheirOrder) {
    RegTree tree;
    RegKey* options = tree.createKey("Software\\Pixmarrow\\Options");
    options->set("z", "last name first");
    // These characters have a meaning in the syntax (comment, assignment, section, default value)
    // and must lose it inside quotes.
    options->set("a", "back\\slash \"quoted\" ; = [x] @");
    options->set("", "default value");
    // The parser refuses a raw line break inside quotes, as the Unterminated row below shows, so
    // the formatter has to write these breaks in another form.
    options->set("lines", "one\ntwo\r\nthree");
    options->set("Grösse", "äöü \t tab");
    // Setting an existing name replaces its data without moving it: z stays ahead of a, which the
    // last check of this test relies on.
    options->set("z", "overwritten in place");
    tree.createKey("Software\\Pixmarrow\\FileOptions");  // empty keys survive
    // A section must not end at the first "]", and spaces around a key name belong to the name.
    tree.createKey("Software\\Odd]Name\\ spaced ");
    tree.findKey("")->set("at root", "1");

    RegParseResult parsed = ParseRegText(FormatRegText(tree));

    ASSERT_TRUE(parsed.tree) << parsed.error << " at line " << parsed.errorLine;
    EXPECT_EQ(KeyPaths(*parsed.tree), KeyPaths(tree));
    // The key lists were compared just above, so walking the original's keys covers the parsed
    // ones too.
    for (const RegKey& key : tree.keys()) {
        EXPECT_EQ(ValuesOf(*parsed.tree, key.path()), ValuesOf(tree, key.path())) << key.path();
    }
    EXPECT_EQ(ValuesOf(*parsed.tree, "Software\\Pixmarrow\\Options").front(),
              (std::pair<std::string, std::string>("z", "overwritten in place")));
}

TEST(RegTextTest, ReadsWhatEditorsAndPeopleWrite) {
    // Covers a byte order mark, CRLF endings, a comment, a hive name in lower case, spaces around
    // "=" and after a value, and a last line without an ending.
    RegParseResult parsed = ParseRegText(
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; written by hand\r\n"
        "[hkey_current_user\\Software\\Pixmarrow\\Options]\r\n"
        "\"InstallDir\" = \"/opt/pix\"  \r\n"
        "@=\"default\"\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\pixmarrow\\OPTIONS]\r\n"
        "\"installdir\"=\"/opt/other\"\r\n"
        "\"Build\"=\"2.306\"");

    ASSERT_TRUE(parsed.tree) << parsed.error;
    const RegTree& tree = *parsed.tree;
    EXPECT_TRUE(tree.keyExists("Software"));
    EXPECT_TRUE(tree.keyExists("software\\PIXMARROW"));
    // Sections naming the same key in another case are one key; a value set twice
    // keeps its first place and the spelling it was created with.
    EXPECT_EQ(ValuesOf(tree, "Software\\Pixmarrow\\Options"),
              (Values{{"InstallDir", "/opt/other"}, {"", "default"}, {"Build", "2.306"}}));
    // Text with nothing but blanks is an empty tree, whereas the NoHeader row below shows that
    // other content needs the header first.
    EXPECT_TRUE(ParseRegText("").tree);
    EXPECT_TRUE(ParseRegText("\n  \n").tree);
}

struct BadText {
    const char* name;
    const char* text;
    size_t line;

    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const BadText& c, std::ostream* os) { *os << c.name; }
};

class RegTextRejects : public ::testing::TestWithParam<BadText> {};

TEST_P(RegTextRejects, WithTheLineOfTheFault) {
    RegParseResult parsed = ParseRegText(GetParam().text);
    EXPECT_FALSE(parsed.tree);
    EXPECT_EQ(parsed.errorLine, GetParam().line);
    EXPECT_FALSE(parsed.error.empty());
}

constexpr const char* kHead = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, RegTextRejects,
    ::testing::Values(
        BadText{"NoHeader", "[HKEY_CURRENT_USER\\A]\n", 1}, BadText{"OldHeader", "REGEDIT4\n", 1},
        BadText{"ValueBeforeKey", "Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", 2},
        BadText{"OtherHive", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\A]\n", 2},
        BadText{"HiveNamePrefix", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USERS]\n",
                2},
        BadText{"KeyDeletion", "Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER\\A]\n",
                2},
        BadText{"UnclosedKey", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\n", 2},
        BadText{"EmptyKeyName",
                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2},
        BadText{"TrailingSeparator",
                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\]\n", 2},
        BadText{"Dword",
                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:1\n", 3},
        BadText{"ValueDeletion",
                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=-\n", 3},
        BadText{
            "UnknownEscape",
            "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"c:\\Temp\"\n",
            3},
        BadText{"Unterminated",
                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\n\"\n", 3},
        BadText{"EscapeAtEnd",
                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\\", 3},
        BadText{"TextAfterValue",
                "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\" x\n", 3},
        BadText{"NoEquals", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n\"a\"\n",
                3},
        BadText{"StrayText", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\nx=y\n",
                3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegTextTest, RejectsNulAndPathsBeyondTheLimits) {
    std::string nul = std::string(kHead) + "\"a\"=\"b";
    // Appended as a single char, because a C string literal would end at the NUL and the rest
    // would be lost.
    nul += '\0';
    nul += "c\"\n";
    EXPECT_FALSE(ParseRegText(nul).tree);

    std::string deep = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER";
    // The <= makes kMaxKeyDepth + 1 steps, one more than the limit.
    for (size_t i = 0; i <= kMaxKeyDepth; ++i) {
        deep += "\\k";
    }
    EXPECT_FALSE(ParseRegText(deep + "]\n").tree);

    std::string longName = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\" +
                           std::string(kMaxKeyNameLength + 1, 'n') + "]\n";
    EXPECT_FALSE(ParseRegText(longName).tree);
}

TEST(RegTreeTest, DeletesAKeyWithItsSubkeysOnly) {
    RegTree tree;
    tree.createKey("Software\\Pixmarrow\\FileOptions\\Deeper")->set("x", "1");
    // Shares its leading characters with FileOptions but is a sibling, so deletion has to match
    // whole path components and not just a prefix.
    tree.createKey("Software\\Pixmarrow\\FileOptionsOther");
    tree.createKey("Software\\Pixmarrow")->set("BigIcon", "1");

    EXPECT_TRUE(tree.hasSubKeys("Software\\Pixmarrow\\FileOptions"));
    EXPECT_TRUE(tree.deleteKey("software\\pixmarrow\\fileoptions"));

    EXPECT_EQ(KeyPaths(tree), (std::vector<std::string>{"", "Software", "Software\\Pixmarrow",
                                                        "Software\\Pixmarrow\\FileOptionsOther"}));
    EXPECT_EQ(ValuesOf(tree, "Software\\Pixmarrow"), (Values{{"BigIcon", "1"}}));
    EXPECT_FALSE(tree.deleteKey("Software\\Pixmarrow\\FileOptions"));
    // The root cannot be deleted, so a tree keeps its "" key.
    EXPECT_FALSE(tree.deleteKey(""));
}

}  // namespace
}  // namespace platform
