#pragma once

// A Windows module (PE32, PE32+ or 16-bit NE) opened as a data file: the file is
// mapped read-only and only its resource directory is read; nothing of it runs.
// Every offset, size and count taken from the file is checked against the
// mapping, so a damaged or hostile file yields "not found", never a crash.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ReadError.h"

namespace pix {
class MappedFile;
}

namespace winres {

// Resource type identifiers as the Win32 API numbers them. NE files store them
// with the high bit set (0x8003, 0x800E); callers always pass the plain value.
inline constexpr uint16_t RT_CURSOR = 1;
inline constexpr uint16_t RT_ICON = 3;
inline constexpr uint16_t RT_GROUP_CURSOR = 12;
inline constexpr uint16_t RT_GROUP_ICON = 14;

enum class ModuleFormat { PE32, PE32Plus, NE };

// A resource name: a 16-bit identifier or a string (names are kept as the
// file spells them, converted to UTF-8).
struct ResourceName {
    bool isId = true;
    uint16_t id = 0;
    std::string name;
};

// Where a resource's bytes lie in the file.
struct ResourceLocation {
    size_t offset = 0;
    size_t size = 0;
};

class Module {
public:
    virtual ~Module() = default;

    // Opens any PE32, PE32+ or NE file, or gives the reason there is no
    // module: the file cannot be mapped, is no module at all, or its headers
    // are damaged. A module whose resource directory is damaged still opens
    // and simply has fewer (or no) resources. A system library whose resource
    // module (SystemResources.h) holds icons opens as that module, under the
    // library's path, as the system's loader takes its resources from there.
    static pix::Checked<std::unique_ptr<Module>> open(const std::string& path);

    // The same for a file mapped already (path names it), so that one mapping
    // serves every reader of the file.
    static pix::Checked<std::unique_ptr<Module>> open(std::shared_ptr<const pix::MappedFile> file,
                                                      const std::string& path);

    virtual ModuleFormat format() const = 0;
    virtual const std::string& path() const = 0;

    // The file the resources are read from: path() itself, or the resource
    // module the system takes a system library's resources from.
    virtual const std::string& resourceFile() const { return path(); }
    // The mapping of resourceFile() that the resources' bytes lie in.
    virtual std::shared_ptr<const pix::MappedFile> mapping() const = 0;

    // The names of every resource of the type, in directory order: named
    // entries first, then identifiers ascending. Empty when there are none.
    virtual std::vector<ResourceName> enumNames(uint16_t type) const = 0;

    // The first language's resource of that type and identifier; nullopt
    // when the module has no such type or name, or its entry is damaged.
    virtual std::optional<ResourceLocation> find(uint16_t type, uint16_t id) const = 0;

    // The same for a resource named by an identifier or by a string; string
    // names compare without regard to ASCII case, as the system compares them.
    virtual std::optional<ResourceLocation> find(uint16_t type, const ResourceName& name) const = 0;

    // The resource's bytes inside the mapping (valid while the module lives).
    virtual std::span<const uint8_t> data(const ResourceLocation& location) const = 0;

    // Why the module's headers name a resource directory that cannot be read
    // (it lies past the end of a cut-off file, say); nullopt when the
    // directory is readable or the module names none.
    virtual std::optional<pix::ReadError> resourceDamage() const { return std::nullopt; }
};

// The flags every module is loaded with for its icons: mapped for its resources
// only (DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE).
inline constexpr uint32_t ModuleLoadFlags = 3;

// LoadLibraryExA with ModuleLoadFlags: as on the original platform, only PE32
// and PE32+ files load this way; NE modules and icon libraries do not.
std::unique_ptr<Module> LoadDataModule(const std::string& path);

}  // namespace winres
