#include "winres/TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace winrestest {

std::string WriteTestFile(const std::vector<uint8_t>& bytes, const std::string& tag) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name() + tag + ".bin";
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return name;
}

}  // namespace winrestest
