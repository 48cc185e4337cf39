// TForm1's update commands: "Neue Version verfügbar ?" with its consent, the
// version check, the transfer of one URL into one file, and the download of
// the update file through the download dialog. The update file is only
// stored; the program never starts it.

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <array>
#include <filesystem>
#include <span>

#include "app/MainWindow.h"
#include "base/AtomicFile.h"
#include "platform/inet/Internet.h"
#include "platform/paths/Paths.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "update/InternetUpdate.h"
#include "update/UpdateRules.h"
#include "update/UpdateTexts.h"

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

MessageAnswer Ask(int germanTexts, const settings::TextPair& text,
                  const settings::TextPair& caption, MessageIcon icon, MessageButtons buttons) {
    return platform::Dialogs().MessageBox({std::string(settings::PickText(germanTexts, text)),
                                           std::string(settings::PickText(germanTexts, caption)),
                                           icon, buttons});
}

void Tell(int germanTexts, const settings::TextPair& text, const settings::TextPair& caption,
          MessageIcon icon) {
    Ask(germanTexts, text, caption, icon, MessageButtons::Ok);
}

void ShowConversionError(std::string_view versionText) {
    platform::Dialogs().MessageBox({update::NotANumberMessage(versionText),
                                    std::string(update::kErrorCaption), MessageIcon::Error,
                                    MessageButtons::Ok});
}

// The local copy of the version file, in the user's cache folder (created
// when missing): the folder the program starts in may not be writable.
std::string LocalVersionFilePath() {
    QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/pixmarrow";
    QDir().mkpath(folder);
    return platform::ToUtf8(folder + "/" + platform::ToQString(update::kVersionFileName));
}

// The user's desktop folder, or the home folder when there is none.
std::string ProposedFolder() {
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QFileInfo(desktop).isDir()) {
        desktop = QDir::homePath();
    }
    return platform::ToUtf8(desktop);
}

bool IsSuccessStatus(int status) {
    return status >= 200 && status < 300;
}

}  // namespace

void TForm1::NeueVersionverfgbar1Click() {
    if (UpdateTransferRunning) {
        return;
    }
    MessageAnswer answer = platform::Dialogs().MessageBox(
        {std::string(settings::PickText(GermanTexts, update::kConsentText)),
         std::string(update::kConsentCaption), MessageIcon::Warning, MessageButtons::YesNo});
    if (answer == MessageAnswer::Yes) {
        InitCheckNewVersion();
    }
}

