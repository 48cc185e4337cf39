#pragma once

// Current Windows systems keep the resources of many system libraries in a
// resource-only module of their own: the icons of Windows/System32/shell32.dll
// lie in Windows/SystemResources/shell32.dll.mun, and the system's loader looks
// for a resource there first. Folder and file names compare without regard to
// case, as the system's file systems compare them.

#include <optional>
#include <string>
#include <string_view>

namespace winres {

// For a module in a folder named System32 or SysWOW64: the file
// ../SystemResources/NAME.mun beside that folder, when it exists. nullopt for
// any other module or when there is no such file.
std::optional<std::string> SystemResourcesFileOf(std::string_view modulePath);

}  // namespace winres
