// The floor of an export as a whole program: writes the files a bundle holds
// into a folder with plain open, write and close, nothing else. The bundle is
// one file of records: the name's length (4 bytes, little-endian), the name,
// the content's length (4 bytes) and the content.
//
//     pixmarrow-plain-writer BUNDLE FOLDER

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool ReadU32(const uint8_t* data, size_t size, size_t& at, uint32_t& value) {
    if (size - at < 4) {
        return false;
    }
    std::memcpy(&value, data + at, 4);
    at += 4;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size == 0) {
        return 1;
    }
    const auto size = static_cast<size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        return 1;
    }
    const auto* data = static_cast<const uint8_t*>(mapped);
    const std::string folder = std::string(argv[2]) + "/";
    size_t at = 0;
    while (at < size) {
        uint32_t nameSize = 0;
        uint32_t contentSize = 0;
        if (!ReadU32(data, size, at, nameSize) || size - at < nameSize) {
            return 1;
        }
        const std::string name(reinterpret_cast<const char*>(data + at), nameSize);
        at += nameSize;
        if (!ReadU32(data, size, at, contentSize) || size - at < contentSize) {
            return 1;
        }
        int out = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0 || ::write(out, data + at, contentSize) != static_cast<ssize_t>(contentSize)) {
            return 1;
        }
        ::close(out);
        at += contentSize;
    }
    return 0;
}
