#pragma once

// Dialogs answered from a script, for tests: each kind of dialog takes its
// answers from its own queue, first in first out, and every request is
// recorded. A dialog whose queue is empty answers as if cancelled (a message
// box with only OK answers OK).

#include <deque>
#include <functional>

#include "platform/ui/DialogService.h"

namespace platform {

class ScriptedDialogService final : public DialogService {
public:
    MessageAnswer MessageBox(const MessageBoxRequest& request) override;
    SaveDialogResult SaveFile(const SaveDialogRequest& request) override;
    std::string BrowseForFolder(const FolderDialogRequest& request) override;
    std::optional<ColorRef> ChooseColor(ColorRef initial) override;

    // Runs when a message box comes, before it is answered: for a test that
    // looks at the window then, or keeps the box open a while.
    std::function<void(const MessageBoxRequest&)> onMessageBox;

    std::deque<MessageAnswer> messageAnswers;
    std::deque<SaveDialogResult> saveAnswers;
    std::deque<std::string> folderAnswers;
    std::deque<std::optional<ColorRef>> colorAnswers;

    std::vector<MessageBoxRequest> messageRequests;
    std::vector<SaveDialogRequest> saveRequests;
    std::vector<FolderDialogRequest> folderRequests;
    std::vector<ColorRef> colorRequests;
};

// Installs a service for the lifetime of the object and puts the previous one
// back afterwards.
class ScopedDialogService {
public:
    explicit ScopedDialogService(DialogService& service) : previous_(SetDialogService(&service)) {}
    ScopedDialogService(const ScopedDialogService&) = delete;
    ScopedDialogService& operator=(const ScopedDialogService&) = delete;
    ~ScopedDialogService() { SetDialogService(previous_); }

private:
    DialogService* previous_;
};

}  // namespace platform
