/*
 * Builds throwaway directory trees and swaps process settings for the length of a scope. The
 * classes that change the environment or the drive list save the old state when constructed and
 * put it back when destroyed, so nested ones must end in reverse order, as locals do. ScopedHome
 * combines both halves: it fills a fixture first and then points the environment at it.
 */
#include "ShellFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/shell/ItemQueries.h"

namespace shelltest {

namespace fs = std::filesystem;

// path_ is declared after dir_, so the temporary folder already exists when its path is read.
FolderFixture::FolderFixture() : path_(dir_.path().toStdString()) {}

std::string FolderFixture::at(const std::string& relative) const {
    return path_ + "/" + relative;
}

std::string FolderFixture::folder(const std::string& relative) const {
    fs::create_directories(at(relative));
    return at(relative);
}

std::string FolderFixture::file(const std::string& relative, const std::string& content) const {
    fs::create_directories(fs::path(at(relative)).parent_path());
    // The unnamed stream is closed at the end of this statement, so the content is on disk when
    // the path is returned.
    std::ofstream(at(relative), std::ios::binary) << content;
    return at(relative);
}

std::string FolderFixture::link(const std::string& relative, const std::string& target) const {
    fs::create_directories(fs::path(at(relative)).parent_path());
    // The target is stored as given and need not exist, which lets tests make dangling links and
    // loops.
    EXPECT_EQ(::symlink(target.c_str(), at(relative).c_str()), 0);
    return at(relative);
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        // Tells a variable that was unset from one set to an empty string; the destructor removes
        // the first and restores the second. The old text is copied because setenv may invalidate
        // it.
        hadValue_ = true;
        oldValue_ = old;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (hadValue_) {
        ::setenv(name_.c_str(), oldValue_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

// The provider holds its own copy of the roots, since it is called after the argument is gone.
ScopedDrives::ScopedDrives(std::vector<std::string> roots)
    : previous_(platform::SetDriveRootsProvider([roots] { return roots; })) {}

ScopedDrives::~ScopedDrives() {
    platform::SetDriveRootsProvider(previous_);
}

ScopedHome::ScopedHome(const FolderFixture& fixture)
    : home_(fixture.folder("home/me")),
      desktop_(fixture.folder("home/me/Schreibtisch")),
      homeEnv_("HOME", home_),
      configEnv_("XDG_CONFIG_HOME", fixture.folder("home/me/.config")) {
    // $HOME is written literally; whoever reads the file has to expand it with the HOME value set
    // above.
    fixture.file("home/me/.config/user-dirs.dirs",
                 "# written by the test\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
}

std::vector<std::string> EnumeratedNames(const platform::ShellFolder& folder, uint32_t flags,
                                         bool forParsing) {
    std::vector<std::string> names;
    auto items = folder.EnumObjects(flags);
    // A folder that cannot be listed gives no names, the same as an empty one.
    if (!items) {
        return names;
    }
    while (platform::ItemIdListPtr item{items->Next()}) {
        names.push_back(platform::GetItemDisplayName(&folder, item.get(), forParsing));
    }
    return names;
}

}  // namespace shelltest
