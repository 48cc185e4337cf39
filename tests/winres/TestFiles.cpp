/*
 * Builds a file name from the running test, writes the bytes there and returns the name, even
 * after a failed write, which is recorded as a non-fatal failure.
 */
#include "winres/TestFiles.h"

#include <gtest/gtest.h>

namespace winrestest {

std::string WriteTestFile(const std::vector<uint8_t>& bytes, const std::string& tag) {
    // Null outside a running test, so this must be called from within one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + tag + ".bin";
    // Names of parameterised tests contain '/', which would otherwise act as a directory
    // separator.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    if (!pixtest::WriteFileBytes(name, bytes)) {
        ADD_FAILURE() << "cannot write the test file " << name;
    }
    return name;
}

}  // namespace winrestest
