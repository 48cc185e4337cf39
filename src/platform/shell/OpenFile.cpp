/*
 * Hands file paths to one replaceable opener, shared by the whole program, which starts out as the
 * desktop's own URL handler.
 */
#include "platform/shell/OpenFile.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace platform {

namespace {

bool OpenOnDesktop(const std::string& path) {
    QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(bytes)));
}

FileOpener& Opener() {
    static FileOpener opener = OpenOnDesktop;
    return opener;
}

}  // namespace

bool OpenWithDefaultApplication(const std::string& path) {
    return Opener()(path);
}

FileOpener SetFileOpener(FileOpener opener) {
    // Moved out first, because the next line overwrites the shared opener and the caller needs the
    // old one back.
    FileOpener previous = std::move(Opener());
    Opener() = opener ? std::move(opener) : FileOpener(OpenOnDesktop);
    return previous;
}

}  // namespace platform
