#pragma once

// Support of the file list tests: a folder of the namespace bound from a path,
// files of given sizes, and the display names of rows.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "filelist/FolderRows.h"
#include "platform/shell/Namespace.h"
#include "platform/shell/ItemQueries.h"

namespace filelisttest {

// A file-system folder as the listing gets it from the tree: its absolute
// item-ID list and the folder bound from it. Frees the list when it goes.
class BoundFolder {
public:
    explicit BoundFolder(const std::string& path);
    BoundFolder(const BoundFolder&) = delete;
    BoundFolder& operator=(const BoundFolder&) = delete;

    platform::ShellFolder& folder() const { return *folder_; }
    const platform::ItemIdListPtr& pidl() const { return pidl_; }

private:
    platform::ItemIdListPtr pidl_;
    std::shared_ptr<platform::ShellFolder> folder_;
};

// A temporary folder to fill with files.
class Folder {
public:
    Folder();
    const std::string& path() const { return path_; }
    std::string at(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file of size bytes (sparse when large) and returns its path.
    std::string file(const std::string& name, uint64_t size = 0) const;
    std::string folder(const std::string& name) const;
    // Copies a file of the icon fixtures under a new name.
    std::string fixture(const std::string& fixtureName, const std::string& name) const;

private:
    QTemporaryDir dir_;
    std::string path_;
};

std::string IconFixture(const std::string& name);

std::vector<std::string> DisplayNames(const filelist::FolderItemList& rows);

// The rows own their lists; the fixture frees them when the test ends.
struct Rows {
    filelist::FolderItemList items;
    ~Rows() { filelist::ClearFolderItems(items); }
};

}  // namespace filelisttest
