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

// What a run cost: the images decoded (each distinct block at most once, at
// most 8) and the group directory entries looked at (at most 2^18).
struct Work {
    int decodes = 0;
    size_t entriesExamined = 0;
};

// The file's thumbnail, fitted into size x size with its proportions kept
// (scaled down by area averaging, up bilinearly). nullopt when the file is
// neither a module nor an icon file, holds no icon whose image can be made,
// is beyond this program's limits, or size lies outside 1 to 1024. The work
// is bounded whatever the file claims: a block named by many entries is
// judged and decoded once, a block that failed is not tried again, at most
// the best 8 images are decoded, a bounded number of directory entries is
// looked at, and after about 40 ms no further image is decoded nor group
// searched. work, when given, receives what the run cost.
std::optional<RgbaPicture> MakeThumbnail(const std::string& path, int size, Work* work = nullptr);

// Writes the picture as a PNG file with alpha. An existing regular target is
// written in place (a reader holding it open sees the picture) and keeps its
// old contents when the picture does not fit; a missing one is created whole
// or not at all; any other existing target (a symbolic link, dangling or not,
// a device, a FIFO, a folder, a socket) is refused untouched. The PNG is made
// in memory first, so a failure before writing leaves the target untouched.
enum class WriteOutcome { Written, NotRegularFile, Failed };
WriteOutcome WritePng(const RgbaPicture& picture, const std::string& path);

}  // namespace thumbnail
