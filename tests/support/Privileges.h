#pragma once

// Makes file permissions bind the test even when it runs as root (as CI does):
// while an object lives, the calling thread's capabilities that override file
// access checks are set aside, so a folder of mode 0 is unreadable as it is
// for any user. They come back when the object goes.

namespace pixtest {

class FileAccessChecked {
public:
    FileAccessChecked();
    FileAccessChecked(const FileAccessChecked&) = delete;
    FileAccessChecked& operator=(const FileAccessChecked&) = delete;
    ~FileAccessChecked();

    // False when the capabilities could not be set aside while running as root.
    bool active() const { return active_; }

private:
    bool restore_ = false;
    bool active_ = true;
};

// For a child process before it runs another program: takes the capabilities
// that override file access checks out of this process and every program it
// runs, so permissions bind them as they bind any user. True when that worked
// or was not needed (not root).
bool DropFileAccessOverridesForGood();

}  // namespace pixtest
