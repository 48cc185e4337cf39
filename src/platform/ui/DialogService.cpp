/*
 * Keeps one process-wide pointer to the dialog service; Dialogs() reads it on each call and falls
 * back to a console service that answers without waiting for anyone.
 */
#include "platform/ui/DialogService.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

// Serves when no dialogs are installed (the command line, early start-up).
class ConsoleDialogService final : public DialogService {
public:
    MessageAnswer MessageBox(const MessageBoxRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
        // YesNo and AbortRetryIgnore get Cancel too, though they have no such button, so callers
        // must handle it.
        return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    SaveDialogResult SaveFile(const SaveDialogRequest&) override { return {}; }
    std::string BrowseForFolder(const FolderDialogRequest&) override { return {}; }
    std::optional<ColorRef> ChooseColor(ColorRef) override { return std::nullopt; }
};

ConsoleDialogService& ConsoleDialogs() {
    static ConsoleDialogService service;
    return service;
}

// Returned by reference so that SetDialogService can exchange the pointer in place.
DialogService*& InstalledService() {
    static DialogService* service = nullptr;
    return service;
}

}  // namespace

DialogService& Dialogs() {
    DialogService* service = InstalledService();
    return service != nullptr ? *service : ConsoleDialogs();
}

DialogService* SetDialogService(DialogService* service) {
    return std::exchange(InstalledService(), service);
}

void RouteMessageBoxesToDialogs() {
    // The service is looked up for each box, so one installed later is used too.
    SetMessageBoxPresenter([](const MessageBoxRequest& request) { Dialogs().MessageBox(request); });
}

}  // namespace platform
