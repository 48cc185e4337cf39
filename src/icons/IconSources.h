#pragma once

// Finding every icon image of a file, and the icon collection behind the icon
// pane. Record i of FoundIcons and image i of IconList16, IconList32 and
// ImageList5 always describe the same icon, and IconCount equals the number of
// records.
//
// Finding an icon reads only the file's directory and the image's header; the
// pictures of the three lists are made from the image block when they are
// first asked for and kept in bounded caches, so the memory of a collection
// follows what is looked at, not what the files hold. Icons whose image blocks
// are the same bytes of the same file share their pictures.
//
// ReadFileIcons touches no collection and may run on any thread; a collection
// belongs to the thread that shows it and takes the records with append().

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/MappedFile.h"
#include "base/ReadError.h"
#include "icons/FoundIcon.h"
#include "icons/IconFormats.h"
#include "platform/gfx/Gfx.h"
#include "platform/winres/Module.h"

namespace icons {

// Progress through the file being read: images looked at and images the file
// holds; told every so many images and once at the end of each kind of image.
using ReadProgress = std::function<void(int done, int total)>;

// The icons of a file, or why it gave none.
using FileIcons = pix::Checked<std::vector<TFoundFile>>;

// Every icon of the file in the order the pane shows them: a module's RT_ICON
// images (or an icon file's images), else the shell's extraction, then the
// cursor images. The records' Index counts from 0 within the file. A stop
// requested through stop ends the reading at the next image with what was
// found so far, which may be nothing. A file that gives no icon gives the
// reason instead: it is no module or icon file (or cannot be read at all),
// its headers or images are damaged (at an offset in the file), its images
// are beyond this program's limits, or it holds no icon. The reason is looked
// for only then, over the same mapping.
FileIcons ReadFileIcons(const std::string& path, const ReadProgress& progress = {},
                        std::stop_token stop = {});
// The same for the file mapped already (path names it): the mapping serves
// every kind of image tried, and the records hold it. A null file is one that
// cannot be read.
FileIcons ReadFileIcons(const std::string& path, std::shared_ptr<const pix::MappedFile> file,
                        const ReadProgress& progress = {}, std::stop_token stop = {});

class IconCollection {
public:
    IconCollection();
    IconCollection(const IconCollection&) = delete;
    IconCollection& operator=(const IconCollection&) = delete;

    // The records in pane order; record i has Index i.
    std::vector<TFoundFile> FoundIcons;
    gfx::LazyImageList IconList16;
    gfx::LazyImageList IconList32;
    // The pane's 64 x 64 pictures: the icon on white, unmasked.
    gfx::LazyImageList ImageList5;
    int IconCount = 0;

    // The record of row, or null for a row out of range.
    const TFoundFile* record(int row) const;

    // Empties the records, the three lists and the count (before a new
    // selection) and lets go of the files the pictures were made from.
    void clear();

    // Appends records read by ReadFileIcons, numbering them on from IconCount.
    void append(std::vector<TFoundFile> records);

    // The file filter's cheap test: does the shell's extraction find icon 0?
    static bool TestIcons(const std::string& path);
    // The same for the file mapped already, which path names.
    static bool TestIcons(const std::string& path, std::shared_ptr<const pix::MappedFile> file);

    // Distinct image blocks behind the records, and decoded ones held now.
    size_t distinctImageCount() const { return blocks_.size(); }
    size_t decodedImageCount() const { return decoded_.size(); }
    // Files held for the pictures: one per file that gave records.
    size_t heldFileCount() const { return sources_.size(); }

private:
    // Where the picture of an icon comes from: a block of a held file, made
    // into an icon at its own size or, for the shell's extraction, at 32 x 32.
    struct ImageBlock {
        const IconSource* source = nullptr;
        size_t offset = 0;
        size_t size = 0;
        bool shellSize = false;
    };

    // The block's icon reduced to at most the pane's size, decoded once per
    // block while it is in the cache; null when it cannot be made.
    std::shared_ptr<const gfx::Icon> sourceIcon(uint32_t block) const;
    gfx::IconPtr makeIcon32(uint32_t block) const;
    gfx::IconPtr makeIcon16(uint32_t block) const;
    gfx::IconPtr makePanePicture(uint32_t block) const;
    uint32_t blockOfRow(int row) const;

    // The sources of the records, held while their records are.
    std::vector<std::shared_ptr<const IconSource>> sources_;
    std::vector<ImageBlock> blocks_;
    std::map<std::tuple<const IconSource*, size_t, size_t, bool>, uint32_t> blockIds_;
    std::vector<uint32_t> rowBlocks_;  // per record, its block

    using Decoded = std::pair<uint32_t, std::shared_ptr<const gfx::Icon>>;
    mutable std::list<Decoded> decodedOrder_;
    mutable std::unordered_map<uint32_t, std::list<Decoded>::iterator> decoded_;
};

}  // namespace icons
