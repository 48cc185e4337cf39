#pragma once

// The "Optionen" command: the options dialog over the file types stored in
// the registry. OK replaces the stored file types, drops the stored scan
// options and then calls fileTypesChanged, so that the window loads them and
// lists its folder again; Cancel changes nothing.

#include <functional>

#include "platform/registry/Registry.h"

class QWidget;

namespace settings {

// Shows the dialog modally over owner, in German unless germanTexts is 0.
void RunOptionsDialog(QWidget* owner, int germanTexts, platform::Registry& registry,
                      const std::function<void()>& fileTypesChanged);

}  // namespace settings
