/*
 * Asks Qt for the user's folders and hands them out as plain path strings.
 */
#include "platform/shell/UserFolders.h"

#include <QDir>
#include <QStandardPaths>

#include "platform/shell/FileSystem.h"
#include "platform/ui/QtText.h"

namespace platform {

namespace {}  // namespace

std::string HomeFolder() {
    return QStringToPath(QDir::homePath());
}

std::optional<std::string> DesktopDirectory() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) {
        return std::nullopt;
    }
    std::string path = QStringToPath(QDir::cleanPath(desktop));
    // Both sides are cleaned first, so a desktop set to the home folder with a trailing slash
    // still compares equal and gives nullopt.
    if (path == QStringToPath(QDir::cleanPath(QDir::homePath())) || !IsFolderPath(path)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace platform
