#include "icons/IconSources.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "icons/CursorFormats.h"
#include "icons/IconFormats.h"
#include "icons/IconRender.h"
#include "platform/paths/Paths.h"

namespace icons {

namespace {

constexpr int kPanePictureSize = 64;
// Cached pictures: a large screen of pane tiles, and the small images of the
// save dialog's rows. A pane picture takes 20 KB.
constexpr size_t kPanePictureCache = 256;
constexpr size_t kSmallPictureCache = 1024;
// Decoded images (at most pane size) kept for making the pictures of a block.
constexpr size_t kDecodedImageCache = 16;
constexpr int kShellIconBits = 256;
constexpr int kShellIconSize = 32;
enum Kind { kOwnImage = kOwnImageKind, kShellExtraction = kShellExtractionKind };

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

// The reason of the first image block that cannot be made into an icon, with
// its offsets moved to the file's; nullopt when every block is usable.
std::optional<pix::ReadError> FirstImageProblem(
    std::span<const uint8_t> file, const std::vector<std::pair<size_t, size_t>>& blocks) {
    for (const auto& [offset, size] : blocks) {
        if (auto error = gfx::CheckIconImage(file.subspan(offset, size))) {
            return error->at(offset);
        }
    }
    return std::nullopt;
}

// A module's reason: its resource directory, then the first of its images
// that cannot be made into an icon, then resources whose data lies outside
// the file.
pix::ReadError WhyModuleHasNoIcons(const winres::Module& module, uint64_t fileSize) {
    if (auto damage = module.resourceDamage()) {
        return *damage;
    }
    std::vector<std::pair<size_t, size_t>> blocks;
    bool outside = false;
    auto collect = [&](uint16_t type) {
        for (const winres::ResourceName& name : module.enumNames(type)) {
            auto location = module.find(type, name);
            if (!location) {
                outside = true;
            } else if (type == winres::RT_ICON) {
                blocks.emplace_back(location->offset, location->size);
            }
        }
    };
    collect(winres::RT_ICON);
    collect(winres::RT_GROUP_ICON);
    auto file = pix::MappedFile::open(module.path());
    if (file) {
        if (auto problem = FirstImageProblem(file->bytes(), blocks)) {
            return *problem;
        }
    }
    if (outside) {
        return pix::ReadError::damaged(fileSize, "the file ends before the data of its icons");
    }
    if (blocks.empty() && module.enumNames(winres::RT_GROUP_ICON).empty()) {
        return pix::ReadError::noIcons();
    }
    return pix::ReadError::noIcons("no icon group names a usable image");
}

pix::ReadError WhyIconFileHasNoIcons(const IconFileIndex& index) {
    std::vector<std::pair<size_t, size_t>> blocks;
    for (const IconFileIndex::Image& image : index.images) {
        blocks.emplace_back(image.offset, image.size);
    }
    if (auto problem = FirstImageProblem(index.file->bytes(), blocks)) {
        return *problem;
    }
    return pix::ReadError::noIcons(index.images.empty() ? "the directory lists no image" : "");
}

}  // namespace

pix::ReadError WhyNoIcons(const std::string& path) {
    auto module = winres::Module::openChecked(path);
    if (module) {
        auto size = pix::StampOf(path);
        return WhyModuleHasNoIcons(*module.value(), size ? size->size : 0);
    }
    if (IsCursorFileName(path)) {
        auto cursors = ReadCursorFileIndex(path);
        if (!cursors) {
            return pix::ReadError::notRecognised(
                "no readable cursor file: its header or directory is damaged");
        }
        return pix::ReadError::noIcons(cursors->images.empty() ? "the directory lists no image"
                                                               : "no cursor image can be read");
    }
    // Not a module: an icon file, by its name or by its header.
    auto index = ReadIconFileIndexChecked(path);
    if (index) {
        return WhyIconFileHasNoIcons(*index.value());
    }
    const bool namedIco = platform::HasExtension(path, ".ico");
    if (namedIco || index.error().kind != pix::ReadErrorKind::NotRecognised) {
        return index.error();
    }
    return module.error();
}

std::string MakeIconEntry(const std::string& path, int number, int kind, int bits, int width,
                          int height, int paneIndex) {
    return path + "|" + std::to_string(number) + "|" + std::to_string(kind) + "|" +
           std::to_string(bits) + "|" + std::to_string(width) + "|" + std::to_string(height) + "|" +
           std::to_string(paneIndex);
}

IconCollection::IconCollection()
    : IconList16(
          16, 16, kSmallPictureCache, [this] { return IconCount; },
          [this](int row) { return blockOfRow(row); },
          [this](uint32_t block) { return makeIcon16(block); }),
      IconList32(
          32, 32, kSmallPictureCache, [this] { return IconCount; },
          [this](int row) { return blockOfRow(row); },
          [this](uint32_t block) { return makeIcon32(block); }),
      ImageList5(
          kPanePictureSize, kPanePictureSize, kPanePictureCache, [this] { return IconCount; },
          [this](int row) { return blockOfRow(row); },
          [this](uint32_t block) { return makePanePicture(block); }) {}

void IconCollection::clear() {
    IconEntries.clear();
    IconEntries.shrink_to_fit();
    IconList16.clear();
    IconList32.clear();
    ImageList5.clear();
    IconCount = 0;
    heldThisCall_ = false;
    rowBlocks_.clear();
    rowBlocks_.shrink_to_fit();
    rowPng_.clear();
    rowPng_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    blockIds_.clear();
    files_.clear();
    decoded_.clear();
    decodedOrder_.clear();
    WorkIcon.reset();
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
        heldThisCall_ = false;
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
        if (IconModule) {
            addModuleCursors(*IconModule, path);
        } else if (IsCursorFileName(path)) {
            addCursorFileImages(path);
        } else if (!platform::HasExtension(path, ".ico")) {
            // 16-bit modules are no data modules, but their cursors are read.
            if (auto module = winres::Module::open(path)) {
                addModuleCursors(*module, path);
            }
        }
        // Reading the entries touched a little of every image; the pictures
        // read again only what is shown.
        if (!files_.empty()) {
            files_.back()->dropResidentPages();
        }
        if (IconModule) {
            // The module keeps its own mapping of the file.
            IconModule->dropResidentPages();
        }
    } catch (const std::exception&) {
        // A file that fails half-way keeps what it added; the lists stay parallel
        // because each icon's additions are made together.
    }
    if (setPaneRowCount) {
        setPaneRowCount(static_cast<int>(IconEntries.size()));
    }
}

