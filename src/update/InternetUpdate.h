#pragma once

// TForm12, the download dialog of the update: page 1 proposes the target file
// and lets the user choose another, page 2 shows the transfer with its
// progress. Cancel on either page stops the running transfer and closes the
// dialog; closing hides it.

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;

namespace update {

// The file-copy animation: a page flying from one folder to another, still
// until started.
class CopyAnimation final : public QWidget {
    Q_OBJECT

public:
    explicit CopyAnimation(QWidget* parent);
    void Start();
    void Stop();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* timer_ = nullptr;
    int frame_ = 0;
};

class TForm12 final : public QDialog {
    Q_OBJECT

public:
    // German texts until ApplyEnglishTexts.
    explicit TForm12(QWidget* owner);
    ~TForm12() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* Label9 = nullptr;  // heading
    QLabel* Image1 = nullptr;
    QLabel* Label6 = nullptr;        // "Download folgende Datei :"
    QLabel* Label7 = nullptr;        // the file name
    QLabel* Label8 = nullptr;        // "Speichern unter :"
    QLineEdit* Edit1 = nullptr;      // the target path, read-only
    QPushButton* Button4 = nullptr;  // "...": choose the target file
    QPushButton* Button3 = nullptr;  // "Speichern": start the download
    QPushButton* Button2 = nullptr;  // "Abbrechen"
    QWidget* TabSheet2 = nullptr;
    QLabel* Label1 = nullptr;  // "Speichern ."
    QLabel* Label2 = nullptr;  // the file name once the download starts
    QLabel* Label3 = nullptr;  // "Download nach :"
    QLabel* Label4 = nullptr;  // the target path once the download starts
    QLabel* Label5 = nullptr;  // the progress text
    QProgressBar* CGauge1 = nullptr;
    CopyAnimation* Animate1 = nullptr;
    QPushButton* Button1 = nullptr;  // "Abbrechen"

    void ApplyEnglishTexts();
    void SetFileName(const std::string& fileName);
    std::string TargetPath() const;
    void SetTargetPath(const std::string& path);
    void ShowPage(int page);  // 1 or 2

    // The progress after a block: the text of the language and the gauge
    // (busy without a content length).
    void ShowProgress(int germanTexts, uint64_t received, std::optional<uint64_t> total);

    // Set by the opening command: the download (starts the transfer), and
    // the stop of a running transfer.
    std::function<void()> downLoadUpdate;
    std::function<void()> requestCancel;
    // The transfer that Save started has ended: the animation stops.
    void TransferEnded();

    // "...": the save dialog; a chosen file replaces the target path.
    void Button4Click();
    // "Speichern": page 2, then the download.
    void Button3Click();
    // "Abbrechen" on page 2 and on page 1.
    void Button1Click();
    void Button2Click();

    bool TransferRunning() const { return transferRunning_; }

protected:
    // Closing the dialog any other way (window button, Escape) during a
    // transfer stops it as Cancel does: a hidden transfer could not be stopped.
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void CreateControls();
    void CancelAndClose();

    int germanTexts_ = 1;
    bool transferRunning_ = false;
    std::string fileName_;
};

}  // namespace update
