#include "update/UpdateCheck.h"

#include <QDir>
#include <QAction>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>
#include <QTimer>
#include <filesystem>
#include <span>
#include <vector>

#include "base/AtomicFile.h"
#include "platform/inet/Internet.h"
#include "platform/paths/Paths.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/QtText.h"
#include "state/WindowState.h"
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

// The end of the block that holds byte number bytes (counted from 1): a
// transfer that stops at a limit takes whole blocks.
uint64_t WholeBlocksUpTo(uint64_t bytes) {
    return bytes > UINT64_MAX - kTransferBlock
               ? UINT64_MAX
               : (bytes + kTransferBlock - 1) / kTransferBlock * kTransferBlock;
}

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

// One transfer into a file: the connection, the temporary file that becomes
// the target only when complete, and the progress in blocks of
// kTransferBlock bytes.
struct UpdateCheck::Transfer {
    explicit Transfer(const std::string& localFile) : file(localFile), writer(file) {}
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The connection goes once control is back in the event loop: the end may
    // come inside one of its signals.
    ~Transfer() {
        if (http != nullptr) {
            http->abort();
            http->deleteLater();
        }
    }

    pix::AtomicFile file;
    BlockWriter writer;
    platform::HttpTransfer* http = nullptr;  // a child of the UpdateCheck
    TransferDone done;
    std::optional<uint64_t> total;  // the content length
    uint64_t limit = UINT64_MAX;    // the transfer is complete with this many bytes
    uint64_t received = 0;          // arrived and written
    uint64_t counted = 0;           // the bytes read as of the last whole block
    // What the progress shows, and when it was shown last.
    std::optional<uint64_t> shown;
    QElapsedTimer clock;
    qint64 lastProgress = 0;
    // Cancelled: the connection is closed and the end is on its way.
    bool stopping = false;
};

UpdateCheck::UpdateCheck(QWidget* owner, platform::Registry& registry,
                         const state::WindowState& state, int timeoutMs, int versionDeadlineMs)
    : QObject(owner),
      owner_(owner),
      registry_(registry),
      state_(state),
      NeueVersionverfgbar1(new QAction(this)),
      timeoutMs_(timeoutMs),
      versionDeadline_(new QTimer(this)),
      UpdateFileName(kProposedName) {
    setObjectName(QStringLiteral("UpdateCheck"));
    NeueVersionverfgbar1->setObjectName(QStringLiteral("NeueVersionverfgbar1"));
    connect(NeueVersionverfgbar1, &QAction::triggered, this, [this] { Run(); });
    connect(this, &UpdateCheck::transferRunningChanged, NeueVersionverfgbar1,
            [this](bool running) { NeueVersionverfgbar1->setEnabled(!running); });
    versionDeadline_->setSingleShot(true);
    versionDeadline_->setInterval(versionDeadlineMs);
    connect(versionDeadline_, &QTimer::timeout, this, [this] {
        if (CheckingVersion) {
            EndTransfer(false);
        }
    });
    if (owner_ != nullptr) {
        owner_->installEventFilter(this);
    }
}

UpdateCheck::~UpdateCheck() {
    delete checking_;
}

int UpdateCheck::germanTexts() const {
    return state_.germanTexts();
}

// The window accepts every close: from here on a transfer's end says nothing.
bool UpdateCheck::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_ && event->type() == QEvent::Close) {
        ownerClosed_ = true;
        if (transfer_ != nullptr) {
            EndTransfer(false);
        }
    }
    return QObject::eventFilter(watched, event);
}

void UpdateCheck::Run() {
    if (transfer_ != nullptr) {
        return;
    }
    MessageAnswer answer = platform::Dialogs().MessageBox(
        {std::string(settings::PickText(germanTexts(), kConsentText)),
         std::string(kConsentCaption), MessageIcon::Warning, MessageButtons::YesNo});
    if (answer == MessageAnswer::Yes) {
        InitCheckNewVersion();
    }
}

void UpdateCheck::InitCheckNewVersion() {
    CheckingVersion = true;
    const int germanTexts = state_.germanTexts();
    // While the version file comes, a window says so and offers a cancel
    // (the command itself waits meanwhile).
    auto* checking = new QProgressDialog(owner_);
    checking->setObjectName(QStringLiteral("VersionCheck"));
    checking->setWindowTitle(QStringLiteral("Pixmarrow"));
    checking->setLabelText(platform::ToQString(settings::PickText(germanTexts, kCheckingText)));
    checking->setCancelButtonText(
        platform::ToQString(settings::PickText(germanTexts, kCancelButton)));
    checking->setRange(0, 0);
    checking->setAutoClose(false);
    checking->setAutoReset(false);
    checking->setWindowModality(Qt::WindowModal);
    connect(checking, &QProgressDialog::canceled, this, [this] { CancelDownload(); });
    checking_ = checking;
    checking->show();
    versionDeadline_->start();
    const std::string localPath = LocalVersionFilePath();
    DownloadFile(
        UpdateBaseUrl(registry_) + std::string(kRemoteVersionFile), localPath,
        [this, localPath](int result) { VersionFetched(result, localPath); }, kMaxVersionFileBytes);
}

