#pragma once

// Finding every icon image of a file: the icon collection behind the icon pane.
// Line i of IconEntries and image i of IconList16, IconList32 and ImageList5
// always describe the same icon, and IconCount equals the number of lines.
//
// Finding an icon reads only the file's directory and the image's header; the
// pictures of the three lists are made from the image block when they are
// first asked for and kept in bounded caches, so the memory of a collection
// follows what is looked at, not what the files hold. Icons whose image blocks
// are the same bytes of the same file share their pictures.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/MappedFile.h"
#include "base/ReadError.h"
#include "icons/IconFormats.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/Module.h"

namespace icons {

// The kinds of entry: an image read by the program itself from a module or an
// icon file, an icon of the shell's extraction, and a cursor image (of a
// module's RT_CURSOR resources, a .cur file or an .ani file's first frame).
inline constexpr int kOwnImageKind = 0;
inline constexpr int kShellExtractionKind = 1;
inline constexpr int kCursorImageKind = 2;

// The entry line: path|number|kind|bits|width|height|pane index.
std::string MakeIconEntry(const std::string& path, int number, int kind, int bits, int width,
                          int height, int paneIndex);

// Why GetAllIcons finds no icon in a readable file: it is no module or icon
// file, its headers or images are damaged (at an offset in the file), its
// images are beyond this program's limits, or it holds no icon. Reads the
// file again; meant for the rare file that gave nothing.
pix::ReadError WhyNoIcons(const std::string& path);

class IconCollection {
public:
    IconCollection();
    IconCollection(const IconCollection&) = delete;
    IconCollection& operator=(const IconCollection&) = delete;

    // One line per icon: path|number|kind|bits|width|height|pane index.
    std::vector<std::string> IconEntries;
    gfx::LazyImageList IconList16;
    gfx::LazyImageList IconList32;
    // The pane's 64 x 64 pictures: the icon on white, unmasked.
    gfx::LazyImageList ImageList5;
    int IconCount = 0;

    // Scratch of one GetAllIcons call: the RT_ICON names of the module.
    std::vector<std::string> ResourceIds;
    // The module loaded for the last file, kept until the next load.
    std::unique_ptr<winres::Module> IconModule;
    // The icon being added. Entries are added without making icons, so it
    // stays empty; kept as the member the window's parts expect.
    gfx::IconPtr WorkIcon;

    // Hooks the window fills in: let pending events run between icons, and give
    // the pane its new row count at the end of a file.
    std::function<void()> processPendingEvents;
    std::function<void(int)> setPaneRowCount;
    // Progress through the file being read: images looked at and images the
    // file holds; told every so many images and once at the end of a file.
    std::function<void(int done, int total)> reportProgress;

    // Empties the entries, the three lists and the count (before a new selection)
    // and lets go of the files the pictures were made from.
    void clear();

    // Appends every icon of the file; clears nothing.
    void GetAllIcons(const std::string& path);

    // The file filter's cheap test: does the shell's extraction find icon 0?
    static bool TestIcons(const std::string& path);

    // The enumeration handler: adds the name's low 16 bits as signed decimal
    // text to ResourceIds; always asks to go on.
    bool EnumIconNames(const winres::ResourceName& name);

    // Is the image of entry row a PNG image? False for a row out of range.
    bool IsPngImage(int row) const;

    // Distinct image blocks behind the entries, and decoded ones held now.
    size_t distinctImageCount() const { return blocks_.size(); }
    size_t decodedImageCount() const { return decoded_.size(); }
    // Files held for the pictures: one per file that gave entries.
    size_t heldFileCount() const { return files_.size(); }

private:
    // Where the picture of an icon comes from: a block of a held file, made
    // into an icon at its own size or, for the shell's extraction, at 32 x 32.
    struct ImageBlock {
        uint32_t file = 0;
        size_t offset = 0;
        size_t size = 0;
        bool shellSize = false;
    };

    bool addModuleIcons(const std::string& path);
    bool addIconFileIcons(const std::string& path);
    // The cursor images after the icons: a module's RT_CURSOR resources, or
    // the images of a cursor file.
    void addModuleCursors(const winres::Module& module, const std::string& path);
    void addCursorFileImages(const std::string& path);
    void addShellIcons(const std::string& path);
    void progress(size_t done, size_t total, bool last) const;
    // Holds the file the coming entries' blocks lie in, mapped once for all
    // the entries of one GetAllIcons call; false when it cannot be mapped.
    bool holdFile(const std::string& path);
    // Appends the entry of an icon whose block lies at [offset, offset + size)
    // of the held file.
    void addIcon(const std::string& path, int number, int kind, const ImageFacts& facts,
                 size_t offset, size_t size, bool shellSize);

    // The block's icon reduced to at most the pane's size, decoded once per
    // block while it is in the cache; null when it cannot be made.
    std::shared_ptr<const gfx::Icon> sourceIcon(uint32_t block) const;
    gfx::IconPtr makeIcon32(uint32_t block) const;
    gfx::IconPtr makeIcon16(uint32_t block) const;
    gfx::IconPtr makePanePicture(uint32_t block) const;
    uint32_t blockOfRow(int row) const;

    std::vector<std::shared_ptr<const pix::MappedFile>> files_;
    bool heldThisCall_ = false;  // files_.back() is the file of this GetAllIcons call
    std::vector<ImageBlock> blocks_;
    std::map<std::tuple<uint32_t, size_t, size_t, bool>, uint32_t> blockIds_;
    std::vector<uint32_t> rowBlocks_;  // per entry, its block
    std::vector<bool> rowPng_;         // per entry, whether its image is PNG

    using Decoded = std::pair<uint32_t, std::shared_ptr<const gfx::Icon>>;
    mutable std::list<Decoded> decodedOrder_;
    mutable std::unordered_map<uint32_t, std::list<Decoded>::iterator> decoded_;
};

}  // namespace icons
