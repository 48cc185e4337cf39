#include "platform/shell/ShellClipboard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace platform {

namespace {

constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";

QString Decoded(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string Encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

void AddLocalFiles(const QList<QUrl>& urls, std::vector<std::string>& paths) {
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            paths.push_back(Encoded(url.toLocalFile()));
        }
    }
}

}  // namespace

QMimeData* MakeFileMimeData(const std::vector<std::string>& paths, bool cut) {
    QList<QUrl> urls;
    QStringList plain;
    QByteArray gnome = cut ? "cut" : "copy";
    for (const std::string& path : paths) {
        QUrl url = QUrl::fromLocalFile(Decoded(path));
        urls.push_back(url);
        plain.push_back(Decoded(path));
        gnome += '\n';
        gnome += url.toEncoded();
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    data->setText(plain.join(QLatin1Char('\n')));
    data->setData(QString::fromLatin1(kGnomeCopiedFiles), gnome);
    return data;
}

std::optional<ClipboardFiles> ReadFileMimeData(const QMimeData* data) {
    if (data == nullptr) {
        return std::nullopt;
    }
    ClipboardFiles files;
    if (data->hasFormat(QString::fromLatin1(kGnomeCopiedFiles))) {
        const QList<QByteArray> lines =
            data->data(QString::fromLatin1(kGnomeCopiedFiles)).split('\n');
        QList<QUrl> urls;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines[i].trimmed();
            if (!line.isEmpty()) {
                urls.push_back(QUrl::fromEncoded(line));
            }
        }
        if (!lines.isEmpty()) {
            files.cut = lines[0].trimmed() == "cut";
        }
        AddLocalFiles(urls, files.paths);
    } else if (data->hasUrls()) {
        AddLocalFiles(data->urls(), files.paths);
    }
    if (files.paths.empty()) {
        return std::nullopt;
    }
    return files;
}

void PutFilesOnClipboard(const std::vector<std::string>& paths, bool cut) {
    QGuiApplication::clipboard()->setMimeData(MakeFileMimeData(paths, cut));
}

std::optional<ClipboardFiles> FilesOnClipboard() {
    return ReadFileMimeData(QGuiApplication::clipboard()->mimeData());
}

void PutTextOnClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace platform
