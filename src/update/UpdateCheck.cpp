#include "update/UpdateCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <array>
#include <filesystem>
#include <span>
#include <vector>

#include "base/AtomicFile.h"
#include "platform/inet/Internet.h"
#include "platform/paths/Paths.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "update/InternetUpdate.h"
#include "update/UpdateRules.h"
#include "update/UpdateTexts.h"

namespace update {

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
    platform::Dialogs().MessageBox({NotANumberMessage(versionText), std::string(kErrorCaption),
                                    MessageIcon::Error, MessageButtons::Ok});
}

// The local copy of the version file, in the user's cache folder (created
// when missing): the folder the program starts in may not be writable.
std::string LocalVersionFilePath() {
    QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/pixmarrow";
    QDir().mkpath(folder);
    return platform::ToUtf8(folder + "/" + platform::ToQString(kVersionFileName));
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

// A fast transfer reads many thousand blocks a second. The window gets its
// turn (painting, the cancel buttons) this often, and the progress is shown
// every kProgressIntervalMs, not after every block: a turn and a repaint per
// block would cost more than the transfer itself.
constexpr qint64 kEventIntervalMs = 10;

// Collects the blocks and hands them to the file in large pieces: a system
// call per 256-byte block would cost more than the rest of the transfer. The
// file becomes visible only when complete, so nothing can be seen of the
// difference.
class BlockWriter {
public:
    explicit BlockWriter(pix::AtomicFile& file) : file_(file) { pending_.reserve(kPieceBytes); }

    // False when a piece could not be written.
    bool Write(std::span<const uint8_t> bytes) {
        pending_.insert(pending_.end(), bytes.begin(), bytes.end());
        return pending_.size() < kPieceBytes || Flush();
    }

    bool Flush() {
        const bool written = pending_.empty() || file_.write(pending_);
        pending_.clear();
        return written;
    }

private:
    static constexpr size_t kPieceBytes = 256 * 1024;
    pix::AtomicFile& file_;
    std::vector<uint8_t> pending_;
};

}  // namespace

