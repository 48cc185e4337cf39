/*
 * Turns file paths into clipboard data and back. Writing offers the same files as URLs, plain text
 * and the GNOME format, of which only the last carries cut or copy. Reading takes the GNOME format
 * when present and falls back to the URLs otherwise.
 */
#include "platform/shell/ShellClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "platform/ui/QtText.h"

namespace platform {

namespace {

constexpr const char* kGnomeCopiedFiles = "x-special/gnome-copied-files";

void AddLocalFiles(const QList<QUrl>& urls, std::vector<std::string>& paths) {
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            paths.push_back(QStringToPath(url.toLocalFile()));
        }
    }
}

}  // namespace

QMimeData* MakeFileMimeData(const std::vector<std::string>& paths, bool cut) {
    QList<QUrl> urls;
    QStringList plain;
    QByteArray gnome = cut ? "cut" : "copy";
    for (const std::string& path : paths) {
        QUrl url = QUrl::fromLocalFile(PathToQString(path));
        urls.push_back(url);
        plain.push_back(PathToQString(path));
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
    // Data without a local file, such as a copied web link, counts as no files at all.
    if (files.paths.empty()) {
        return std::nullopt;
    }
    return files;
}

void PutFilesOnClipboard(const std::vector<std::string>& paths, bool cut) {
    // The clipboard takes ownership of the new data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(MakeFileMimeData(paths, cut));
}

std::optional<ClipboardFiles> FilesOnClipboard() {
    return ReadFileMimeData(QGuiApplication::clipboard()->mimeData());
}

void PutTextOnClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQString(text));
}

}  // namespace platform
