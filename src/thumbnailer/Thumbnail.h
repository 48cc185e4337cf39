#pragma once

// Thumbnails of Windows files for file managers: the icon a Windows desktop
// shows for the file (a module's first icon group, the images of an icon
// file), its image that suits the size best made into an RGBA picture. Only
// headers are read to choose; only the chosen image is decoded. Plain C++.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace thumbnail {

// A picture with straight (not premultiplied) alpha: 4 bytes per pixel in the
// order red, green, blue, alpha, top row first.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// What the header of one candidate image says.
struct Candidate {
    int width = 0;
    int height = 0;
    int bitCount = 0;
};

// The index of the best image for a thumbnail of size pixels: the smallest one
// whose larger side is at least size, else the largest; among equal sides the
// highest colour depth, then the first. nullopt for no candidates.
std::optional<size_t> BestCandidate(const std::vector<Candidate>& candidates, int size);

// The file's thumbnail, fitted into size x size with its proportions kept
// (scaled down by area averaging, up bilinearly). nullopt when the file is
// neither a module nor an icon file, holds no icon whose image can be made,
// is beyond this program's limits, or size lies outside 1 to 1024.
std::optional<RgbaPicture> MakeThumbnail(const std::string& path, int size);

// Writes the picture as a PNG file with alpha. An existing target is
// truncated and written in place (a reader holding it open sees the picture);
// a missing one is created whole or not at all. The PNG is made in memory
// first, so a failure before writing leaves the target untouched. False on
// failure.
bool WritePng(const RgbaPicture& picture, const std::string& path);

}  // namespace thumbnail
