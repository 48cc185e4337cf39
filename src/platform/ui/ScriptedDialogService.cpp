/*
 * Answers dialog calls from prepared queues instead of showing anything: each call stores its
 * request, then takes the front answer of its own queue or a fallback.
 */
#include "platform/ui/ScriptedDialogService.h"

namespace platform {

namespace {

template <typename T>
T TakeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty()) {
        return fallback;
    }
    // The front is moved out before pop_front destroys it.
    T front = std::move(queue.front());
    queue.pop_front();
    return front;
}

}  // namespace

MessageAnswer ScriptedDialogService::MessageBox(const MessageBoxRequest& request) {
    // Recorded ahead of the callback, which therefore finds this request in messageRequests
    // already and can still queue the answer that is taken below.
    messageRequests.push_back(request);
    if (onMessageBox) {
        onMessageBox(request);
    }
    MessageAnswer fallback =
        request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    return TakeFront(messageAnswers, fallback);
}

SaveDialogResult ScriptedDialogService::SaveFile(const SaveDialogRequest& request) {
    saveRequests.push_back(request);
    return TakeFront(saveAnswers, SaveDialogResult{});
}

std::string ScriptedDialogService::BrowseForFolder(const FolderDialogRequest& request) {
    folderRequests.push_back(request);
    return TakeFront(folderAnswers, std::string());
}

std::optional<ColorRef> ScriptedDialogService::ChooseColor(ColorRef initial) {
    colorRequests.push_back(initial);
    return TakeFront(colorAnswers, std::optional<ColorRef>());
}

}  // namespace platform