void TForm1::InitCheckNewVersion() {
    CheckingVersion = 1;
    const std::string localPath = LocalVersionFilePath();
    const std::string baseUrl = update::UpdateBaseUrl(*Registry);
    uint64_t received = 0;
    if (DownloadFile(baseUrl + std::string(update::kRemoteVersionFile), localPath, received,
                     update::kMaxVersionFileBytes) == 0) {
        if (!WindowClosed) {
            Tell(GermanTexts, update::kTransferFailedText, update::kTransferFailedCaption,
                 MessageIcon::Warning);
        }
        return;
    }
    const std::string build = update::InstalledBuild(*Registry);
    std::optional<double> installed = update::VersionNumber(build);
    if (!installed) {
        ShowConversionError(build);
        return;
    }
    std::optional<std::string> firstLine;
    if (std::filesystem::is_regular_file(localPath)) {
        firstLine = update::ReadFirstLine(localPath);
    }
    if (!firstLine) {
        Tell(GermanTexts, update::kTransferFailedText, update::kFailureCaption,
             MessageIcon::Warning);
        return;
    }
    std::optional<double> available = update::VersionNumber(*firstLine);
    if (!available) {
        ShowConversionError(*firstLine);
        return;
    }
    if (*installed >= *available) {
        Tell(GermanTexts, update::kUpToDateText, update::kUpToDateCaption,
             MessageIcon::Information);
        return;
    }
    if (Ask(GermanTexts, update::kNewerVersionText, update::kNewerVersionCaption,
            MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
        OpenDownloadDialog();
    }
}

// The body goes to a temporary file beside localFile, which becomes localFile
// only when the transfer is complete: a failed, stopped or cancelled transfer
// leaves no partial file and an existing file untouched. A response with an
// error status (a server's error page) is a failed transfer, and so is a block
// that cannot be written. The transfer ends, complete, once maxBytes (rounded up
// to whole blocks) have come.
int TForm1::DownloadFile(const std::string& url, const std::string& localFile, uint64_t& bytesRead,
                         uint64_t maxBytes) {
    bytesRead = 0;
    int result = 0;
    CancelDownload = 0;
    if (UpdateTransferRunning) {
        return 0;
    }
    // One transfer at a time: the command waits until this one has ended.
    UpdateTransferRunning = true;
    NeueVersionverfgbar1->setEnabled(false);
    struct TransferEnd {
        TForm1* form;
        ~TransferEnd() {
            form->UpdateTransferRunning = false;
            form->NeueVersionverfgbar1->setEnabled(true);
        }
    } transferEnd{this};

    pix::AtomicFile file(localFile);
    if (!file.isOpen()) {
        return 0;
    }
    platform::InternetSession session(std::string(update::kAgentName), UpdateTimeoutMs);
    session.SetStopRequest([this] { return CancelDownload != 0 || WindowClosed; });
    std::unique_ptr<platform::InternetUrl> handle = session.OpenUrl(url);
    if (handle == nullptr || !IsSuccessStatus(handle->StatusCode())) {
        return 0;
    }
    const std::optional<uint64_t> total = handle->ContentLength();
    std::array<char, update::kTransferBlock> block{};
    size_t count = 0;
    while (CancelDownload == 0 && handle->Read(block.data(), block.size(), count)) {
        bytesRead += count;
        QCoreApplication::processEvents();
        if (CheckingVersion == 0) {
            ShowDownloadProgress(bytesRead, total);
        }
        if (!file.write(std::span(reinterpret_cast<const uint8_t*>(block.data()), count))) {
            break;
        }
        if (count < block.size() || bytesRead >= maxBytes) {
            result = 1;
            break;
        }
    }
    if (bytesRead == 0) {
        result = 0;
    }
    handle.reset();
    if (result == 1 && !file.commit()) {
        result = 0;
    }
    return result;
}

void TForm1::DownLoadUpdate() {
    CheckingVersion = 0;
    update::TForm12* dialog = Form12;
    if (dialog == nullptr) {
        return;
    }
    const std::string url =
        update::UpdateBaseUrl(*Registry) + std::string(update::kRemoteUpdateFile);
    uint64_t received = 0;
    if (DownloadFile(url, dialog->TargetPath(), received) == 0 && !WindowClosed) {
        Tell(GermanTexts, update::kTransferFailedText, update::kFailureCaption,
             MessageIcon::Warning);
    }
    dialog->hide();
}

void TForm1::OpenDownloadDialog() {
    // A dialog of an earlier confirmation that still waits on its first page
    // gives way to the new one.
    if (Form12 != nullptr && !Form12->TransferRunning()) {
        Form12->hide();
    }
    auto* dialog = new update::TForm12(this);
    Form12 = dialog;
    if (GermanTexts == 0) {
        dialog->ApplyEnglishTexts();
    }
    dialog->downLoadUpdate = [this, dialog] {
        Form12 = dialog;
        DownLoadUpdate();
    };
    dialog->requestCancel = [this] { CancelDownload = 1; };
    dialog->show();
    dialog->SetFileName(UpdateFileName);
    dialog->SetTargetPath(platform::JoinPath(ProposedFolder(), UpdateFileName));
    dialog->ShowPage(1);
    dialog->setWindowTitle(platform::ToQString(update::kDialogCaption));
}

void TForm1::ShowDownloadProgress(uint64_t received, std::optional<uint64_t> total) {
    if (Form12 != nullptr) {
        Form12->ShowProgress(GermanTexts, received, total);
    }
}
