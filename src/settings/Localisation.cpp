#include "settings/Localisation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/MappedFile.h"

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
    pix::FileHead head = pix::ReadFileHead(path, kFirstLineReadLimit);
    if (head.notRegular || head.error == ENOENT) {
        return result;
    }
    if (head.error != 0) {
        std::fprintf(stderr, "pixmarrow: cannot read %s: %s\n", path.c_str(),
                     std::strerror(head.error));
        return result;
    }
    // Lines end at CR, LF or CR LF, as the text files of any system do.
    result.firstLine = head.bytes.substr(0, head.bytes.find_first_of("\r\n"));
    result.exists = true;
    return result;
}

int GermanTextsFor(const LanguageFile& file) {
    return file.exists && file.firstLine == "0" ? 0 : 1;
}

}  // namespace settings
