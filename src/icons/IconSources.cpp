#include "icons/IconSources.h"

#include <cmath>
#include <cstdlib>
#include <exception>

#include "icons/IconFormats.h"
#include "icons/IconRender.h"
#include "platform/paths/Paths.h"

namespace icons {

namespace {

constexpr int kPanePictureSize = 64;
constexpr int kShellIconBits = 256;
constexpr int kShellIconSize = 32;
enum Kind { kOwnImage = 0, kShellExtraction = 1 };

// A resource number as the enumeration's text holds it: read as a decimal
// number, truncated, and reduced to 16 bits.
uint16_t ResourceIdFromText(const std::string& text) {
    double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<uint16_t>(static_cast<int64_t>(std::trunc(value)));
}

// A copy of an icon larger than the pane's square, scaled down to fit it; null
// for icons that fit. The pane shows such an image whole rather than its
// top-left corner, and the small pictures are made from this copy, so that a
// large image is filtered only once.
gfx::IconPtr ReducedToPaneSize(const gfx::Icon& icon) {
    if (icon.width() <= kPanePictureSize && icon.height() <= kPanePictureSize) {
        return nullptr;
    }
    double scale =
        std::min(double(kPanePictureSize) / icon.width(), double(kPanePictureSize) / icon.height());
    int w = std::max(1, static_cast<int>(std::lround(icon.width() * scale)));
    int h = std::max(1, static_cast<int>(std::lround(icon.height() * scale)));
    return gfx::ScaleIcon(icon, w, h);
}

// The pane picture: the icon on white, unscaled in the top-left corner of a
// 64 x 64 square.
gfx::Bitmap MakePanePicture(const gfx::Icon& icon) {
    auto picture = RenderIconToBitmap(&icon, gfx::kWhite);
    picture->setSize(kPanePictureSize, kPanePictureSize);
    return std::move(*picture);
}

}  // namespace

std::string MakeIconEntry(const std::string& path, int number, int kind, int bits, int width,
                          int height, int paneIndex) {
    return path + "|" + std::to_string(number) + "|" + std::to_string(kind) + "|" +
           std::to_string(bits) + "|" + std::to_string(width) + "|" + std::to_string(height) + "|" +
           std::to_string(paneIndex);
}

IconCollection::IconCollection() = default;

void IconCollection::clear() {
    IconEntries.clear();
    IconList16.clear();
    IconList32.clear();
    ImageList5.clear();
    IconCount = 0;
}

bool IconCollection::EnumIconNames(const winres::ResourceName& name) {
    // A named image cannot be asked for by number, so only identifiers count.
    if (name.isId) {
        ResourceIds.push_back(std::to_string(static_cast<int16_t>(name.id)));
    }
    return true;
}

void IconCollection::GetAllIcons(const std::string& path) {
    try {
        ResourceIds.clear();
        IconModule.reset();
        IconModule = winres::LoadDataModule(path);
        bool found = false;
        if (IconModule) {
            found = addModuleIcons(path);
        } else if (platform::HasExtension(path, ".ico")) {
            found = addIconFileIcons(path);
        }
        if (!found) {
            addShellIcons(path);
        }
    } catch (const std::exception&) {
        // A file that fails half-way keeps what it added; the lists stay parallel
        // because each icon's additions are made together.
    }
    if (setPaneRowCount) {
        setPaneRowCount(static_cast<int>(IconEntries.size()));
    }
}

bool IconCollection::addModuleIcons(const std::string& path) {
    for (const winres::ResourceName& name : IconModule->enumNames(winres::RT_ICON)) {
        if (!EnumIconNames(name)) {
            break;
        }
    }
    // The flag tells whether the last image tried gave an icon: a module whose
    // last image is unusable also gets the shell's extraction.
    bool found = false;
    for (const std::string& text : ResourceIds) {
        uint16_t id = ResourceIdFromText(text);
        ImageFacts facts;
        gfx::IconPtr icon = LoadModuleIcon(*IconModule, id, &facts);
        found = icon != nullptr;
        if (!found) {
            continue;
        }
        WorkIcon = std::move(icon);
        addIcon(path, static_cast<int16_t>(id), kOwnImage, facts.bitCount, facts.width,
                facts.height);
    }
    return found;
}

bool IconCollection::addIconFileIcons(const std::string& path) {
    auto set = ReadIconFile(path);
    if (!set) {
        return false;
    }
    bool found = false;
    for (size_t i = 0; i < set->images.size(); ++i) {
        IconImage& image = set->images[i];
        if (!image.icon) {
            continue;
        }
        found = true;
        ImageFacts facts = DescribeImageBlock(image.bits);
        WorkIcon = std::move(image.icon);
        addIcon(path, static_cast<int>(i), kOwnImage, facts.bitCount, facts.width, facts.height);
    }
    return found;
}

void IconCollection::addShellIcons(const std::string& path) {
    int count = gfx::ExtractIconCount(path);
    if (count <= 0) {
        return;
    }
    std::vector<gfx::IconPtr> extracted = gfx::ExtractIcons(path, 0, count);
    for (size_t i = 0; i < extracted.size(); ++i) {
        if (!extracted[i]) {
            continue;
        }
        WorkIcon = std::move(extracted[i]);
        addIcon(path, static_cast<int>(i), kShellExtraction, kShellIconBits, kShellIconSize,
                kShellIconSize);
    }
}

void IconCollection::addIcon(const std::string& path, int number, int kind, int bits, int width,
                             int height) {
    if (processPendingEvents) {
        processPendingEvents();
    }
    // Everything that can fail is made first, so that an error leaves the
    // entries and the three lists parallel.
    gfx::IconPtr reduced = ReducedToPaneSize(*WorkIcon);
    const gfx::Icon& source = reduced ? *reduced : *WorkIcon;
    gfx::Bitmap panePicture = MakePanePicture(source);
    std::string entry = MakeIconEntry(path, number, kind, bits, width, height, IconCount);
    IconEntries.reserve(IconEntries.size() + 1);
    IconList32.add(source);
    // Shrinking in two steps equals shrinking in one for area averaging, and the
    // 32 pixel copy is far smaller than a large source.
    bool larger32 = source.width() > IconList32.width() && source.height() > IconList32.height();
    IconList16.add(larger32 ? IconList32.icon(IconList32.count() - 1) : source);
    ImageList5.add(panePicture);
    IconEntries.push_back(std::move(entry));
    ++IconCount;
}

bool IconCollection::TestIcons(const std::string& path) {
    try {
        return gfx::ExtractIcon(path, 0) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace icons
