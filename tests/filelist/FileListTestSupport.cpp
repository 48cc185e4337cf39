/*
 * Sets up the folders and files the file list tests work on. A path becomes an item-ID list, which
 * the desktop folder then binds to a folder; test files are made inside a temporary directory,
 * empty, resized or copied from the icon fixtures. Display names are read back in row order for
 * comparison.
 */
#include "FileListTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace filelisttest {

BoundFolder::BoundFolder(const std::string& path) : pidl_(platform::ILCreateFromPathA(path)) {
    EXPECT_NE(pidl_, nullptr) << path;
    folder_ = platform::SHGetDesktopFolder()->BindToObject(pidl_.get());
    EXPECT_NE(folder_, nullptr) << path;
}

// dir_ is declared before path_, so the directory exists when its path is taken.
Folder::Folder() : path_(dir_.path().toStdString()) {}

std::string Folder::file(const std::string& name, uint64_t size) const {
    std::string path = at(name);
    // The temporary stream creates the file and closes it at once; resize_file needs an existing
    // file.
    std::ofstream(path, std::ios::binary).flush();
    std::filesystem::resize_file(path, size);
    return path;
}

std::string Folder::folder(const std::string& name) const {
    std::filesystem::create_directories(at(name));
    return at(name);
}

std::string Folder::fixture(const std::string& fixtureName, const std::string& name) const {
    std::filesystem::copy_file(IconFixture(fixtureName), at(name));
    return at(name);
}

std::string IconFixture(const std::string& name) {
    return std::string(ICON_FIXTURE_DIR) + "/" + name;
}

std::vector<std::string> DisplayNames(const filelist::FolderItemList& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) {
        names.push_back(row->DisplayName);
    }
    return names;
}

}  // namespace filelisttest
