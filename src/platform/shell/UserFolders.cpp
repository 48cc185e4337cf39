#include "platform/shell/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "platform/shell/FileSystem.h"

namespace platform {

namespace {

std::string PathText(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

std::string HomeFolder() {
    return PathText(QDir::homePath());
}

std::optional<std::string> DesktopDirectory() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty()) {
        return std::nullopt;
    }
    std::string path = PathText(QDir::cleanPath(desktop));
    if (path == PathText(QDir::cleanPath(QDir::homePath())) || !IsFolderPath(path)) {
        return std::nullopt;
    }
    return path;
}

}  // namespace platform
