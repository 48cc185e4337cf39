#pragma once

// Folder fixtures made at run time, and scoped changes of the environment and
// the drive list, for the namespace and tree tests.

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/shell/Drives.h"
#include "platform/shell/Namespace.h"

namespace shelltest {

// A temporary folder with helpers to fill it; removed with its contents.
class FolderFixture {
public:
    FolderFixture();

    const std::string& path() const { return path_; }
    // path() + "/" + relative
    std::string at(const std::string& relative) const;

    // Each returns the full path of what it made (parents are made as needed).
    std::string folder(const std::string& relative) const;
    std::string file(const std::string& relative, const std::string& content = {}) const;
    std::string link(const std::string& relative, const std::string& target) const;

private:
    QTemporaryDir dir_;
    std::string path_;
};

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
    bool hadValue_ = false;
    std::string oldValue_;
};

// Gives the namespace a fixed drive list for the object's lifetime.
class ScopedDrives {
public:
    explicit ScopedDrives(std::vector<std::string> roots);
    ScopedDrives(const ScopedDrives&) = delete;
    ScopedDrives& operator=(const ScopedDrives&) = delete;
    ~ScopedDrives();

private:
    platform::DriveRootsProvider previous_;
};

// A home folder with a desktop directory named in user-dirs.dirs, both inside
// a fixture, for the object's lifetime.
class ScopedHome {
public:
    explicit ScopedHome(const FolderFixture& fixture);

    const std::string& home() const { return home_; }
    const std::string& desktop() const { return desktop_; }

private:
    std::string home_;
    std::string desktop_;
    ScopedEnv homeEnv_;
    ScopedEnv configEnv_;
};

// The display names (or parsing names) of a folder's objects in enumeration
// order; every list is freed.
std::vector<std::string> EnumeratedNames(const platform::ShellFolder& folder, uint32_t flags,
                                         bool forParsing = false);

}  // namespace shelltest
