#include "platform/shell/ShellOpen.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace platform {

namespace {

// Paths here are absolute; anything else naming a scheme is an address.
bool IsAddress(const std::string& target) {
    return !target.starts_with('/') &&
           (target.starts_with("mailto:") || target.find("://") != std::string::npos);
}

bool OpenOnDesktop(const std::string& target) {
    QByteArray bytes(target.data(), static_cast<qsizetype>(target.size()));
    QUrl url = IsAddress(target) ? QUrl(QString::fromUtf8(bytes))
                                 : QUrl::fromLocalFile(QFile::decodeName(bytes));
    return QDesktopServices::openUrl(url);
}

ShellOpener& Opener() {
    static ShellOpener opener = OpenOnDesktop;
    return opener;
}

}  // namespace

bool ShellExecuteOpen(const std::string& target) {
    return Opener()(target);
}

ShellOpener SetShellOpener(ShellOpener opener) {
    ShellOpener previous = std::move(Opener());
    Opener() = opener ? std::move(opener) : ShellOpener(OpenOnDesktop);
    return previous;
}

}  // namespace platform
