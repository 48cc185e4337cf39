/*
 * Opens targets through one replaceable function, which at first hands them to the desktop.
 */
#include "platform/shell/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/ui/QtText.h"

namespace platform {

namespace {

// Paths here are absolute; anything else naming a scheme is an address.
bool IsAddress(const std::string& target) {
    return !target.starts_with('/') &&
           (target.starts_with("mailto:") || target.find("://") != std::string::npos);
}

bool OpenOnDesktop(const std::string& target) {
    QUrl url =
        IsAddress(target) ? QUrl(ToQString(target)) : QUrl::fromLocalFile(PathToQString(target));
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
    // An empty opener is replaced by the desktop's, so ShellExecuteOpen always has something to
    // call.
    Opener() = opener ? std::move(opener) : ShellOpener(OpenOnDesktop);
    return previous;
}

}  // namespace platform
