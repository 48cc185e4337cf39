/*
 * Opens a file as a module by following its DOS header to the Windows header and handing the
 * mapping to the PE or NE reader that the signature found there selects. Both forms of
 * Module::open first try the separate resource file of a system library and go on to the given
 * file only when that one is absent, cannot be opened or holds no icons. LoadDataModule builds on
 * this and turns a failure, or an NE module, into null.
 */
#include "platform/winres/Module.h"

#include "base/ByteReader.h"
#include "base/MappedFile.h"
#include "platform/paths/Paths.h"
#include "platform/winres/MappedModule.h"
#include "platform/winres/NeModule.h"
#include "platform/winres/PeModule.h"
#include "platform/winres/SystemResources.h"

namespace winres {

namespace {

// The DOS header every Windows module starts with; its field at 0x3C
// (e_lfanew) gives the offset of the new header.
constexpr uint16_t kMzSignature = 0x5A4D;  // "MZ"
constexpr size_t kNewHeaderOffsetField = 0x3C;
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint16_t kNeSignature = 0x454E;      // "NE"

}  // namespace

namespace {

// The module in the mapping, known by path.
pix::Checked<std::unique_ptr<Module>> OpenMappedModule(std::shared_ptr<const pix::MappedFile> file,
                                                       const std::string& path) {
    const pix::ByteReader image(file->bytes());
    // u16 gives an empty optional past the end, which equals no value, so a file under two bytes
    // is refused here too.
    if (image.u16(0) != kMzSignature) {
        return pix::ReadError::notRecognised();
    }
    auto newHeader = image.u32(kNewHeaderOffsetField);
    if (!newHeader) {
        return pix::ReadError::damaged(kNewHeaderOffsetField, "DOS header ends early");
    }
    // Four bytes must lie there even for the two-byte NE signature: an offset of 0x80 needs a file
    // of at least 0x84 bytes.
    if (!image.contains(*newHeader, sizeof(kPeSignature))) {
        return pix::ReadError::damaged(
            kNewHeaderOffsetField,
            "Windows header at " + std::to_string(*newHeader) + " lies past the end of the file");
    }
    if (image.u32(*newHeader) == kPeSignature) {
        return detail::OpenPeModule(std::move(file), path, *newHeader);
    }
    if (image.u16(*newHeader) == kNeSignature) {
        return detail::OpenNeModule(std::move(file), path, *newHeader);
    }
    return pix::ReadError::notRecognised("a DOS program without a Windows header");
}

// Groups or single images suffice; single ones are listed only when there are no groups.
bool HoldsIcons(const Module& module) {
    return !module.enumNames(RT_GROUP_ICON).empty() || !module.enumNames(RT_ICON).empty();
}

// The resource module of a system library, opened under the library's path,
// when it exists and holds icons.
std::unique_ptr<Module> OpenSystemResources(const std::string& path) {
    auto resources = SystemResourcesFileOf(platform::AbsolutePath(path));
    if (!resources) {
        return nullptr;
    }
    auto file = pix::MappedFile::openShared(*resources);
    if (!file) {
        return nullptr;
    }
    auto module = OpenMappedModule(std::move(file), path);
    if (!module || !HoldsIcons(*module.value())) {
        return nullptr;
    }
    // The cast relies on both openers returning a MappedModule.
    static_cast<detail::MappedModule&>(*module.value()).setResourceFile(*resources);
    return std::move(module.value());
}

}  // namespace

pix::Checked<std::unique_ptr<Module>> Module::open(const std::string& path) {
    if (auto resources = OpenSystemResources(path)) {
        return resources;
    }
    auto file = pix::MappedFile::openShared(path);
    if (!file) {
        return pix::ReadError::notRecognised("cannot be mapped");
    }
    return OpenMappedModule(std::move(file), path);
}

pix::Checked<std::unique_ptr<Module>> Module::open(std::shared_ptr<const pix::MappedFile> file,
                                                   const std::string& path) {
    // The caller's mapping goes unused when the resource file serves instead, so locations must be
    // read against the module's mapping(), not the one passed in.
    if (auto resources = OpenSystemResources(path)) {
        return resources;
    }
    return OpenMappedModule(std::move(file), path);
}

std::unique_ptr<Module> LoadDataModule(const std::string& path) {
    auto module = Module::open(path);
    if (!module || module.value()->format() == ModuleFormat::NE) {
        return nullptr;
    }
    return std::move(module.value());
}

}  // namespace winres
