#pragma once

// The system image list: one index space for a 16 x 16 and a 32 x 32 list.
// Pictures come from the desktop's icon theme by name (the program falls back
// to the Adwaita theme when the desktop names none), or from the Qt style's
// standard icons where no theme has the icon. Index 0 is the plain document.
// Needs a QGuiApplication for its pictures (without one they are blank).

#include <QIcon>
#include <QStringList>
#include <QStyle>
#include <map>
#include <memory>
#include <vector>

#include "platform/gfx/Gfx.h"

namespace platform {

// Which picture: the first theme icon of the names that the theme has, else
// the style's standard icon.
struct IconSpec {
    QStringList themeNames;
    QStyle::StandardPixmap standard = QStyle::SP_FileIcon;
};

class SystemImageList {
public:
    static SystemImageList& Instance();

    static constexpr int kSmallSize = 16;
    static constexpr int kLargeSize = 32;

    const gfx::ImageList& Small() const { return small_; }
    const gfx::ImageList& Large() const { return large_; }
    int Count() const { return small_.count(); }

    // The index of the picture, made on first use.
    int IndexOf(const IconSpec& iconSpec);

    // Adds an icon of its own (a module's or an icon file's first icon) at
    // both sizes and returns its index.
    int Add(const gfx::Icon& icon);

    // The picture at index as a Qt icon with both sizes; an empty icon for an
    // index out of range.
    QIcon Icon(int index);

    // A copy of the picture at index (ImageList_GetIcon), or null.
    gfx::IconPtr GetIcon(int index, bool large) const;

private:
    SystemImageList();
    int AddPictures(const gfx::Icon& small, const gfx::Icon& large);

    gfx::ImageList small_{kSmallSize, kSmallSize};
    gfx::ImageList large_{kLargeSize, kLargeSize};
    std::map<QString, int> indexOfSpec_;
    std::vector<QIcon> qtIcons_;  // made on first request
};

// Points Qt at the desktop's icon theme, or at the Adwaita theme in the usual
// XDG icon folders when the desktop names none. Called before the first
// theme lookup; harmless to call again.
void UseDesktopIconTheme();

}  // namespace platform
