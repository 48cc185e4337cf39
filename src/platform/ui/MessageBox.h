#pragma once

// Message boxes of the plain half. The engine shows its few boxes through
// ShowMessageBox; the application installs a presenter that shows real dialogs,
// tests install one that records what was shown. Without a presenter the box
// goes to stderr, which serves the command-line front end.

#include <functional>
#include <string>
#include <vector>

// The window a box belongs to; only a pointer is kept, so the plain half
// needs no toolkit.
class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };

// YesAllNoCancel: Yes, Yes to all, No and Cancel, as a question about one of
// several things (replace this file / all of them / skip it / stop) asks.
enum class MessageButtons {
    Ok,
    OkCancel,
    YesNo,
    YesNoCancel,
    RetryCancel,
    AbortRetryIgnore,
    YesAllNoCancel
};

// The button the user chose; Cancel also when a box was closed without a choice.
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore, YesToAll };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // The buttons' own texts, in the order the buttons are named above
    // ("Ersetzen", "Alle ersetzen", ...); empty: the toolkit's standard texts.
    std::vector<std::string> buttonTexts = {};
    // The window the box belongs to: it shows above it and blocks it until
    // answered. Null: the application's active window. A box raised while a
    // dialog is open names that dialog, which may stay on top of the others.
    QWidget* owner = nullptr;
};

using MessageBoxPresenter = std::function<void(const MessageBoxRequest&)>;

// Installs the presenter and returns the one it replaces.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Shows a box with an OK button and waits until it is closed.
void ShowMessageBox(const std::string& text, const std::string& caption,
                    MessageIcon icon = MessageIcon::None);

// Runs a command of the user's; an error that escapes it is shown in the
// application's error box instead of leaving the event loop.
void RunReportingErrors(const std::function<void()>& command);

}  // namespace platform
