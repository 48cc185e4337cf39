/*
 * Sends each box to the one installed presenter, or prints it to stderr when that is empty.
 */
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

namespace {

MessageBoxPresenter& CurrentPresenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}

}  // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
    // An empty presenter is accepted and brings the stderr output back.
    return std::exchange(CurrentPresenter(), std::move(presenter));
}

void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon) {
    const MessageBoxPresenter& presenter = CurrentPresenter();
    if (presenter) {
        presenter({text, caption, icon});
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

void RunReportingErrors(const std::function<void()>& command) {
    // Exceptions not derived from std::exception pass through to the caller. An empty command
    // throws std::bad_function_call, which is shown.
    try {
        command();
    } catch (const std::exception& error) {
        ShowMessageBox(error.what(), "Pixmarrow", MessageIcon::Error);
    }
}

}  // namespace platform