UpdateCheck::UpdateCheck(QWidget* owner, platform::Registry& registry,
                         std::function<int()> germanTexts, std::function<bool()> windowClosed,
                         int timeoutMs, int versionDeadlineMs)
    : QObject(owner),
      owner_(owner),
      registry_(registry),
      germanTexts_(std::move(germanTexts)),
      windowClosed_(std::move(windowClosed)),
      timeoutMs_(timeoutMs),
      versionDeadlineMs_(versionDeadlineMs),
      UpdateFileName(kProposedName) {
    setObjectName(QStringLiteral("UpdateCheck"));
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::Run() {
    if (transferRunning_) {
        return;
    }
    MessageAnswer answer = platform::Dialogs().MessageBox(
        {std::string(settings::PickText(germanTexts_(), kConsentText)),
         std::string(kConsentCaption), MessageIcon::Warning, MessageButtons::YesNo});
    if (answer == MessageAnswer::Yes) {
        InitCheckNewVersion();
    }
}

void UpdateCheck::InitCheckNewVersion() {
    CheckingVersion = 1;
    const int germanTexts = germanTexts_();
    const std::string localPath = LocalVersionFilePath();
    const std::string baseUrl = UpdateBaseUrl(registry_);
    uint64_t received = 0;
    int fetched = 0;
    {
        // While the version file comes, a window says so and offers a cancel
        // (the command itself waits meanwhile).
        QProgressDialog checking(owner_);
        checking.setObjectName(QStringLiteral("VersionCheck"));
        checking.setWindowTitle(QStringLiteral("Pixmarrow"));
        checking.setLabelText(platform::ToQString(settings::PickText(germanTexts, kCheckingText)));
        checking.setCancelButtonText(
            platform::ToQString(settings::PickText(germanTexts, kCancelButton)));
        checking.setRange(0, 0);
        checking.setAutoClose(false);
        checking.setAutoReset(false);
        checking.setWindowModality(Qt::WindowModal);
        connect(&checking, &QProgressDialog::canceled, this, [this] { CancelDownload = 1; });
        checking.show();
        versionClock_.start();
        fetched = DownloadFile(baseUrl + std::string(kRemoteVersionFile), localPath, received,
                               kMaxVersionFileBytes);
        checking.hide();
    }
    if (fetched == 0) {
        if (!windowClosed_()) {
            Tell(germanTexts, kTransferFailedText, kTransferFailedCaption, MessageIcon::Warning);
        }
        return;
    }
    const std::string build = InstalledBuild(registry_);
    std::optional<double> installed = VersionNumber(build);
    if (!installed) {
        ShowConversionError(build);
        return;
    }
    std::optional<std::string> firstLine;
    if (std::filesystem::is_regular_file(localPath)) {
        firstLine = ReadFirstLine(localPath);
    }
    if (!firstLine) {
        Tell(germanTexts, kTransferFailedText, kFailureCaption, MessageIcon::Warning);
        return;
    }
    std::optional<double> available = VersionNumber(*firstLine);
    if (!available) {
        ShowConversionError(*firstLine);
        return;
    }
    if (*installed >= *available) {
        Tell(germanTexts, kUpToDateText, kUpToDateCaption, MessageIcon::Information);
        return;
    }
    if (Ask(germanTexts, kNewerVersionText, kNewerVersionCaption, MessageIcon::Question,
            MessageButtons::YesNo) == MessageAnswer::Yes) {
        OpenDownloadDialog();
    }
}

// The body goes to a temporary file beside localFile, which becomes localFile
// only when the transfer is complete: a failed, stopped or cancelled transfer
// leaves no partial file and an existing file untouched. A response with an
// error status (a server's error page) is a failed transfer, and so is a block
// that cannot be written. The transfer ends, complete, once maxBytes (rounded up
// to whole blocks) have come.
int UpdateCheck::DownloadFile(const std::string& url, const std::string& localFile,
                              uint64_t& bytesRead, uint64_t maxBytes) {
    bytesRead = 0;
    int result = 0;
    CancelDownload = 0;
    if (transferRunning_) {
        return 0;
    }
    // One transfer at a time: the command waits until this one has ended.
    transferRunning_ = true;
    emit transferRunningChanged(true);
    struct TransferEnd {
        UpdateCheck* check;
        ~TransferEnd() {
            check->transferRunning_ = false;
            emit check->transferRunningChanged(false);
        }
    } transferEnd{this};

    pix::AtomicFile file(localFile);
    if (!file.isOpen()) {
        return 0;
    }
    platform::InternetSession session(std::string(kAgentName), timeoutMs_);
    session.SetStopRequest([this] { return StopRequested(); });
    std::unique_ptr<platform::InternetUrl> handle = session.OpenUrl(url);
    if (handle == nullptr || !IsSuccessStatus(handle->StatusCode())) {
        return 0;
    }
    const std::optional<uint64_t> total = handle->ContentLength();
    std::array<char, kTransferBlock> block{};
    size_t count = 0;
    BlockWriter writer(file);
    QElapsedTimer clock;
    clock.start();
    qint64 lastEvents = 0;
    qint64 lastProgress = 0;
    // What the progress shows; the first block is shown at once.
    std::optional<uint64_t> shown;
    while (!StopRequested() && handle->Read(block.data(), block.size(), count)) {
        bytesRead += count;
        const qint64 now = clock.elapsed();
        if (now - lastEvents >= kEventIntervalMs) {
            lastEvents = now;
            QCoreApplication::processEvents();
        }
        if (CheckingVersion == 0 && (!shown || now - lastProgress >= kProgressIntervalMs)) {
            lastProgress = now;
            shown = bytesRead;
            ShowDownloadProgress(bytesRead, total);
        }
        if (!writer.Write(std::span(reinterpret_cast<const uint8_t*>(block.data()), count))) {
            break;
        }
        if (count < block.size() || bytesRead >= maxBytes) {
            result = 1;
            break;
        }
    }
    // The last values shown are the final ones.
    if (CheckingVersion == 0 && bytesRead > 0 && shown != bytesRead) {
        ShowDownloadProgress(bytesRead, total);
    }
    if (bytesRead == 0) {
        result = 0;
    }
    handle.reset();
    if (result == 1 && (!writer.Flush() || !file.commit())) {
        result = 0;
    }
    return result;
}

bool UpdateCheck::StopRequested() const {
    return CancelDownload != 0 || windowClosed_() ||
           (CheckingVersion != 0 && versionClock_.isValid() &&
            versionClock_.elapsed() >= versionDeadlineMs_);
}

void UpdateCheck::DownLoadUpdate() {
    CheckingVersion = 0;
    TForm12* dialog = Form12;
    if (dialog == nullptr) {
        return;
    }
    const std::string url = UpdateBaseUrl(registry_) + std::string(kRemoteUpdateFile);
    uint64_t received = 0;
    if (DownloadFile(url, dialog->TargetPath(), received) == 0 && !windowClosed_()) {
        Tell(germanTexts_(), kTransferFailedText, kFailureCaption, MessageIcon::Warning);
    }
    dialog->hide();
}

void UpdateCheck::OpenDownloadDialog() {
    // A dialog of an earlier confirmation that still waits on its first page
    // gives way to the new one.
    if (Form12 != nullptr && !Form12->TransferRunning()) {
        Form12->hide();
    }
    auto* dialog = new TForm12(owner_);
    Form12 = dialog;
    if (germanTexts_() == 0) {
        dialog->ApplyEnglishTexts();
    }
    // The dialogs belong to the owner window and may outlive this object
    // while the window is taken down.
    QPointer<UpdateCheck> self(this);
    dialog->downLoadUpdate = [self, dialog] {
        if (self != nullptr) {
            self->Form12 = dialog;
            self->DownLoadUpdate();
        }
    };
    dialog->requestCancel = [self] {
        if (self != nullptr) {
            self->CancelDownload = 1;
        }
    };
    dialog->show();
    dialog->SetFileName(UpdateFileName);
    dialog->SetTargetPath(platform::JoinPath(ProposedFolder(), UpdateFileName));
    dialog->ShowPage(1);
    dialog->setWindowTitle(platform::ToQString(kDialogCaption));
}

void UpdateCheck::ShowDownloadProgress(uint64_t received, std::optional<uint64_t> total) {
    if (Form12 != nullptr) {
        Form12->ShowProgress(germanTexts_(), received, total);
    }
}

}  // namespace update
