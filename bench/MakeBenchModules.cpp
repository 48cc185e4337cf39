// Writes the images and .rc files of the benchmark modules:
// make_bench_modules OUTPUT_DIR. bitmaps.rc holds 1,800 BITMAPINFOHEADER images
// of 16 to 256 pixels and 1 to 32 bits, pngs.rc 200 PNG images of 256 x 256;
// each has one icon group per ten images.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "support/ImageBlocks.h"
#include "support/TestFiles.h"

using namespace pixtest;

namespace {

using bench::Palette;
using bench::Pattern;

// Keep both image counts multiples of kImagesPerGroup: a group is written only once it is full, so
// leftover images would belong to none.
constexpr int kBitmapImages = 1800;
constexpr int kPngImages = 200;
constexpr int kImagesPerGroup = 10;

Bytes BitmapImage(int n) {
    static const int sizes[] = {16, 24, 32, 48, 64, 96, 128, 16, 32, 256};
    static const DibFormat formats[] = {DibFormat::Indexed1, DibFormat::Indexed4,
                                        DibFormat::Indexed8, DibFormat::Rgb555,
                                        DibFormat::Rgb24,    DibFormat::Argb32};
    // The last digit of n picks the size and the tens pick the format, so each group of ten shares
    // one format across all the size slots, and the pairs repeat every 60 images. Image 57 takes
    // slot 7, 16 pixels, and format 5, Argb32.
    int size = sizes[n % 10];
    DibFormat format = formats[(n / 10) % 6];
    int bits = BitCountOf(format);
    // Marks a corner triangle that scales with the image: at 16 pixels, those where x + y is below
    // 4.
    auto mask = [size](int x, int y) { return (x + y) < size / 4; };
    if (bits <= 8) {
        int colours = 1 << bits;
        return MakeDibBlock(
            size, size, format, [colours](int x, int y) { return Palette(x, y, colours); }, mask);
    }
    return MakeDibBlock(
        size, size, format, [n](int x, int y) { return Pattern(x, y, n); }, mask);
}

Bytes PngImage(int n) {
    return MakePngBlock(256, 256, [n](int x, int y) {
        // A disc of radius 120 about the centre holds the pattern; pixels outside it are 0.
        bool inside = (x - 128) * (x - 128) + (y - 128) * (y - 128) < 120 * 120;
        return inside ? Pattern(x, y, n) : 0u;
    });
}

bool WriteModule(const std::string& dir, const std::string& name, int count, Bytes (*image)(int)) {
    std::ofstream rc(dir + "/" + name + ".rc");
    std::vector<GroupEntry> group;
    for (int n = 0; n < count; ++n) {
        Bytes block = image(n);
        std::string file = name + "-" + std::to_string(n) + ".bin";
        if (!WriteFileBytes(dir + "/" + file, block)) {
            return false;
        }
        // Ids start at 1 and must fit 16 bits, which caps count at 65,535.
        uint16_t id = static_cast<uint16_t>(n + 1);
        // Resource type 3 is RT_ICON.
        rc << id << " 3 \"" << file << "\"\n";
        group.push_back({DirectoryEntryFor(block), id});
        if (group.size() == kImagesPerGroup) {
            std::string groupFile = name + "-group-" + std::to_string(n) + ".bin";
            if (!WriteFileBytes(dir + "/" + groupFile, MakeGroupIconDir(group))) {
                return false;
            }
            // Type 14 is RT_GROUP_ICON. The group reuses its last image's id, 10 for the first
            // group, without a clash because ids are separate per type.
            rc << id << " 14 \"" << groupFile << "\"\n";
            group.clear();
        }
    }
    return static_cast<bool>(rc);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bench_modules OUTPUT_DIR\n");
        return 2;
    }
    bool ok = WriteModule(argv[1], "bitmaps", kBitmapImages, BitmapImage) &&
              WriteModule(argv[1], "pngs", kPngImages, PngImage);
    return ok ? 0 : 1;
}
