/*
 * Builds one icon or cursor file in memory from the stored image blocks of several records. Each
 * record is first reduced to its block and, for a cursor row, its hot spot; records that give no
 * block are counted and left out. The count and size limits are checked while the parts are
 * collected, so nothing is assembled once one of them is passed. On a problem the bytes stay
 * empty, and the problem code can be turned into a German or English message.
 */
#include "export/CombinedIcon.h"

#include <algorithm>
#include <optional>

#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconGroups.h"
#include "platform/gfx/Gfx.h"

namespace iconexport {

namespace {

constexpr size_t kMaxImages = 0xFFFF;

// What each image is written from: the block the record holds, and a cursor
// image's hot spot as read with it.
struct Part {
    // A view that owns no bytes: what it points into must stay alive until BuildFileOfBlocks has
    // run.
    std::span<const uint8_t> block;
    std::optional<icons::CursorImage> cursor;
};

std::optional<Part> PartOf(const icons::TFoundFile& record) {
    Part part;
    if (icons::IsCursorRow(record)) {
        part.cursor = icons::CursorImageOf(record);
        if (!part.cursor) {
            return std::nullopt;
        }
        part.block = part.cursor->block;
    } else {
        part.block = record.Block();
    }
    if (part.block.empty()) {
        return std::nullopt;
    }
    return part;
}

}  // namespace

CombinedIcon CombineImages(const std::vector<icons::TFoundFile>& records) {
    CombinedIcon combined;
    std::vector<Part> parts;
    uint64_t total = icons::kIconDirectoryHeaderSize;
    for (const icons::TFoundFile& record : records) {
        std::optional<Part> part = PartOf(record);
        if (!part) {
            ++combined.unreadable;
            continue;
        }
        total += icons::kIconDirectoryEntrySize + part->block.size();
        parts.push_back(std::move(*part));
        // The 65,536th readable image is the first to fail here; unreadable records do not count
        // towards the limit.
        if (parts.size() > kMaxImages) {
            combined.problem = CombineProblem::TooMany;
            return combined;
        }
        if (total > gfx::kMaxIconFileSize) {
            combined.problem = CombineProblem::TooLarge;
            return combined;
        }
    }
    // This has to come before the cursor test, since all_of is true for an empty list and would
    // report a cursor file.
    if (parts.empty()) {
        combined.problem = CombineProblem::NoImage;
        return combined;
    }
    // A single icon image among cursor images makes the whole an icon file.
    combined.cursor = std::all_of(parts.begin(), parts.end(),
                                  [](const Part& part) { return part.cursor.has_value(); });
    std::vector<icons::CursorFileImage> images;
    for (const Part& part : parts) {
        icons::CursorFileImage& image = images.emplace_back();
        image.block = part.block;
        if (part.cursor) {
            image.hotspotX = part.cursor->hotspotX;
            image.hotspotY = part.cursor->hotspotY;
        }
    }
    combined.bytes = icons::BuildFileOfBlocks(
        combined.cursor ? icons::kCursorFileType : icons::kIconFileType, images);
    combined.images = static_cast<int>(images.size());
    return combined;
}

std::string CombineProblemText(CombineProblem problem, bool german) {
    switch (problem) {
        case CombineProblem::None:
            return {};
        case CombineProblem::NoImage:
            return german ? "Keines der Bilder kann gelesen werden."
                          : "None of the images can be read.";
        case CombineProblem::TooMany:
            return german ? "Mehr als 65535 Bilder passen nicht in eine Icon-Datei."
                          : "An icon file holds at most 65535 images.";
        case CombineProblem::TooLarge:
            return german ? std::string("Die Icon-Datei würde größer als ") +
                                gfx::kMaxIconFileSizeText + ", mehr als dieses Programm liest."
                          : std::string("The icon file would be larger than ") +
                                gfx::kMaxIconFileSizeText + ", beyond this program's limits.";
    }
    // Reached only by a value outside the enumerators, as each case above returns.
    return {};
}

}  // namespace iconexport
