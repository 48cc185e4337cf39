#pragma once

// The walk of -r: the files below the folders given, in name order.

#include <string>
#include <vector>

#include "cli/Options.h"

namespace cli {

// The files of the run: the arguments, with the folders among them replaced by
// the files below them when -r is given.
std::vector<std::string> FilesToProcess(const Options& options, bool& allOk);

}  // namespace cli
