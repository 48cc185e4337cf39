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

}  // namespace pixtest
