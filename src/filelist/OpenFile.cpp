/*
 * Passes a path to one replaceable opener function, which starts out as the desktop's, reached
 * through QDesktopServices.
 */
#include "filelist/OpenFile.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace filelist {

namespace {

void OpenOnDesktop(const std::string& path) {
    QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(bytes)));
}

FileOpener& Opener() {
    static FileOpener opener = OpenOnDesktop;
    return opener;
}

}  // namespace

void OpenWithDefaultApplication(const std::string& path) {
    Opener()(path);
}

FileOpener SetFileOpener(FileOpener opener) {
    // Moved out first, because the next line overwrites the slot that Opener() hands out by
    // reference.
    FileOpener previous = std::move(Opener());
    Opener() = opener ? std::move(opener) : FileOpener(OpenOnDesktop);
    return previous;
}

}  // namespace filelist
