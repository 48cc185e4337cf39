#pragma once

// UpdateCheck, the "Neue Version verfügbar ?" command: the consent, the check
// of the version file against the installed build, and the download of the
// update file through the download dialog. The update file is only stored;
// the program never starts it. One transfer runs at a time.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/registry/Registry.h"

class QAction;
class QProgressDialog;
class QTimer;
class QWidget;

namespace state {
class WindowState;
}

namespace update {

class TForm12;

// How long a transfer waits for the update server before it fails: for the
// answer, and for each block of the body. A server that trickles a byte now
// and then fails it all the same.
inline constexpr int kDefaultTimeoutMs = 30000;
// How long the version check may take as a whole: the version file is a few
// bytes, and a server that sends them one by one must not keep it running.
inline constexpr int kVersionCheckDeadlineMs = 30000;
// How often a running download shows its progress at most (about 30 times a
// second); the first block's and the final values are always shown.
inline constexpr int kProgressIntervalMs = 33;

// The transfers run in the event loop and report by signals: the command, the
// version check and the download each return at once, and what follows a
// transfer (the messages, the download dialog) runs when it has ended.
class UpdateCheck final : public QObject {
    Q_OBJECT

public:
    // owner: the window the download dialogs belong to (and this object);
    // its close ends a transfer at once and silences its failure. registry:
    // where the update location and the installed build are read; state: the
    // language of the moment.
    UpdateCheck(QWidget* owner, platform::Registry& registry, const state::WindowState& state,
                int timeoutMs = kDefaultTimeoutMs,
                int versionDeadlineMs = kVersionCheckDeadlineMs);
    ~UpdateCheck() override;

    // The command's menu item "Neue Version verfügbar ?" (its text comes from
    // the window's text table): it runs the command and is disabled while a
    // transfer runs.
    QAction* command() const { return NeueVersionverfgbar1; }

    // The command: the consent question, then the check; nothing while a
    // transfer runs.
    void Run();

signals:
    // A transfer began (true) or ended (false): the command waits meanwhile.
    void transferRunningChanged(bool running);

protected:
    // The owner window's close: the transfer ends at once.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Transfer;
    // What follows a transfer: 1 when complete, 0 when failed or stopped.
    using TransferDone = std::function<void(int result)>;

    // Starts fetching the version file; VersionFetched follows.
    void InitCheckNewVersion();
    // Compares the version file fetched to localPath with the installed
    // build, offers the download.
    void VersionFetched(int result, const std::string& localPath);
    // Starts the transfer of url into localFile (replaced only by a complete
    // transfer); done follows once it has ended. The transfer ends, complete,
    // once maxBytes (rounded up to whole blocks) have come.
    void DownloadFile(const std::string& url, const std::string& localFile, TransferDone done,
                      uint64_t maxBytes = UINT64_MAX);
    void TakeBody(const QByteArray& bytes);
    // Ends the running transfer: the file is kept only when complete, the
    // final progress is shown, then its follow-up runs.
    void EndTransfer(bool complete);
    // The cancel of the dialogs: the transfer stops at once, and its end
    // follows from the event loop, after the dialog has gone.
    void CancelDownload();
    // The download of the current dialog's update file into its target path.
    void DownLoadUpdate();
    // The download dialog of a newer version; the progress after a block.
    void OpenDownloadDialog();
    void ShowDownloadProgress(uint64_t received, std::optional<uint64_t> total);

    QWidget* owner_;
    platform::Registry& registry_;
    int germanTexts() const;
    const state::WindowState& state_;
    // Set once the owner window has closed.
    bool ownerClosed_ = false;
    QAction* NeueVersionverfgbar1 = nullptr;
    int timeoutMs_;

    // Set while the version file is fetched, so that the transfer shows no
    // progress and keeps to the check's deadline; the update download clears
    // it.
    bool CheckingVersion = false;
    QTimer* versionDeadline_ = nullptr;
    // The window that says the version file is coming, with its cancel.
    QPointer<QProgressDialog> checking_;
    // The name the download dialog proposes for the update file.
    std::string UpdateFileName;
    // The download dialog of the latest newer-version confirmation.
    QPointer<TForm12> Form12;
    // The running transfer; null between transfers.
    std::unique_ptr<Transfer> transfer_;
};

}  // namespace update
