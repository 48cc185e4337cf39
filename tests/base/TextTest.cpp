// Trimming blanks off both ends of a text.

#include <gtest/gtest.h>

#include "base/Text.h"

namespace pix {
namespace {

TEST(TrimBlanks, CutsBlanksAtBothEndsOnly) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    };
    for (const Case& c : {Case{"  a b\t", "a b"}, Case{"\r\nx\r\n", "x"}, Case{" \t\r\n", ""},
                          Case{"", ""}, Case{"a", "a"}}) {
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed) << c.text;
    }
}

}  // namespace
}  // namespace pix