bool IconCollection::holdFile(const std::string& path) {
    if (heldThisCall_) {
        return true;
    }
    auto file = pix::MappedFile::open(path);
    if (!file) {
        return false;
    }
    files_.push_back(std::make_shared<const pix::MappedFile>(std::move(*file)));
    heldThisCall_ = true;
    return true;
}

bool IconCollection::addModuleIcons(const std::string& path) {
    for (const winres::ResourceName& name : IconModule->enumNames(winres::RT_ICON)) {
        if (!EnumIconNames(name)) {
            break;
        }
    }
    if (ResourceIds.empty() || !holdFile(path)) {
        return false;
    }
    // The flag tells whether the last image tried gave an icon: a module whose
    // last image is unusable also gets the shell's extraction.
    bool found = false;
    // Identifiers may share their image; each distinct block is checked once.
    std::map<std::pair<size_t, size_t>, bool> usable;
    for (size_t i = 0; i < ResourceIds.size(); ++i) {
        progress(i, ResourceIds.size(), false);
        uint16_t id = ResourceIdFromText(ResourceIds[i]);
        auto location = IconModule->find(winres::RT_ICON, id);
        std::span<const uint8_t> data =
            location ? IconModule->data(*location) : std::span<const uint8_t>();
        if (!data.empty()) {
            auto [it, added] = usable.try_emplace({location->offset, location->size}, false);
            if (added) {
                it->second = gfx::CanMakeIcon(data);
            }
            found = it->second;
        } else {
            found = false;
        }
        if (!found) {
            continue;
        }
        addIcon(path, static_cast<int16_t>(id), kOwnImage, DescribeImageBlock(data),
                location->offset, location->size, /*shellSize=*/false);
    }
    progress(ResourceIds.size(), ResourceIds.size(), true);
    return found;
}

