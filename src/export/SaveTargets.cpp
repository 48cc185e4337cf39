#include "export/SaveTargets.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/Text.h"
#include "platform/paths/Paths.h"

namespace iconexport {

namespace {

// The text cut after count characters; a character is never split, so the
// name stays valid UTF-8.
std::string FirstCharacters(const std::string& text, size_t count) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!pix::IsUtf8Continuation(text[i]) && characters++ == count) {
            return text.substr(0, i);
        }
    }
    return text;
}

void CreateFolderQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::create_directory(path, ignored);
}

}  // namespace

std::string DestFolder(const std::string& folderText) {
    if (folderText.empty() || platform::IsRootPath(folderText)) {
        return folderText;
    }
    return folderText + platform::kPathSeparator;
}

void Make_Dir(const std::string& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == platform::kPathSeparator) {
            CreateFolderQuietly(path.substr(0, i + 1));
        }
    }
    if (!path.empty()) {
        CreateFolderQuietly(path);
    }
}

std::string PrepareDestination(const std::string& folderText) {
    std::string dest = DestFolder(folderText);
    std::error_code ignored;
    if (!dest.empty() && !std::filesystem::is_directory(dest, ignored)) {
        Make_Dir(dest);
    }
    return dest;
}

std::string SaveAsDefaultName(const std::string& caption) {
    std::string name = caption;
    for (char& c : name) {
        if (c == '.') {
            c = '_';
        }
    }
    return FirstCharacters(name, kMaxSaveAsNameLength);
}

std::string FitFileName(const std::string& name, const std::string& tail) {
    if (name.size() + tail.size() <= kMaxFileNameBytes) {
        return name;
    }
    // A UTF-8 character is a lead byte and at most three continuation bytes:
    // a cut inside one moves back to its lead byte. Longer runs are no
    // characters, and are cut where the room ends.
    constexpr size_t kMaxContinuationBytes = 3;
    const size_t room = tail.size() < kMaxFileNameBytes ? kMaxFileNameBytes - tail.size() : 0;
    size_t cut = room;
    while (cut > 0 && room - cut < kMaxContinuationBytes && pix::IsUtf8Continuation(name[cut])) {
        --cut;
    }
    if (pix::IsUtf8Continuation(name[cut])) {
        cut = room;
    }
    return name.substr(0, cut);
}

std::string NumberedFileName(const std::string& name, const std::string& extension, int n) {
    const std::string tail = n >= 2 ? "_" + std::to_string(n) + extension : extension;
    return FitFileName(name, tail) + tail;
}

int SaveAsKindOfPath(const std::string& path) {
    std::string upper = platform::UpperAscii(path);
    // Only the file's own extension asks for PNG: a folder named x.png does
    // not turn an icon or bitmap save into one.
    if (upper.ends_with(".PNG")) {
        return kSaveAsPng;
    }
    if (upper.find(".ICO") != std::string::npos) {
        return kSaveAsIcon;
    }
    if (upper.find(".BMP") != std::string::npos) {
        return kSaveAsBitmap;
    }
    return kSaveAsJpeg;
}

gfx::ColorRef SaveColorValue(double saveColor) {
    constexpr double kColorValueLimit = 4294967296.0;  // 2^32
    if (!(saveColor >= 0.0 && saveColor < kColorValueLimit)) {
        return gfx::kWhite;
    }
    return static_cast<gfx::ColorRef>(std::trunc(saveColor));
}

}  // namespace iconexport
