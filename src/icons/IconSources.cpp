#include "icons/IconSources.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <new>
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
pix::ReadError WhyModuleHasNoIcons(const winres::Module& module, const pix::MappedFile& file) {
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
    if (auto problem = FirstImageProblem(file.bytes(), blocks)) {
        return *problem;
    }
    if (outside) {
        return pix::ReadError::damaged(file.size(), "the file ends before the data of its icons");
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

// The reason of a file that is no module (notModule says why): a cursor
// file's, an icon file's (by its name or by its header), else the module's.
pix::ReadError WhyNonModuleHasNoIcons(const std::string& path,
                                      std::shared_ptr<const pix::MappedFile> file,
                                      const pix::ReadError& notModule) {
    if (IsCursorFileName(path)) {
        auto cursors = ReadCursorFileIndex(file);
        if (!cursors) {
            return pix::ReadError::notRecognised(
                "no readable cursor file: its header or directory is damaged");
        }
        return pix::ReadError::noIcons(cursors->images.empty() ? "the directory lists no image"
                                                               : "no cursor image can be read");
    }
    auto index = ReadIconFileIndex(std::move(file));
    if (index) {
        return WhyIconFileHasNoIcons(*index.value());
    }
    const bool namedIco = platform::HasExtension(path, ".ico");
    if (namedIco || index.error().kind != pix::ReadErrorKind::NotRecognised) {
        return index.error();
    }
    return notModule;
}

// One reading of one file: finds its images and makes their records over the
// one mapping of the file that every kind of image tried reads.
class FileReading {
public:
    FileReading(const std::string& path, std::shared_ptr<const pix::MappedFile> file,
                const ReadProgress& progress, std::stop_token stop)
        : path_(path), file_(std::move(file)), progress_(progress), stop_(std::move(stop)) {}

    FileIcons run();

private:
    // Every kind of image the file holds, into the records.
    void addImages(const winres::Module* module);
    bool addModuleIcons(const winres::Module& module);
    bool addIconFileIcons();
    void addModuleCursors(const winres::Module& module);
    void addCursorFileImages();
    void addShellIcons(const winres::Module* module);
    TFoundFile& add(int number, int kind, const ImageFacts& facts, size_t offset, size_t size,
                    bool shellSize);
    void progress(size_t done, size_t total, bool last) const;
    bool stopped() const { return stop_.stop_requested(); }

    const std::string& path_;
    // The mapping every kind of image is read from: the file's own, or the
    // resource module's that a system library's icons are read from
    // (readFrom_ then names that file).
    std::shared_ptr<const pix::MappedFile> file_;
    std::string readFrom_;
    const ReadProgress& progress_;
    std::stop_token stop_;
    // The source of the records, made with the first of them.
    std::shared_ptr<const IconSource> source_;
    std::vector<TFoundFile> found_;
};

FileIcons FileReading::run() {
    if (!file_) {
        return pix::ReadError::notRecognised("cannot be mapped");
    }
    try {
        auto opened = winres::Module::open(file_, path_);
        std::unique_ptr<winres::Module> module = opened ? std::move(opened.value()) : nullptr;
        if (module && module->resourceFile() != path_) {
            file_ = module->mapping();
            readFrom_ = module->resourceFile();
        }
        addImages(module.get());
        if (found_.empty() && !stopped()) {
            return module ? WhyModuleHasNoIcons(*module, *file_)
                          : WhyNonModuleHasNoIcons(path_, file_, opened.error());
        }
    } catch (const std::bad_alloc&) {
        // A file that fails half-way keeps the records it made.
        if (found_.empty()) {
            return pix::ReadError::beyondLimits("not enough memory to read it");
        }
    } catch (const std::exception& failure) {
        if (found_.empty()) {
            return pix::ReadError::notRecognised(failure.what());
        }
    }
    return std::move(found_);
}

void FileReading::addImages(const winres::Module* module) {
    // Only PE32 and PE32+ modules load as data modules (LoadDataModule).
    const bool dataModule = module != nullptr && module->format() != winres::ModuleFormat::NE;
    const bool namedIco = platform::HasExtension(path_, ".ico");
    bool found = false;
    if (dataModule) {
        found = addModuleIcons(*module);
    } else if (namedIco) {
        found = addIconFileIcons();
    }
    if (!found && !stopped()) {
        addShellIcons(module);
    }
    if (dataModule) {
        addModuleCursors(*module);
    } else if (IsCursorFileName(path_)) {
        addCursorFileImages();
    } else if (module != nullptr && !namedIco) {
        // 16-bit modules are no data modules, but their cursors are read.
        addModuleCursors(*module);
    }
}

bool FileReading::addModuleIcons(const winres::Module& module) {
    // A named image cannot be asked for by number, so only identifiers count.
    std::vector<uint16_t> ids;
    for (const winres::ResourceName& name : module.enumNames(winres::RT_ICON)) {
        if (name.isId) {
            ids.push_back(name.id);
        }
    }
    if (ids.empty()) {
        return false;
    }
    // The flag tells whether the last image tried gave an icon: a module whose
    // last image is unusable also gets the shell's extraction.
    bool found = false;
    // Identifiers may share their image; each distinct block is checked once.
    std::map<std::pair<size_t, size_t>, bool> usable;
    for (size_t i = 0; i < ids.size() && !stopped(); ++i) {
        progress(i, ids.size(), false);
        auto location = module.find(winres::RT_ICON, ids[i]);
        std::span<const uint8_t> data =
            location ? module.data(*location) : std::span<const uint8_t>();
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
        add(static_cast<int16_t>(ids[i]), kOwnImageKind, DescribeImageBlock(data), location->offset,
            location->size, /*shellSize=*/false);
    }
    progress(ids.size(), ids.size(), true);
    return found;
}

bool FileReading::addIconFileIcons() {
    auto index = ReadIconFileIndex(file_);
    if (!index) {
        return false;
    }
    const IconFileIndex& iconFile = *index.value();
    bool found = false;
    for (size_t i = 0; i < iconFile.images.size() && !stopped(); ++i) {
        progress(i, iconFile.images.size(), false);
        const IconFileIndex::Image& image = iconFile.images[i];
        if (!image.hasIcon) {
            continue;
        }
        found = true;
        add(static_cast<int>(i), kOwnImageKind, DescribeImageBlock(iconFile.block(i)), image.offset,
            image.size, /*shellSize=*/false);
    }
    progress(iconFile.images.size(), iconFile.images.size(), true);
    return found;
}

void FileReading::addModuleCursors(const winres::Module& module) {
    std::vector<winres::ResourceName> names = module.enumNames(winres::RT_CURSOR);
    for (size_t i = 0; i < names.size() && !stopped(); ++i) {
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
        TFoundFile& record =
            add(static_cast<int16_t>(names[i].id), kCursorImageKind, DescribeImageBlock(block),
                location->offset + kCursorHotspotSize, block.size(), /*shellSize=*/false);
        // The resource's data starts with the hot spot.
        const pix::ByteReader head(data);
        record.HotspotX = head.u16(0).value_or(0);
        record.HotspotY = head.u16(2).value_or(0);
    }
    if (!names.empty()) {
        progress(names.size(), names.size(), true);
    }
}

void FileReading::addCursorFileImages() {
    auto index = ReadCursorFileIndex(file_);
    if (!index) {
        return;
    }
    for (size_t i = 0; i < index->images.size() && !stopped(); ++i) {
        progress(i, index->images.size(), false);
        std::span<const uint8_t> block = index->block(i);
        if (!gfx::CanMakeIcon(block)) {
            continue;
        }
        TFoundFile& record =
            add(static_cast<int>(i), kCursorImageKind, DescribeImageBlock(block),
                index->images[i].offset, index->images[i].size, /*shellSize=*/false);
        record.HotspotX = index->images[i].hotspotX;
        record.HotspotY = index->images[i].hotspotY;
    }
    progress(index->images.size(), index->images.size(), true);
}

void FileReading::addShellIcons(const winres::Module* module) {
    // The extraction reads modules of every format, and icon files.
    std::vector<gfx::ExtractedBlock> extracted =
        module != nullptr ? gfx::ExtractIconBlocks(*module) : gfx::ExtractIconBlocks(path_, file_);
    std::span<const uint8_t> bytes = file_->bytes();
    for (size_t i = 0; i < extracted.size() && !stopped(); ++i) {
        progress(i, extracted.size(), false);
        const gfx::ExtractedBlock& block = extracted[i];
        // The record carries the extraction's marker values; only the image's
        // format is its own.
        ImageFacts facts{kShellIconBits, kShellIconSize, kShellIconSize, false};
        if (block.offset <= bytes.size() && block.size <= bytes.size() - block.offset) {
            facts.png = DescribeImageBlock(bytes.subspan(block.offset, block.size)).png;
        }
        add(static_cast<int>(i), kShellExtractionKind, facts, block.offset, block.size,
            /*shellSize=*/true);
    }
    progress(extracted.size(), extracted.size(), true);
}

TFoundFile& FileReading::add(int number, int kind, const ImageFacts& facts, size_t offset,
                             size_t size, bool shellSize) {
    TFoundFile& record = found_.emplace_back();
    record.Number = number;
    record.Kind = kind;
    record.Bits = facts.bitCount;
    record.Width = facts.width;
    record.Height = facts.height;
    record.Index = static_cast<int>(found_.size() - 1);
    record.Png = facts.png;
    record.Offset = offset;
    record.Size = size;
    record.ShellSize = shellSize;
    if (!source_) {
        source_ = MakeIconSource(path_, file_, readFrom_);
    }
    record.Source = source_;
    return record;
}

void FileReading::progress(size_t done, size_t total, bool last) const {
    // Often enough for a progress display, rarely enough to cost nothing.
    constexpr size_t kProgressStep = 256;
    if (progress_ && (last || (done % kProgressStep == 0 && done > 0))) {
        progress_(static_cast<int>(done), static_cast<int>(total));
    }
}

}  // namespace

FileIcons ReadFileIcons(const std::string& path, const ReadProgress& progress,
                        std::stop_token stop) {
    return ReadFileIcons(path, pix::MappedFile::openShared(path), progress, std::move(stop));
}

FileIcons ReadFileIcons(const std::string& path, std::shared_ptr<const pix::MappedFile> file,
                        const ReadProgress& progress, std::stop_token stop) {
    return FileReading(path, std::move(file), progress, std::move(stop)).run();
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
    FoundIcons.clear();
    FoundIcons.shrink_to_fit();
    IconList16.clear();
    IconList32.clear();
    ImageList5.clear();
    IconCount = 0;
    rowBlocks_.clear();
    rowBlocks_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    blockIds_.clear();
    sources_.clear();
    decoded_.clear();
    decodedOrder_.clear();
}

const TFoundFile* IconCollection::record(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= FoundIcons.size()) {
        return nullptr;
    }
    return &FoundIcons[static_cast<size_t>(row)];
}