void UpdateCheck::VersionFetched(int result, const std::string& localPath) {
    // Never inside the window's own signals: its cancel ends the transfer
    // from the event loop.
    delete checking_;
    const int germanTexts = state_.germanTexts();
    if (result == 0) {
        if (!ownerClosed_) {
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
// that cannot be written. One transfer runs at a time.
void UpdateCheck::DownloadFile(const std::string& url, const std::string& localFile,
                               TransferDone done, uint64_t maxBytes) {
    if (transfer_ != nullptr) {
        done(0);
        return;
    }
    auto transfer = std::make_unique<Transfer>(localFile);
    transfer->done = std::move(done);
    transfer->limit = WholeBlocksUpTo(maxBytes);
    auto* http =
        new platform::HttpTransfer(std::string(kAgentName), timeoutMs_, kTransferBlock, this);
    transfer->http = http;
    connect(http, &platform::HttpTransfer::headReceived, this, [this, http] {
        if (!IsSuccessStatus(http->statusCode())) {
            EndTransfer(false);
            return;
        }
        transfer_->total = http->contentLength();
    });
    connect(http, &platform::HttpTransfer::bodyReceived, this, &UpdateCheck::TakeBody);
    connect(http, &platform::HttpTransfer::finished, this,
            [this](bool complete) { EndTransfer(complete); });
    const bool fileOpen = transfer->file.isOpen();
    transfer_ = std::move(transfer);
    // The command waits until this transfer has ended.
    emit transferRunningChanged(true);
    if (!fileOpen) {
        EndTransfer(false);
        return;
    }
    transfer_->clock.start();
    http->start(url);
}

// The bytes count in blocks: the progress shows the bytes read as of a whole
// block, the first block's at once and then one every kProgressIntervalMs.
void UpdateCheck::TakeBody(const QByteArray& bytes) {
    Transfer& transfer = *transfer_;
    const auto take = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(bytes.size()),
                                                             transfer.limit - transfer.received));
    if (!transfer.writer.Write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), take))) {
        EndTransfer(false);
        return;
    }
    transfer.received += take;
    const uint64_t wholeBlocks = transfer.received / kTransferBlock * kTransferBlock;
    if (wholeBlocks > transfer.counted) {
        const qint64 now = transfer.clock.elapsed();
        if (!transfer.shown || now - transfer.lastProgress >= kProgressIntervalMs) {
            const uint64_t shown = transfer.shown ? wholeBlocks : kTransferBlock;
            transfer.lastProgress = now;
            transfer.shown = shown;
            if (!CheckingVersion) {
                ShowDownloadProgress(shown, transfer.total);
            }
        }
        transfer.counted = wholeBlocks;
    }
    if (transfer.received >= transfer.limit) {
        EndTransfer(true);
    }
}

void UpdateCheck::EndTransfer(bool complete) {
    if (transfer_ == nullptr) {
        return;
    }
    std::unique_ptr<Transfer> transfer = std::move(transfer_);
    transfer->http->abort();
    versionDeadline_->stop();
    // A complete body counts its last, short block too; a failed one only
    // the blocks that came whole.
    const uint64_t bytesRead = complete ? transfer->received : transfer->counted;
    // The last values shown are the final ones.
    if (!CheckingVersion && bytesRead > 0 && transfer->shown != bytesRead) {
        ShowDownloadProgress(bytesRead, transfer->total);
    }
    const int result =
        complete && bytesRead > 0 && transfer->writer.Flush() && transfer->file.commit() ? 1 : 0;
    TransferDone done = std::move(transfer->done);
    // An incomplete temporary file goes with the transfer.
    transfer.reset();
    emit transferRunningChanged(false);
    done(result);
}

void UpdateCheck::CancelDownload() {
    if (transfer_ == nullptr || transfer_->stopping) {
        return;
    }
    transfer_->stopping = true;
    transfer_->http->abort();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (transfer_ != nullptr && transfer_->stopping) {
                EndTransfer(false);
            }
        },
        Qt::QueuedConnection);
}

void UpdateCheck::DownLoadUpdate() {
    CheckingVersion = false;
    QPointer<TForm12> dialog = Form12;
    if (dialog == nullptr) {
        return;
    }
    const std::string url = UpdateBaseUrl(registry_) + std::string(kRemoteUpdateFile);
    DownloadFile(url, dialog->TargetPath(), [this, dialog](int result) {
        if (result == 0 && !ownerClosed_) {
            Tell(germanTexts(), kTransferFailedText, kFailureCaption, MessageIcon::Warning);
        }
        if (dialog != nullptr) {
            dialog->TransferEnded();
            dialog->hide();
        }
    });
}

void UpdateCheck::OpenDownloadDialog() {
    // A dialog of an earlier confirmation that still waits on its first page
    // gives way to the new one.
    if (Form12 != nullptr && !Form12->TransferRunning()) {
        Form12->hide();
    }
    auto* dialog = new TForm12(owner_);
    Form12 = dialog;
    if (germanTexts() == 0) {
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
            self->CancelDownload();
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
        Form12->ShowProgress(germanTexts(), received, total);
    }
}

}  // namespace update
