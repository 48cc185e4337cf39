#pragma once

// Message boxes of the plain half. The engine shows its few boxes through
// ShowMessageBox; the application installs a presenter that shows real dialogs,
// tests install one that records what was shown. Without a presenter the box
// goes to stderr, which serves the command-line front end.

#include <functional>
#include <string>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
};

using MessageBoxPresenter = std::function<void(const MessageBoxRequest&)>;

// Installs the presenter and returns the one it replaces.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Shows a box with an OK button and waits until it is closed.
void ShowMessageBox(const std::string& text, const std::string& caption,
                    MessageIcon icon = MessageIcon::None);

}  // namespace platform
