#pragma once

// Text between the plain half and Qt: the engine, the shell layer and the
// settings keep text as UTF-8 in std::string; the widgets take QString. These
// are the one way across, in both directions: ToQString and ToUtf8 for text,
// PathToQString and QStringToPath for file-system paths, whose bytes go as Qt
// encodes file names.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

namespace platform {

inline QString ToQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

inline std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

inline QString PathToQString(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

inline std::string QStringToPath(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace platform