bool IconCollection::addIconFileIcons(const std::string& path) {
    auto index = ReadIconFileIndex(path);
    if (!index) {
        return false;
    }
    files_.push_back(index->file);
    heldThisCall_ = true;
    bool found = false;
    for (size_t i = 0; i < index->images.size(); ++i) {
        progress(i, index->images.size(), false);
        const IconFileIndex::Image& image = index->images[i];
        if (!image.hasIcon) {
            continue;
        }
        found = true;
        addIcon(path, static_cast<int>(i), kOwnImage, DescribeImageBlock(index->block(i)),
                image.offset, image.size, /*shellSize=*/false);
    }
    progress(index->images.size(), index->images.size(), true);
    return found;
}

void IconCollection::addModuleCursors(const winres::Module& module, const std::string& path) {
    std::vector<winres::ResourceName> names = module.enumNames(winres::RT_CURSOR);
    bool held = false;
    for (size_t i = 0; i < names.size(); ++i) {
        progress(i, names.size(), false);
        // A named image cannot be asked for by number, so only identifiers count.
        if (!names[i].isId) {
            continue;
        }
        auto location = module.find(winres::RT_CURSOR, names[i].id);
        std::span<const uint8_t> data =
            location ? module.data(*location) : std::span<const uint8_t>();
        if (data.size() <= kCursorHotspotSize) {
            continue;
        }
        std::span<const uint8_t> block = data.subspan(kCursorHotspotSize);
        if (!gfx::CanMakeIcon(block)) {
            continue;
        }
        if (!held && !(held = holdFile(path))) {
            return;
        }
        ImageFacts facts = DescribeImageBlock(block);
        addIcon(path, static_cast<int16_t>(names[i].id), kCursorImageKind, facts,
                location->offset + kCursorHotspotSize, block.size(), /*shellSize=*/false);
    }
    if (!names.empty()) {
        progress(names.size(), names.size(), true);
    }
}

void IconCollection::addCursorFileImages(const std::string& path) {
    auto index = ReadCursorFileIndex(path);
    if (!index) {
        return;
    }
    if (!heldThisCall_) {
        files_.push_back(index->file);
        heldThisCall_ = true;
    }
    for (size_t i = 0; i < index->images.size(); ++i) {
        progress(i, index->images.size(), false);
        std::span<const uint8_t> block = index->block(i);
        if (!gfx::CanMakeIcon(block)) {
            continue;
        }
        ImageFacts facts = DescribeImageBlock(block);
        addIcon(path, static_cast<int>(i), kCursorImageKind, facts, index->images[i].offset,
                index->images[i].size, /*shellSize=*/false);
    }
    progress(index->images.size(), index->images.size(), true);
}

void IconCollection::addShellIcons(const std::string& path) {
    std::vector<gfx::ExtractedBlock> extracted = gfx::ExtractIconBlocks(path);
    if (extracted.empty() || !holdFile(path)) {
        return;
    }
    std::span<const uint8_t> bytes = files_.back()->bytes();
    for (size_t i = 0; i < extracted.size(); ++i) {
        progress(i, extracted.size(), false);
        const gfx::ExtractedBlock& block = extracted[i];
        // The entry carries the extraction's marker values; only the image's
        // format is its own.
        ImageFacts facts{kShellIconBits, kShellIconSize, kShellIconSize, false};
        if (block.offset <= bytes.size() && block.size <= bytes.size() - block.offset) {
            facts.png = DescribeImageBlock(bytes.subspan(block.offset, block.size)).png;
        }
        addIcon(path, static_cast<int>(i), kShellExtraction, facts, block.offset, block.size,
                /*shellSize=*/true);
    }
    progress(extracted.size(), extracted.size(), true);
}

void IconCollection::addIcon(const std::string& path, int number, int kind, const ImageFacts& facts,
                             size_t offset, size_t size, bool shellSize) {
    if (processPendingEvents) {
        processPendingEvents();
    }
    const uint32_t file = static_cast<uint32_t>(files_.size() - 1);
    auto [it, added] = blockIds_.try_emplace({file, offset, size, shellSize},
                                             static_cast<uint32_t>(blocks_.size()));
    if (added) {
        blocks_.push_back({file, offset, size, shellSize});
    }
    IconEntries.push_back(
        MakeIconEntry(path, number, kind, facts.bitCount, facts.width, facts.height, IconCount));
    rowBlocks_.push_back(it->second);
    rowPng_.push_back(facts.png);
    ++IconCount;
}

