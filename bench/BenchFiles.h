#pragma once

// Files of the engine's benchmarks, made at run time in a temporary folder
// with the tests' byte builders: a module shaped like a system icon library
// and a folder of modules as a system folder holds them.

#include <string>
#include <vector>

namespace bench {

// A folder removed with its contents when the object goes.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A 64-bit module of 1,840 images in 184 groups, each group 16, 32 and 48
// pixels at 4, 8 and 32 bits plus one 256 x 256 PNG image: about 15 MB, the
// shape of a system's large icon library.
inline constexpr int kLibraryImages = 1840;
const std::string& LargeIconLibrary();

// A folder of 700 modules: 19 holding 2,255 images between them, the others
// resources but no icons.
inline constexpr int kFolderModules = 700;
inline constexpr int kFolderImages = 2255;
const std::vector<std::string>& ModuleFolderFiles();

// The crafted files of the tests, written once.
struct CraftedFile {
    std::string name;
    std::string path;
};
const std::vector<CraftedFile>& CraftedFiles();
const std::string& SharedPngModule();

}  // namespace bench
