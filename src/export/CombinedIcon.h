#pragma once

// One icon file made of chosen images: the images of several records (of one
// or of several files) in their order, each image's bytes exactly as stored
// (a PNG image stays PNG), each directory entry from the image's own header.
// Images of the same size and depth are all kept. A selection of cursor images
// only makes a cursor file with their hot spots.

#include <cstdint>
#include <string>
#include <vector>

#include "icons/FoundIcon.h"

namespace iconexport {

enum class CombineProblem {
    None,
    NoImage,   // no record's image could be read
    TooMany,   // more images than a directory counts (65,535)
    TooLarge,  // beyond this program's limit for icon files
};

struct CombinedIcon {
    std::vector<uint8_t> bytes;
    bool cursor = false;  // a .cur file: every image was a cursor image
    int images = 0;
    int unreadable = 0;  // records whose image could not be read, left out
    CombineProblem problem = CombineProblem::None;
};

CombinedIcon CombineImages(const std::vector<icons::TFoundFile>& records);

// Why nothing was written, in the language chosen; empty for None.
std::string CombineProblemText(CombineProblem problem, bool german);

}  // namespace iconexport
