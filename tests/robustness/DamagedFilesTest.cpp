// Every fixture module and icon file, cut short at many lengths and with
// single bits flipped, run through the icon sources and every writer: nothing
// may crash, hang or hold on to memory (the sanitizer build checks the rest).

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>

#include "export/RowSaving.h"
#include "export/Writers.h"
#include "icons/IconFormats.h"
#include "icons/IconRender.h"
#include "icons/IconSources.h"
#include "platform/paths/Paths.h"
#include "support/FileIcons.h"
#include "support/TestFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kEveryLengthUpTo = 2048;
constexpr size_t kSpacedLengths = 500;
constexpr int kBitFlipsPerFile = 600;

std::vector<std::string> FixtureFiles() {
    std::vector<std::string> files;
    for (const char* dir : {ICON_FIXTURE_DIR, WINRES_FIXTURE_DIR}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::string ext = entry.path().extension().string();
            if (ext == ".dll" || ext == ".ico" || ext == ".icl") {
                files.push_back(entry.path().string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<size_t> CutLengths(size_t size) {
    std::vector<size_t> lengths;
    if (size <= kEveryLengthUpTo) {
        for (size_t n = 0; n < size; ++n) {
            lengths.push_back(n);
        }
    } else {
        for (size_t i = 0; i < kSpacedLengths; ++i) {
            lengths.push_back(size * i / kSpacedLengths);
        }
    }
    return lengths;
}

// Everything the program does with a file and its icons, writing to memory.
void UseEveryReaderAndWriter(const std::string& path) {
    icons::IconCollection collection;
    pixtest::AppendFileIcons(collection, path);
    ASSERT_EQ(collection.IconList32.count(), collection.IconCount);
    (void)icons::IconCollection::TestIcons(path);
    for (int row = 0; row < collection.IconCount; ++row) {
        const icons::TFoundFile* found = collection.record(row);
        ASSERT_NE(found, nullptr);
        const gfx::Icon* listIcon = &collection.IconList32.icon(row);
        auto set = platform::HasExtension(path, ".ico")
                       ? icons::ReadIconFileForSave(path)
                       : icons::ReadModuleIcon(path, static_cast<uint16_t>(found->Number));
        if (set) {
            (void)icons::BuildIconFile(*set);
        }
        auto icon = iconexport::FindRowIcon(*found, listIcon, iconexport::RowIconUse::SingleSave);
        ASSERT_NE(icon, nullptr);
        auto picture = icons::RenderIconToBitmap(icon.get(), 255);
        (void)iconexport::BitmapFileBytes(*picture);
        (void)iconexport::HandleIconBytes(*icon);
        if (row == 0) {
            (void)iconexport::JpegFileBytes(*picture);
        }
    }
}

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class DamagedFiles : public ::testing::Test {
protected:
    // Writes the variant under the fixture's own extension, so that it takes
    // the same road through the readers.
    std::string write(const std::string& original, const Bytes& bytes) {
        return scratch_.write("variant" + std::filesystem::path(original).extension().string(),
                              bytes);
    }

private:
    pixtest::ScratchDir scratch_;
};

TEST_F(DamagedFiles, CutShortAtManyLengths) {
    auto files = FixtureFiles();
    ASSERT_GE(files.size(), 10u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Bytes whole = pixtest::ReadFileBytes(file);
        for (size_t length : CutLengths(whole.size())) {
            UseEveryReaderAndWriter(write(file, Bytes(whole.begin(), whole.begin() + length)));
        }
    }
}

TEST_F(DamagedFiles, SingleBitsFlipped) {
    const long before = PeakResidentKilobytes();
    std::mt19937 random(20261215);
    for (const std::string& file : FixtureFiles()) {
        SCOPED_TRACE(file);
        const Bytes whole = pixtest::ReadFileBytes(file);
        std::uniform_int_distribution<size_t> bit(0, whole.size() * 8 - 1);
        for (int i = 0; i < kBitFlipsPerFile; ++i) {
            Bytes variant = whole;
            size_t at = bit(random);
            variant[at / 8] ^= static_cast<uint8_t>(1u << (at % 8));
            UseEveryReaderAndWriter(write(file, variant));
        }
    }
    // Small fixtures never need much: a reader that allocates what a damaged
    // count or size claims would show here. (AddressSanitizer's own quarantine
    // makes the figure meaningless in that build.)
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(PeakResidentKilobytes() - before, 256 * 1024);
#else
    (void)before;
#endif
}

}  // namespace
