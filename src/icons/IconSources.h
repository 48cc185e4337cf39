#pragma once

// Finding every icon image of a file: the icon collection behind the icon pane.
// Line i of IconEntries and image i of IconList16, IconList32 and ImageList5
// always describe the same icon, and IconCount equals the number of lines.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "platform/winres/Module.h"

namespace icons {

// The entry line: path|number|kind|bits|width|height|pane index.
std::string MakeIconEntry(const std::string& path, int number, int kind, int bits, int width,
                          int height, int paneIndex);

class IconCollection {
public:
    IconCollection();

    // One line per icon: path|number|kind|bits|width|height|pane index.
    std::vector<std::string> IconEntries;
    gfx::ImageList IconList16{16, 16};
    gfx::ImageList IconList32{32, 32};
    // The pane's 64 x 64 pictures: the icon on white, unmasked.
    gfx::ImageList ImageList5{64, 64};
    int IconCount = 0;

    // Scratch of one GetAllIcons call: the RT_ICON names of the module.
    std::vector<std::string> ResourceIds;
    // The module loaded for the last file, kept until the next load.
    std::unique_ptr<winres::Module> IconModule;
    // The icon being added.
    gfx::IconPtr WorkIcon;

    // Hooks the window fills in: let pending events run between icons, and give
    // the pane its new row count at the end of a file.
    std::function<void()> processPendingEvents;
    std::function<void(int)> setPaneRowCount;

    // Empties the entries, the three lists and the count (before a new selection).
    void clear();

    // Appends every icon of the file; clears nothing.
    void GetAllIcons(const std::string& path);

    // The file filter's cheap test: does the shell's extraction find icon 0?
    static bool TestIcons(const std::string& path);

    // The enumeration handler: adds the name's low 16 bits as signed decimal
    // text to ResourceIds; always asks to go on.
    bool EnumIconNames(const winres::ResourceName& name);

private:
    bool addModuleIcons(const std::string& path);
    bool addIconFileIcons(const std::string& path);
    void addShellIcons(const std::string& path);
    // Adds WorkIcon: its entry, its 16 and 32 pixel copies and its pane picture.
    void addIcon(const std::string& path, int number, int kind, int bits, int width, int height);
};

}  // namespace icons
