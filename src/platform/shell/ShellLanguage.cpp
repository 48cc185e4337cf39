#include "platform/shell/ShellLanguage.h"

#include <atomic>

namespace platform {

namespace {

// Read by the worker threads that list and search, set by the window's thread.
std::atomic<bool> germanTexts{false};

}  // namespace

bool ShellGermanTexts() {
    return germanTexts.load(std::memory_order_relaxed);
}

bool SetShellGermanTexts(bool german) {
    return germanTexts.exchange(german, std::memory_order_relaxed);
}

}  // namespace platform
