#pragma once

// The file list's column widths in the settings: key
// "Software\Pixmarrow\Options\Columns", one value per column named by its
// index, holding the width in pixels. Plain C++.

#include <functional>
#include <vector>

#include "platform/registry/Registry.h"

namespace filelist {

// Gives each stored width to setWidth, in the order of the stored values. A
// name or width that is not an integer, or a column index that does not
// exist, ends the loading there without a message; widths set before stay.
// Nothing happens when the key is missing (it is not created).
void LoadColumnWidths(platform::Registry& registry, int columnCount,
                      const std::function<void(int column, int width)>& setWidth);

// Writes the width of every column, creating the key when it is missing.
void SaveColumnWidths(platform::Registry& registry, const std::vector<int>& widths);

}  // namespace filelist
