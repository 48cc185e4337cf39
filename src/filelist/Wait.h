#pragma once

// The "Scanning . . ." popup shown while a folder is listed and while icons
// are read: a borderless window on top of the main window with a raised
// panel, a label, a progress line and a picture. Each part that does long
// work owns its popup; a click on it only closes it, the work itself always
// runs to its end.

#include <QWidget>

class QFrame;
class QLabel;

namespace filelist {

class WaitPopup final : public QWidget {
    Q_OBJECT

public:
    // Hidden until shown; goes with owner (the main window).
    explicit WaitPopup(QWidget* owner);

    // Centred on the owner and shown, its progress line empty. With paintNow
    // it is painted at once, before work that keeps this thread busy; work
    // done off the thread leaves the painting to the event loop.
    void showCentred(bool paintNow);
    // How far a long read has come ("120 / 1840"); nothing while hidden.
    void showProgress(int done, int total);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;  // "Scanning . . ."
    QLabel* Label2 = nullptr;  // the progress line
    QLabel* Image1 = nullptr;  // 44 x 34
};

}  // namespace filelist
