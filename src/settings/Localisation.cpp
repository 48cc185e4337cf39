#include "settings/Localisation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace settings {

namespace {

// A first line longer than this cannot be "0"; the rest is never needed.
constexpr size_t kFirstLineReadLimit = 4096;

}  // namespace

std::string LanguageFilePath(const std::string& installDir) {
    return installDir + "/language.dat";
}

LanguageFile ReadLanguageFile(const std::string& installDir) {
    LanguageFile result;
    std::string path = LanguageFilePath(installDir);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return result;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "pixmarrow: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return result;
    }
    std::string head(kFirstLineReadLimit, '\0');
    size_t filled = 0;
    while (filled < head.size()) {
        ssize_t n = ::read(fd, head.data() + filled, head.size() - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            std::fprintf(stderr, "pixmarrow: cannot read %s: %s\n", path.c_str(),
                         std::strerror(errno));
            ::close(fd);
            return result;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    head.resize(filled);
    // Lines end at CR, LF or CR LF, as the text files of any system do.
    result.firstLine = head.substr(0, head.find_first_of("\r\n"));
    result.exists = true;
    return result;
}

int GermanTextsFor(const LanguageFile& file) {
    return file.exists && file.firstLine == "0" ? 0 : 1;
}

}  // namespace settings