void IconCollection::progress(size_t done, size_t total, bool last) const {
    // Often enough for a progress display, rarely enough to cost nothing.
    constexpr size_t kProgressStep = 256;
    if (reportProgress && (last || (done % kProgressStep == 0 && done > 0))) {
        reportProgress(static_cast<int>(done), static_cast<int>(total));
    }
}

bool IconCollection::IsPngImage(int row) const {
    return row >= 0 && static_cast<size_t>(row) < rowPng_.size() &&
           rowPng_[static_cast<size_t>(row)];
}

uint32_t IconCollection::blockOfRow(int row) const {
    return rowBlocks_.at(static_cast<size_t>(row));
}

std::shared_ptr<const gfx::Icon> IconCollection::sourceIcon(uint32_t block) const {
    if (auto it = decoded_.find(block); it != decoded_.end()) {
        decodedOrder_.splice(decodedOrder_.begin(), decodedOrder_, it->second);
        return it->second->second;
    }
    const ImageBlock& where = blocks_.at(block);
    std::span<const uint8_t> bytes = files_.at(where.file)->bytes();
    std::shared_ptr<const gfx::Icon> icon;
    if (where.offset <= bytes.size() && where.size <= bytes.size() - where.offset) {
        std::span<const uint8_t> data = bytes.subspan(where.offset, where.size);
        const int side = where.shellSize ? gfx::kExtractedIconSize : 0;
        gfx::IconPtr decoded = gfx::CreateIconFromResourceEx(data, side, side);
        files_[where.file]->dropResidentPages(where.offset, where.size);
        if (decoded) {
            gfx::IconPtr reduced = ReducedToPaneSize(*decoded);
            icon = reduced ? std::move(reduced) : std::move(decoded);
        }
    }
    decodedOrder_.emplace_front(block, icon);
    decoded_[block] = decodedOrder_.begin();
    if (decodedOrder_.size() > kDecodedImageCache) {
        decoded_.erase(decodedOrder_.back().first);
        decodedOrder_.pop_back();
    }
    return icon;
}

gfx::IconPtr IconCollection::makeIcon32(uint32_t block) const {
    auto source = sourceIcon(block);
    if (!source) {
        return nullptr;
    }
    if (source->width() == IconList32.width() && source->height() == IconList32.height()) {
        return std::make_unique<gfx::Icon>(*source);
    }
    return gfx::ScaleIcon(*source, IconList32.width(), IconList32.height());
}

gfx::IconPtr IconCollection::makeIcon16(uint32_t block) const {
    auto source = sourceIcon(block);
    if (!source) {
        return nullptr;
    }
    // Shrinking in two steps equals shrinking in one for area averaging, and the
    // 32 pixel copy is far smaller than a large source: the 16 pixel image of a
    // larger icon is made from its 32 pixel one.
    const bool larger32 =
        source->width() > IconList32.width() && source->height() > IconList32.height();
    gfx::IconPtr from32 = larger32 ? makeIcon32(block) : nullptr;
    const gfx::Icon& from = from32 ? *from32 : *source;
    if (from.width() == IconList16.width() && from.height() == IconList16.height()) {
        return std::make_unique<gfx::Icon>(from);
    }
    return gfx::ScaleIcon(from, IconList16.width(), IconList16.height());
}

gfx::IconPtr IconCollection::makePanePicture(uint32_t block) const {
    auto source = sourceIcon(block);
    if (!source) {
        // The pane's tiles are drawn on white.
        return nullptr;
    }
    gfx::Bitmap picture = MakePanePicture(*source);
    std::vector<uint8_t> noMask(picture.pixels().size(), 0);
    return std::make_unique<gfx::Icon>(picture.width(), picture.height(), picture.pixels(),
                                       std::move(noMask), /*hasAlpha=*/false,
                                       /*monochrome=*/false);
}

bool IconCollection::TestIcons(const std::string& path) {
    try {
        return gfx::ExtractIcon(path, 0) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace icons
