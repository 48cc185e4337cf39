/*
 * Builds each set of benchmark files on the first call that asks for it and returns the same paths
 * from then on, held in function-local statics. Pictures go from GroupImages into a pool kept in
 * memory, IconModule lays them out as resources, and the bytes are written below one temporary
 * folder that all sets share. That folder lasts until the program exits normally, so returned
 * paths stay usable throughout the run. The first call bears the whole cost of building, so fetch
 * a path before timing starts.
 */
#include "BenchFiles.h"

#include <stdlib.h>

#include <filesystem>

#include "BenchPictures.h"
#include "platform/winres/Module.h"
#include "support/CraftedFiles.h"
#include "support/ImageBlocks.h"
#include "support/PeBuilder.h"
#include "support/TestFiles.h"

namespace bench {

using pixtest::Bytes;
using pixtest::DibFormat;

namespace {

// The ten images of one group: 16, 32 and 48 pixels at 4, 8 and 32 bits, and
// a 256 x 256 PNG image; seed varies the pictures.
std::vector<Bytes> GroupImages(int seed) {
    std::vector<Bytes> images;
    auto mask = [](int x, int y) { return x + y < 4; };
    for (int size : {16, 32, 48}) {
        for (DibFormat format : {DibFormat::Indexed4, DibFormat::Indexed8, DibFormat::Argb32}) {
            int bits = pixtest::BitCountOf(format);
            if (bits <= 8) {
                // Palette takes no seed, so the six indexed images are alike in every group; only
                // the 32-bit and PNG images differ. The shift gives 16 colours for 4 bits and 256
                // for 8.
                images.push_back(pixtest::MakeDibBlock(
                    size, size, format, [bits](int x, int y) { return Palette(x, y, 1 << bits); },
                    mask));
            } else {
                images.push_back(pixtest::MakeDibBlock(
                    size, size, format, [seed](int x, int y) { return Pattern(x, y, seed); },
                    mask));
            }
        }
    }
    images.push_back(pixtest::MakePngBlock(256, 256, [seed](int x, int y) {
        // A disc of radius 120 about the centre; pixels outside it are 0, which has zero alpha.
        bool inside = (x - 128) * (x - 128) + (y - 128) * (y - 128) < 120 * 120;
        return inside ? Pattern(x, y, seed) : 0u;
    }));
    return images;
}

// A few variants of the group images, made once: the modules store them again
// and again as separate resources (separate bytes in the file).
const std::vector<std::vector<Bytes>>& ImagePool() {
    static const std::vector<std::vector<Bytes>> pool = [] {
        std::vector<std::vector<Bytes>> groups;
        for (int seed = 0; seed < 8; ++seed) {
            // Pattern keeps the low byte of the seed, and the multiples of 37 up to 259 still
            // differ there: the last gives 3, the first 0.
            groups.push_back(GroupImages(seed * 37));
        }
        return groups;
    }();
    return pool;
}

// A module of count images, a group per ten of them, ids from 1.
Bytes IconModule(int count) {
    pixtest::PeBuilder pe;
    std::vector<pixtest::GroupEntry> group;
    for (int n = 0; n < count; ++n) {
        // Tens choose the pool variant and units the image: n = 85 is group 8, which wraps to
        // variant 0, image 5, the 32-pixel 32-bit one.
        const Bytes& image = ImagePool()[(n / 10) % ImagePool().size()][n % 10];
        // Resource ids are 16 bits wide, so count must not exceed 65535.
        const uint16_t id = static_cast<uint16_t>(n + 1);
        pe.addIds(winres::RT_ICON, id, 1, pe.addData(image));
        group.push_back({pixtest::DirectoryEntryFor(image), id});
        // The second condition writes out a last group of fewer than ten: 118 images end with a
        // group of 8 under id 12.
        if (group.size() == 10 || n + 1 == count) {
            pe.addIds(winres::RT_GROUP_ICON, static_cast<uint16_t>(n / 10 + 1), 1,
                      pe.addData(pixtest::MakeGroupIconDir(group)));
            group.clear();
        }
    }
    return pe.build();
}

// A module with resources (a version block) but no icon.
Bytes PlainModule(int seed) {
    pixtest::PeBuilder pe;
    // The block is filler of 200 to 249 bytes, its size and byte value varying with seed.
    pe.addIds(16, 1, 1, pe.addData(Bytes(200 + seed % 50, static_cast<uint8_t>(seed))));
    return pe.build();
}

TempFolder& Files() {
    static TempFolder folder;
    return folder;
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pixbench.XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself, so pattern then holds the real name; an empty
    // path_ marks failure and the destructor then removes nothing.
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

TempFolder::~TempFolder() {
    if (!path_.empty()) {
        // With an error code, a failed removal is not thrown out of the destructor, which would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

const std::string& LargeIconLibrary() {
    static const std::string path = [] {
        std::string file = Files().file("iconlib.dll");
        pixtest::WriteFileBytes(file, IconModule(kLibraryImages));
        return file;
    }();
    return path;
}

const std::vector<std::string>& ModuleFolderFiles() {
    static const std::vector<std::string> files = [] {
        std::string folder = Files().file("modules");
        std::filesystem::create_directory(folder);
        std::vector<std::string> paths;
        constexpr int kWithIcons = 19;
        int imagesLeft = kFolderImages;
        for (int i = 0; i < kFolderModules; ++i) {
            std::string path = folder + "/module" + std::to_string(i) + ".dll";
            // 700 / 19 is 36, so modules 0, 36, ... 648 get icons; the second test shuts out 684,
            // which would be a twentieth.
            const bool withIcons = i % (kFolderModules / kWithIcons) == 0 &&
                                   i / (kFolderModules / kWithIcons) < kWithIcons;
            if (withIcons) {
                int modulesLeft = kWithIcons - i / (kFolderModules / kWithIcons);
                // Dividing what is left by the modules left spreads the remainder and loses no
                // image: six modules get 118, the next thirteen 119, and the last takes all that
                // remain.
                int count = imagesLeft / modulesLeft;
                imagesLeft -= count;
                pixtest::WriteFileBytes(path, IconModule(count));
            } else {
                pixtest::WriteFileBytes(path, PlainModule(i));
            }
            paths.push_back(path);
        }
        return paths;
    }();
    return files;
}

const std::vector<CraftedFile>& CraftedFiles() {
    static const std::vector<CraftedFile> files = [] {
        std::vector<CraftedFile> list = {
            {"60000_entries_one_image", Files().file("shared.dll")},
            {"131070_groups", Files().file("groups.dll")},
            {"65535_image_icon_file", Files().file("many.ico")},
            {"2000_entries_one_1024_png", Files().file("png.dll")},
            {"one_group_of_2000_entries_10_names", Files().file("group2000.dll")},
            {"one_group_of_60000_entries_3_names", Files().file("group60000.dll")},
            {"65535_names_one_group_missing_image", Files().file("missing.dll")},
            {"65534_sections_before_resources", Files().file("sections.dll")},
            {"65535_entries_one_broken_png", Files().file("brokenpng.dll")},
        };
        // The writes go by position in list, so an entry moved or inserted above needs the
        // matching index here and in SharedPngModule.
        pixtest::WriteFileBytes(list[0].path, pixtest::MakeSharedImageModule(60000));
        pixtest::WriteFileBytes(list[1].path, pixtest::MakeManyGroupsModule());
        pixtest::WriteFileBytes(list[2].path, pixtest::MakeManyImagesIconFile(65535));
        pixtest::WriteFileBytes(list[3].path, pixtest::MakeSharedPngModule(2000));
        pixtest::WriteFileBytes(list[4].path, pixtest::MakeSharedGroupModule(2000, 10));
        pixtest::WriteFileBytes(list[5].path, pixtest::MakeSharedGroupModule(60000, 3));
        pixtest::WriteFileBytes(list[6].path, pixtest::MakeSharedGroupModule(65535, 65535, false));
        pixtest::WriteFileBytes(list[7].path, pixtest::MakeManySectionsModule());
        pixtest::WriteFileBytes(list[8].path, pixtest::MakeBrokenPngGroupModule(65535));
        return list;
    }();
    return files;
}

const std::string& SharedPngModule() {
    // Asking for this one file writes all nine if they are not there yet.
    return CraftedFiles()[3].path;
}

}  // namespace bench
