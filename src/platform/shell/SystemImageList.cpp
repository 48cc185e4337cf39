/*
 * Keeps a small and a large picture for each icon under one shared index, and makes Qt icons from
 * them on demand. IndexOf goes from spec to theme or style icon, draws it in both sizes and
 * remembers the index by the spec's key. Since results are kept, the application object has to
 * exist before Instance is first called: without it the pictures are drawn blank and stay so.
 */
#include "platform/shell/SystemImageList.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>

#include "platform/shell/IconImages.h"

namespace platform {

namespace {

const QString kFallbackTheme = QStringLiteral("Adwaita");

// The icon folders of the XDG base directories, where the desktop's themes live.
QStringList XdgIconFolders() {
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset and an empty variable are treated alike; both give the default folder.
    if (dataHome.isEmpty()) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    folders << dataHome + QStringLiteral("/icons");
    folders << QDir::homePath() + QStringLiteral("/.icons");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        folders << dir + QStringLiteral("/icons");
    }
    return folders;
}

bool ThemeExistsIn(const QStringList& folders, const QString& theme) {
    for (const QString& folder : folders) {
        // A folder of that name is not enough; the theme counts as present once its index.theme is
        // there.
        if (QFileInfo::exists(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"))) {
            return true;
        }
    }
    return false;
}

QIcon ThemeOrStandardIcon(const IconSpec& iconSpec) {
    // Has to run before the lookups below, which search whatever theme is set at that moment.
    UseDesktopIconTheme();
    for (const QString& name : iconSpec.themeNames) {
        if (QIcon::hasThemeIcon(name)) {
            return QIcon::fromTheme(name);
        }
    }
    // Standard icons come from the widget style, which only a QApplication has. Under another kind
    // of application the icon stays null and Render gives a blank picture.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return app->style()->standardIcon(iconSpec.standard);
    }
    return {};
}

// The icon drawn at exactly size x size: smaller pictures are centred, larger
// ones (high-density screens) scaled down.
QImage Render(const QIcon& icon, int size) {
    QImage canvas(size, size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    // Pixmaps need a QGuiApplication. The canvas is returned transparent but in full size, so
    // callers still get a picture of the expected size.
    if (icon.isNull() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return canvas;
    }
    QImage picture = icon.pixmap(QSize(size, size), 1.0).toImage();
    if (picture.isNull()) {
        return canvas;
    }
    if (picture.width() > size || picture.height() > size) {
        picture = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QPainter painter(&canvas);
    // A 16 x 16 picture on a 32 x 32 canvas is drawn at (8, 8).
    painter.drawImage((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    return canvas;
}

// The order of the names is part of the key, as it decides which theme icon is found first.
QString KeyOf(const IconSpec& iconSpec) {
    return iconSpec.themeNames.join(QLatin1Char(',')) + QLatin1Char('|') +
           QString::number(static_cast<int>(iconSpec.standard));
}

}  // namespace

void UseDesktopIconTheme() {
    static bool done = false;
    // done is set only once an application exists, so a call that came too early does not use up
    // the one chance.
    if (done || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    done = true;
    QString theme = QIcon::themeName();
    // hicolor is the base theme that others fall back on, so having it is treated like having no
    // theme.
    if (!theme.isEmpty() && theme != QStringLiteral("hicolor")) {
        return;  // the desktop names its theme
    }
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder : XdgIconFolders()) {
        if (!paths.contains(folder)) {
            paths << folder;
        }
    }
    QIcon::setThemeSearchPaths(paths);
    // Checked after the search paths are extended, so a theme in one of the added folders is found
    // too.
    if (ThemeExistsIn(paths, kFallbackTheme)) {
        QIcon::setThemeName(kFallbackTheme);
    }
}

SystemImageList& SystemImageList::Instance() {
    static SystemImageList list;
    return list;
}

SystemImageList::SystemImageList() {
    // Adds the generic file icon before anything else can be added to the list.
    IndexOf({{QStringLiteral("application-x-generic"), QStringLiteral("text-x-generic")},
             QStyle::SP_FileIcon});
}

int SystemImageList::IndexOf(const IconSpec& iconSpec) {
    QString key = KeyOf(iconSpec);
    if (auto it = indexOfSpec_.find(key); it != indexOfSpec_.end()) {
        return it->second;
    }
    QIcon icon = ThemeOrStandardIcon(iconSpec);
    auto small = IconFromImage(Render(icon, kSmallSize));
    auto large = IconFromImage(Render(icon, kLargeSize));
    // The pictures are copied out of the two temporaries by reference, so both must live until
    // this call returns.
    int index = AddPictures(*small, *large);
    indexOfSpec_.emplace(key, index);
    return index;
}

// Each call adds a new entry, with no search for an equal picture. An icon without area is refused
// with -1.
int SystemImageList::Add(const gfx::Icon& icon) {
    if (icon.width() < 1 || icon.height() < 1) {
        return -1;
    }
    return AddPictures(icon, icon);
}

// The one place in this code that adds to the lists, and it adds to both; that keeps them equally
// long, so the index from small_ also holds for large_.
int SystemImageList::AddPictures(const gfx::Icon& small, const gfx::Icon& large) {
    int index = small_.add(small);
    large_.add(large);
    return index;
}

QIcon SystemImageList::Icon(int index) {
    if (index < 0 || index >= Count()) {
        return {};
    }
    // Pictures may have been added since the last call, so the cache grows to match; new entries
    // are null until asked for.
    if (qtIcons_.size() < static_cast<size_t>(Count())) {
        qtIcons_.resize(static_cast<size_t>(Count()));
    }
    QIcon& icon = qtIcons_[static_cast<size_t>(index)];
    if (icon.isNull()) {
        // Both sizes go into one QIcon, which lets Qt choose the one that suits the place where it
        // is drawn.
        icon.addPixmap(QPixmap::fromImage(ImageFromIcon(small_.icon(index))));
        icon.addPixmap(QPixmap::fromImage(ImageFromIcon(large_.icon(index))));
    }
    return icon;
}

gfx::IconPtr SystemImageList::GetIcon(int index, bool large) const {
    return (large ? large_ : small_).getIcon(index);
}

}  // namespace platform