void IconCollection::append(std::vector<TFoundFile> records) {
    FoundIcons.reserve(FoundIcons.size() + records.size());
    for (TFoundFile& found : records) {
        const IconSource* source = found.Source.get();
        if (sources_.empty() || sources_.back().get() != source) {
            sources_.push_back(found.Source);
        }
        const ImageBlock where{source, found.Offset, found.Size, found.ShellSize};
        auto [it, added] =
            blockIds_.try_emplace({source, found.Offset, found.Size, found.ShellSize},
                                  static_cast<uint32_t>(blocks_.size()));
        if (added) {
            blocks_.push_back(where);
        }
        found.Index = IconCount;
        FoundIcons.push_back(std::move(found));
        rowBlocks_.push_back(it->second);
        ++IconCount;
    }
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
    const pix::MappedFile* file = where.source != nullptr ? where.source->bytes.get() : nullptr;
    std::span<const uint8_t> bytes = file != nullptr ? file->bytes() : std::span<const uint8_t>();
    std::shared_ptr<const gfx::Icon> icon;
    if (file != nullptr && where.offset <= bytes.size() &&
        where.size <= bytes.size() - where.offset) {
        std::span<const uint8_t> data = bytes.subspan(where.offset, where.size);
        const int side = where.shellSize ? gfx::kExtractedIconSize : 0;
        gfx::IconPtr decoded = gfx::CreateIconFromResourceEx(data, side, side);
        file->dropResidentPages(where.offset, where.size);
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
    return TestIcons(path, pix::MappedFile::openShared(path));
}

bool IconCollection::TestIcons(const std::string& path,
                               std::shared_ptr<const pix::MappedFile> file) {
    try {
        return gfx::ExtractIcon(path, std::move(file), 0) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace icons
